#include "alarms/command_line.h"

#include "platform/core/diagnostics.h"
#include "platform/core/ini.h"
#include "platform/core/netaddress.h"

namespace veltrx::alarms {
namespace {

constexpr std::size_t kMaxFilterValue = 100;

void addAddress(const std::string& text, std::vector<std::string>& addresses) {
    NETADDRESS a{};
    vClearNetAddress(&a);
    if (bParseNetAddress(&a, text.c_str())) addresses.push_back(formatAddress(a));
}

}  // namespace

std::vector<std::string> switchValues(std::string_view line, std::string_view option) {
    std::vector<std::string> out;
    for (std::size_t at = line.find(option); at != std::string_view::npos;
         at = line.find(option, at + option.size())) {
        std::size_t start = at + option.size();
        std::size_t end = line.find_first_of("- ", start);
        std::string_view value =
            line.substr(start, end == std::string_view::npos ? end : end - start);
        if (!value.empty()) out.emplace_back(value);
    }
    return out;
}

void readFilterFile(const std::filesystem::path& dir, const std::string& name,
                    std::vector<std::string>& addresses) {
    // A plain name of the home: no folder, no way out of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    std::filesystem::path path = dir / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    IniFile ini = IniFile::load(path);
    if (!ini.hasSection("NetAddress")) return;  // not a filter file: read nothing, keep it
    for (int i = 0;; ++i) {
        std::string value = ini.getString("NetAddress", "I" + std::to_string(i), "none");
        if (value.size() > kMaxFilterValue) value.resize(kMaxFilterValue);
        if (value == "none") break;
        addAddress(value, addresses);
    }
    if (!std::filesystem::remove(path, ec)) debugOutput("alarm::delete file failed\n");
}

AlarmFilter bParseCmdLine(std::string_view line, const std::filesystem::path& dir) {
    AlarmFilter f;
    f.filtered =
        line.find("-n") != std::string_view::npos || line.find("-f") != std::string_view::npos;
    for (const std::string& v : switchValues(line, "-n")) addAddress(v, f.addresses);
    for (const std::string& v : switchValues(line, "-f")) readFilterFile(dir, v, f.addresses);
    return f;
}

}  // namespace veltrx::alarms
