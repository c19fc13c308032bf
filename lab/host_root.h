// The TFTP server of the host for trying the suite without one of its own: a folder
// served on 127.0.0.1, which the lab's devices write their files to and read them from.
// Names are absolute paths inside the folder or names relative to it; any other name is
// refused, so that no request reaches a file outside the folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lab/tftp.h"

namespace veltrx::lab {

// The file of the folder that a request names; nullopt for one outside it.
std::optional<std::filesystem::path> pathInRoot(const std::filesystem::path& root,
                                                const std::string& name);

class HostRoot {
  public:
    explicit HostRoot(std::filesystem::path root);
    // Serves the folder on 127.0.0.1 at that port (0: a free one); an error text on failure.
    std::string start(std::uint16_t port);
    std::uint16_t port() const { return endpoint_.port(); }
    tftp::Endpoint& endpoint() { return endpoint_; }

  private:
    std::filesystem::path root_;
    tftp::Endpoint endpoint_;
};

}  // namespace veltrx::lab
