// The lab's network description: an INI file with one [Device NAME] section a device
// (docs/lab.md). Each device has its own 127.x.y.z address and a kind.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lab/device.h"

namespace veltrx::lab {

struct Network {
    std::vector<std::unique_ptr<Device>> devices;
    Device* find(std::string_view nameOrAddress);
};

// An error text for the first wrong section, with the file's name.
Network loadNetwork(const std::filesystem::path& file, const mib::Catalogue& catalogue,
                    std::string* error);
Network parseNetwork(std::string_view text, std::string_view fileName,
                     const mib::Catalogue& catalogue, std::string* error);

}  // namespace veltrx::lab
