/*
 * Turns the command line into an AlarmFilter. bParseCmdLine sets the filtered flag, then passes
 * the -n values and after them the -f values to bAddFilterOption, so addresses typed directly come
 * first in the list wherever they stand on the line. Text that does not parse as an address is
 * dropped without a message, which can leave a filtered instance with an empty list.
 */
#include "alarms/command_line.h"

#include "platform/core/diagnostics.h"
#include "platform/core/ini.h"
#include "platform/core/netaddress.h"
#include "platform/core/switches.h"

namespace veltrx::alarms {
namespace {

constexpr std::size_t kMaxFilterValue = 100;
constexpr std::string_view kValueEnds = "- ";  // a value ends at a hyphen or blank

// Stores the text that formatAddress makes of the parsed address, not the text given; duplicates
// are kept.
void addAddress(const std::string& text, std::vector<std::string>& addresses) {
    NETADDRESS a{};
    vClearNetAddress(&a);
    if (bParseNetAddress(&a, text.c_str())) addresses.push_back(formatAddress(a));
}

}  // namespace

void readFilterFile(const std::filesystem::path& dir, const std::string& name,
                    std::vector<std::string>& addresses) {
    // A plain name of the home: no folder, no way out of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    std::filesystem::path path = dir / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    IniFile ini = IniFile::load(path);
    if (!ini.hasSection("NetAddress")) return;  // not a filter file: read nothing, keep it
    // A missing key reads as "none" too, so with I0 and I2 but no I1 the loop ends before I2.
    for (int i = 0;; ++i) {
        std::string value = ini.getString("NetAddress", "I" + std::to_string(i), "none");
        if (value.size() > kMaxFilterValue) value.resize(kMaxFilterValue);
        if (value == "none") break;
        addAddress(value, addresses);
    }
    // Removed after the last value is read; if that fails, the addresses still count.
    if (!std::filesystem::remove(path, ec)) debugOutput("alarm::delete file failed\n");
}

bool bAddFilterOption(AlarmFilter& filter, FilterSwitch option, const std::string& value,
                      const std::filesystem::path& dir) {
    filter.filtered = true;
    std::size_t before = filter.addresses.size();
    if (option == FilterSwitch::Address)
        addAddress(value, filter.addresses);
    else
        readFilterFile(dir, value, filter.addresses);
    return filter.addresses.size() > before;
}

AlarmFilter bParseCmdLine(std::string_view line, const std::filesystem::path& dir) {
    AlarmFilter f;
    // A switch without a value still makes the instance a filtered one.
    f.filtered =
        line.find("-n") != std::string_view::npos || line.find("-f") != std::string_view::npos;
    for (std::string_view v : switchValues(line, "-n", kValueEnds))
        bAddFilterOption(f, FilterSwitch::Address, std::string(v), dir);
    for (std::string_view v : switchValues(line, "-f", kValueEnds))
        bAddFilterOption(f, FilterSwitch::File, std::string(v), dir);
    return f;
}

}  // namespace veltrx::alarms
