#include "router_config/config_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/core/ini.h"

namespace veltrx::tolv {

constexpr unsigned kServedMode = 0644;

std::optional<Bytes> readConfigFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "open";
        return std::nullopt;
    }
    Bytes bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const std::bad_alloc&) {
        why = "memory";
        return std::nullopt;
    }
    if (in.bad()) {
        why = "read";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> writeConfigFile(const std::string& path, const Bytes& bytes) {
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        kServedMode);
}

std::string bPrepareLocalFile(const std::string& remote, const std::string& local) {
    std::error_code ec;
    if (std::filesystem::exists(local, ec)) return {};
    std::string why;
    auto bytes = readConfigFile(remote, why);
    if (!bytes) return why == "open" ? "Unable to open configuration file" : "File reading error";
    if (writeConfigFile(local, *bytes)) return "File writing error";
    return {};
}

}  // namespace veltrx::tolv
