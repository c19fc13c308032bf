#include "router_config/command_line.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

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

// The value of a switch's first occurrence: up to the next hyphen, blank or the end.
std::string switchValue(const std::string& line, const char* text) {
    std::size_t at = line.find(text);
    if (at == std::string::npos) return {};
    std::size_t from = at + 2;
    std::size_t to = line.find_first_of("- ", from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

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
        if (std::string value = switchValue(line, s.text); !value.empty())
            vSetCmdArg(args, s.id, value);
    if (bIsNetAddressNull(&args.router)) {
        invalid();
        return false;
    }
    // The database's community is taken whole (it has room for its longest one), and its
    // time-out is not: -t stays as the line gave it.
    char community[kMaxCommunity + 1] = {};
    std::int16_t ignored = 0;
    if (args.readCommunity.empty() && bGetAccessParams(&args.router, 0, 1, community, &ignored))
        args.readCommunity = community;
    std::fill(std::begin(community), std::end(community), '\0');
    if (args.writeCommunity.empty() && bGetAccessParams(&args.router, 0, 2, community, &ignored))
        args.writeCommunity = community;
    std::fill(std::begin(community), std::end(community), '\0');
    return true;
}

}  // namespace veltrx::tolv
