#include "router_config/config_files.h"

#include <filesystem>

#include "platform/core/files.h"

namespace veltrx::tolv {

constexpr unsigned kServedMode = 0644;

std::optional<Bytes> readConfigFile(const std::string& path, std::string& why) {
    FileReadError error{};
    auto bytes = readFileBytes(path, &error);
    if (!bytes)
        why = error == FileReadError::Open     ? "open"
              : error == FileReadError::Memory ? "memory"
                                               : "read";
    return bytes;
}

std::optional<std::string> writeConfigFile(const std::string& path, const Bytes& bytes,
                                           FileWriteError* why) {
    return writeFileAtomically(path, bytes, kServedMode, why);
}

std::string bPrepareLocalFile(const std::string& remote, const std::string& local) {
    std::error_code ec;
    if (std::filesystem::exists(local, ec)) return {};
    std::string why;
    auto bytes = readConfigFile(remote, why);
    if (!bytes)
        return why == "open"     ? "Unable to open configuration file"
               : why == "memory" ? "Unable to allocate memory"
                                 : "File reading error";
    FileWriteError failed{};
    if (writeConfigFile(local, *bytes, &failed))
        return failed == FileWriteError::Create ? "Unable to open configuration file"
                                                : "File writing error";
    return {};
}

}  // namespace veltrx::tolv
