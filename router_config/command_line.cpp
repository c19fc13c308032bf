#include "router_config/command_line.h"

#include <cstdio>

#include "platform/core/diagnostics.h"
#include "services/devices/karbel.h"

namespace veltrx::tolv {
namespace {

constexpr CMDSWITCH kSwitches[] = {
    {"-n", kSwitchNode},    {"-r", kSwitchRead},    {"-w", kSwitchWrite},
    {"-t", kSwitchTimeout}, {"-A", kSwitchProfile}, {"-d", kSwitchAgentType},
};
constexpr const char* kInvalid = "Invalid Command Line";
constexpr const char* kTitle = "Tolvane";

constexpr std::string_view kValueEnds = "- ";  // a value ends at a hyphen or blank

void invalid() {
    messageBox(0, kInvalid, kTitle, MB_OK | MB_ICONSTOP);
}

}  // namespace

void vSetCmdArg(TolvArgs& args, int id, const std::string& value) {
    switch (id) {
        case kSwitchNode:
            vClearNetAddress(&args.router);
            // A longer text is no address of ours: refused, never cut into another one.
            if (value.size() <= kMaxSwitchValue && bParseNetAddress(&args.router, value.c_str()) &&
                byGetNetAddressType(&args.router) == static_cast<std::uint8_t>(AddressType::Ip))
                args.nodeText = value;
            else
                vClearNetAddress(&args.router);
            break;
        case kSwitchRead:
            args.readCommunity = value.substr(0, kMaxSwitchValue);
            break;
        case kSwitchWrite:
            args.writeCommunity = value.substr(0, kMaxSwitchValue);
            break;
        case kSwitchTimeout: {
            int t = 0;
            if (std::sscanf(value.c_str(), "%d", &t) == 1)
                args.timeout = static_cast<std::int16_t>(t);
            break;
        }
        case kSwitchProfile: {
            long a = 0, b = 0, c = 0;
            if (std::sscanf(value.c_str(), "%ld,%ld,%ld", &a, &b, &c) >= 1)
                args.profile = {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                                static_cast<std::int32_t>(c)};
            break;
        }
        case kSwitchAgentType: {
            int d = 0;
            if (std::sscanf(value.c_str(), "%d", &d) == 1)
                args.agentType = static_cast<std::int16_t>(d);
            break;
        }
        default:
            break;
    }
}

bool bGetCmdLineArgs(const std::string& line, TolvArgs& args) {
    if (line.find_first_not_of(' ') == std::string::npos) {
        invalid();
        return false;
    }
    for (const CMDSWITCH& s : kSwitches)
        if (std::string_view value = switchValue(line, s.szSwitch, kValueEnds); !value.empty())
            vSetCmdArg(args, s.id, std::string(value));
    if (bIsNetAddressNull(&args.router)) {
        invalid();
        return false;
    }
    // The database's community is taken whole (it has room for its longest one), and its
    // time-out is not: -t stays as the line gave it.
    if (std::optional<AccessDefaults> access = accessDefaults(args.router)) {
        if (args.readCommunity.empty()) args.readCommunity = access->readCommunity;
        if (args.writeCommunity.empty()) args.writeCommunity = access->writeCommunity;
    }
    return true;
}

}  // namespace veltrx::tolv
