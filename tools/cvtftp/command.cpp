#include "tools/cvtftp/command.h"

#include <cstdlib>

#include "platform/core/command_words.h"

namespace veltrx::cvtftp {

std::optional<Request> parseRequest(const std::vector<std::string>& args, std::string& why) {
    Request r;
    std::optional<std::string> command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size() || a.size() != 2 || a[0] != '-') {
            why = "unknown switch " + a;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        char* end = nullptr;
        switch (a[1]) {
            case 'h':
                r.host = value;
                break;
            case 'T':
                r.timeoutSeconds = std::strtod(value.c_str(), &end);
                if (*end || !(r.timeoutSeconds > 0 && r.timeoutSeconds <= 60)) {
                    why = "-T takes seconds, above 0 and at most 60";
                    return std::nullopt;
                }
                break;
            case 'c':
                command = value;
                break;
            case 'P': {
                unsigned long w = std::strtoul(value.c_str(), &end, 10);
                if (*end || value.empty() || w > 0xFFFF) {
                    why = "-P takes a window handle";
                    return std::nullopt;
                }
                r.window = static_cast<std::uint32_t>(w);
                break;
            }
            default:
                why = "unknown switch " + a;
                return std::nullopt;
        }
    }
    if (r.host.empty() || !command) {
        why = "-h HOST and -c COMMAND are needed";
        return std::nullopt;
    }
    auto words = splitCommand(*command);
    if (!words || words->size() != 3 || ((*words)[0] != "get" && (*words)[0] != "put")) {
        why = "the command must be \"get REMOTE LOCAL\" or \"put LOCAL REMOTE\"";
        return std::nullopt;
    }
    r.direction = (*words)[0] == "get" ? Direction::Get : Direction::Put;
    r.remote = (*words)[r.direction == Direction::Get ? 1 : 2];
    r.local = (*words)[r.direction == Direction::Get ? 2 : 1];
    if (r.remote.empty() || r.local.empty()) {
        why = "empty file name";
        return std::nullopt;
    }
    return r;
}

}  // namespace veltrx::cvtftp
