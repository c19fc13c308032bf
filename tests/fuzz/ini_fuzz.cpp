// Fuzz target: an INI file as a user may leave it in the home, read, queried, changed and
// written out again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/ini.h"

using veltrx::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IniFile ini = IniFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& section : ini.sections())
        for (const auto& key : ini.keys(section)) {
            (void)ini.getString(section, key);
            (void)ini.getInt(section, key, 0);
        }
    ini.set("Network", "SnmpPort", "161");
    ini.remove("Network", "TrapPort");
    // A file it wrote reads back with the same values.
    IniFile again = IniFile::parse(ini.text());
    for (const auto& section : ini.sections())
        for (const auto& key : ini.keys(section))
            if (again.get(section, key) != ini.get(section, key)) std::abort();
    if (again.getString("Network", "SnmpPort") != "161") std::abort();
    return 0;
}
