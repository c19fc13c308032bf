// The launch templates of VELTRX.INI [Command Line]: tokens of a line whose switches are
// filled with the chosen device's values before the program is started. A token is never
// used as a format: its one placeholder (%s, %d, %u, %x ... with their flags and widths)
// takes the value, and each token stays one argument whatever its value holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/netaddress.h"

namespace veltrx {

struct LaunchValues {
    NETADDRESS address{};
    std::string name;
    std::string readCommunity, writeCommunity;
    int timeout = 0;
    unsigned interfaceNumber = 0;
    unsigned qNumber = 0;
    unsigned slot = 0, port = 0;
    std::optional<std::array<std::uint8_t, 6>> mac;
    NETADDRESS second{};
    unsigned segmentType = 0;
    unsigned dNumber = 0;
    unsigned xNumber = 0;
};

struct Expanded {
    std::vector<std::string> arguments;  // the program first
    std::string shown;                   // the line for messages: communities left out
};

// The token with its one placeholder filled by text (a %s-like one) or a number (%d,
// %u, %x, %o, %c with flags, width and precision); "%%" is a percent sign. A token
// without a placeholder stays as it is.
std::string fillPlaceholder(std::string_view token, std::string_view text);
std::string fillPlaceholder(std::string_view token, long number);

Expanded expandTemplate(std::string_view line, const LaunchValues& v);

// The short form that knows only the device's address: a token beginning "-n" is -n and
// the address, another switch whose third character is "%" is left out, a token beginning
// "~n" is the bare address, and every other token stays as written.
std::vector<std::string> expandLaunchTemplate(std::string_view line, std::string_view address);

}  // namespace veltrx
