#include "platform/core/switches.h"

#include <cerrno>
#include <cstdlib>

namespace veltrx {

std::vector<std::string> argumentsOf(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::string joinedCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
    return line;
}

namespace {

std::string_view valueAt(std::string_view line, std::size_t at, std::string_view stops) {
    std::string_view rest = line.substr(at);
    return rest.substr(0, rest.find_first_of(stops));
}

}  // namespace

std::string_view switchValue(std::string_view line, std::string_view name, std::string_view stops) {
    std::size_t at = line.find(name);
    return at == std::string_view::npos ? std::string_view{}
                                        : valueAt(line, at + name.size(), stops);
}

std::vector<std::string_view> switchValues(std::string_view line, std::string_view name,
                                           std::string_view stops) {
    std::vector<std::string_view> out;
    for (std::size_t at = line.find(name); at != std::string_view::npos;
         at = line.find(name, at + name.size()))
        if (std::string_view value = valueAt(line, at + name.size(), stops); !value.empty())
            out.push_back(value);
    return out;
}

std::vector<GluedSwitch> gluedSwitches(const std::vector<std::string>& arguments) {
    std::vector<GluedSwitch> out;
    for (const std::string& a : arguments)
        if (a.size() >= 2 && a[0] == '-') out.push_back({a[1], a.substr(2)});
    return out;
}

std::optional<long> parseNumber(std::string_view text, long lo, long hi) {
    if (text.empty()) return std::nullopt;
    std::string digits(text);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(digits.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace veltrx
