#include "topology_server/command_line.h"

#include "platform/core/switches.h"
#include "platform/core/text.h"
#include "platform/messaging/windows.h"
#include "services/topology_maps/records.h"

namespace veltrx::topo {

namespace {

constexpr std::size_t kMaxFileName = 127;
constexpr long kMaxTimeoutSeconds = 65;

// The server's own messages: a client message among them would be taken for the client's.
bool isServerMessage(long m) {
    constexpr UINT kFirstHandlerMessage = WM_TH_STEP, kLastHandlerMessage = WM_REP_LIST;
    return m == WM_DESTROY || m == WM_CLOSE || m == WM_QUERYOPEN || m == WM_TH_REPLY ||
           (m >= long(kFirstHandlerMessage) && m <= long(kLastHandlerMessage));
}

}  // namespace

bool bParseCommandLine(const std::vector<std::string>& arguments, ServerCommandLine& out) {
    int counted = 0;
    auto refuse = [&](std::string why) {
        out.error = std::move(why);
        return false;
    };
    for (const auto& [letter, value] : gluedSwitches(arguments)) {
        switch (letter) {
            case 'c': {
                std::optional<long> v = parseNumber(value, 0, 0xFFFF);
                if (!v) return refuse("-c needs a window number");
                out.clientWindow = static_cast<std::uint16_t>(*v);
                ++counted;
                break;
            }
            case 'i': {
                std::optional<long> v = parseNumber(value, -32768, 65535);
                if (!v) return refuse("-i needs a number");
                out.clientId = static_cast<std::int16_t>(*v);
                ++counted;
                break;
            }
            case 'm': {
                std::optional<long> v = parseNumber(value, 0, 0xFFFF);
                if (!v) return refuse("-m needs a message number");
                if (isServerMessage(*v))
                    return refuse("-m" + value + " is a message of the server's own");
                out.clientMessage = static_cast<std::uint16_t>(*v);
                ++counted;
                break;
            }
            case 'n':
                out.representative = {};
                if (!bParseNetAddress(&out.representative, value.c_str()))
                    return refuse("-n " + value + " is not an address");
                out.representativeText = value;
                ++counted;
                break;
            case 'r':
                if (value.size() > kMaxCommunityText)
                    return refuse("-r is longer than 25 characters");
                out.community = value;
                out.communityGiven = !value.empty();
                ++counted;
                break;
            case 't': {
                std::optional<long> v = parseNumber(value, 0, kMaxTimeoutSeconds);
                if (!v) return refuse("-t must be 0 to 65 seconds");
                out.timeoutMs = static_cast<std::uint16_t>(*v * 1000);
                ++counted;
                break;
            }
            case 'y':
            case 'z':
                if (value.empty() || value.size() > kMaxFileName)
                    return refuse(std::string("-") + letter +
                                  " needs a file name shorter than 128 characters");
                if (out.mode != ServerMode::Normal) return refuse("-y and -z exclude each other");
                out.mode = letter == 'y' ? ServerMode::Playback : ServerMode::Record;
                out.file = value;
                break;
            default:
                break;
        }
    }
    if (counted != 6)
        return refuse(strprintf("%d of the six switches -c -i -m -n -r -t given", counted));
    return true;
}

}  // namespace veltrx::topo
