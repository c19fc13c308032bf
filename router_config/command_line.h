// The editor's device launch command line: -n router address, -r and -w communities, -t
// timeout, -A the three agent-profile values, -d the agent type. A value starts right
// after its switch and ends at the next hyphen or blank, so a community with a hyphen is
// cut there: such a community goes in the device database, where a missing one is found.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/netaddress.h"
#include "platform/core/switches.h"

namespace veltrx::tolv {

constexpr std::size_t kMaxSwitchValue = 25;

enum CmdSwitchId : int {
    kSwitchNode = 1,
    kSwitchRead = 2,
    kSwitchWrite = 3,
    kSwitchTimeout = 4,
    kSwitchProfile = 5,
    kSwitchAgentType = 6,
};

// What the command line gives the application (CTolvApp's start-up fields).
struct TolvArgs {
    NETADDRESS router{};
    std::string nodeText;  // the -n value, when it parsed as an address
    std::string readCommunity, writeCommunity;
    std::int16_t timeout = 0;
    std::array<std::int32_t, 3> profile{};  // code, family, profile
    std::int16_t agentType = 5;
};

void vSetCmdArg(TolvArgs& args, int id, const std::string& value);
// FALSE after the message box "Invalid Command Line"; missing communities are taken from
// the device database by the router's address.
bool bGetCmdLineArgs(const std::string& line, TolvArgs& args);

}  // namespace veltrx::tolv
