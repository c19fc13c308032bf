// The configuration files of the TFTP root, read and written whole. A file is replaced
// atomically and is readable by every user, since the host's TFTP server serves it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/files.h"

namespace veltrx::tolv {

using Bytes = std::vector<std::uint8_t>;

// nullopt when the file cannot be opened or read whole; why says which ("open", "read"
// or "memory").
std::optional<Bytes> readConfigFile(const std::string& path, std::string& why);
// An error text when the file could not be replaced; the old one is then untouched. why,
// when given, says whether it could not be made or its bytes did not all land.
std::optional<std::string> writeConfigFile(const std::string& path, const Bytes& bytes,
                                           FileWriteError* why = nullptr);

// Makes the local file from the remote copy unless it exists: an empty text on success,
// else the message: "Unable to open configuration file" (the remote copy cannot be read
// or the local file cannot be made), "Unable to allocate memory", "File reading error"
// or "File writing error".
std::string bPrepareLocalFile(const std::string& remote, const std::string& local);

}  // namespace veltrx::tolv
