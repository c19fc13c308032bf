// BELLOMAR's command line: "-n" a device address and "-f" a filter file of addresses make
// a filtered instance; without them it is the unfiltered one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrx::alarms {

struct AlarmFilter {
    bool filtered = false;  // any -n or -f, even one that gave no address
    std::vector<std::string> addresses;
};

// The switches of the command line, by their ids: -n an address, -f a filter file.
enum class FilterSwitch : int { Address = 1, File = 2 };

// One value of a switch: an address, or the addresses of a filter file of dir. The filter
// flag is set in every case; true when the value added an address.
bool bAddFilterOption(AlarmFilter& filter, FilterSwitch option, const std::string& value,
                      const std::filesystem::path& dir);

// Parses the command line; a filter file named by -f is read from dir and deleted.
AlarmFilter bParseCmdLine(std::string_view commandLine, const std::filesystem::path& dir);

// The addresses of a filter file ([NetAddress] I0, I1, ... up to "none"); appends them.
// The file is deleted when it is a filter file; a name that is not a plain file name in
// dir reads nothing.
void readFilterFile(const std::filesystem::path& dir, const std::string& name,
                    std::vector<std::string>& addresses);

}  // namespace veltrx::alarms
