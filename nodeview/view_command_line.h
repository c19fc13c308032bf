// The device launch command line of the node view: -n address, -h name, -v label, -m,
// -r and -w communities, -t time-out, each value glued to its switch and ending at the
// next hyphen or blank. What the line leaves out comes from the device database.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/netaddress.h"

namespace veltrx::nodeview {

struct ViewDevice {
    NETADDRESS address{};
    std::string name, label;
    std::string readCommunity, writeCommunity;
    int timeout = 0;
};

// The device to show; nullopt when the line is refused (the message box was shown).
std::optional<ViewDevice> bParseViewCmdLine(std::string_view line);

}  // namespace veltrx::nodeview
