#include "topology_server/command_line.h"

#include <cerrno>
#include <cstdlib>

#include "platform/core/text.h"
#include "platform/messaging/windows.h"
#include "topology_server/records.h"

namespace veltrx::topo {

namespace {

constexpr std::size_t kMaxFileName = 127;
constexpr long kMaxTimeoutSeconds = 65;

bool decimal(const std::string& text, long lo, long hi, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The server's own messages: a client message among them would be taken for the client's.
bool isServerMessage(long m) {
    constexpr UINT kFirstHandlerMessage = WM_TH_STEP, kLastHandlerMessage = WM_REP_LIST;
    return m == WM_DESTROY || m == WM_CLOSE || m == WM_QUERYOPEN || m == WM_TH_REPLY ||
           (m >= long(kFirstHandlerMessage) && m <= long(kLastHandlerMessage));
}

}  // namespace

bool parseServerCommandLine(std::string_view line, ServerCommandLine& out) {
    return parseServerCommandLine(splitTokens(line, " \t\n,"), out);
}

bool parseServerCommandLine(const std::vector<std::string>& tokens, ServerCommandLine& out) {
    int counted = 0;
    auto refuse = [&](std::string why) {
        out.error = std::move(why);
        return false;
    };
    for (const auto& token : tokens) {
        if (token.size() < 2 || token[0] != '-') continue;
        char letter = token[1];
        std::string value = token.substr(2);
        long v = 0;
        switch (letter) {
            case 'c':
                if (!decimal(value, 0, 0xFFFF, v)) return refuse("-c needs a window number");
                out.clientWindow = static_cast<std::uint16_t>(v);
                ++counted;
                break;
            case 'i':
                if (!decimal(value, -32768, 65535, v)) return refuse("-i needs a number");
                out.clientId = static_cast<std::int16_t>(v);
                ++counted;
                break;
            case 'm':
                if (!decimal(value, 0, 0xFFFF, v)) return refuse("-m needs a message number");
                if (isServerMessage(v))
                    return refuse("-m" + value + " is a message of the server's own");
                out.clientMessage = static_cast<std::uint16_t>(v);
                ++counted;
                break;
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
            case 't':
                if (!decimal(value, 0, kMaxTimeoutSeconds, v))
                    return refuse("-t must be 0 to 65 seconds");
                out.timeoutMs = static_cast<std::uint16_t>(v * 1000);
                ++counted;
                break;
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
