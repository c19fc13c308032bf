/*
 * Checks and shapes names as plain text: names for the router, short names for saving here, and
 * the start-up line. The checkers return a code for the first rule broken, the shapers a new
 * string, and nothing is kept between calls. shortenDosName() loops on iCheckDosName() until that
 * returns 0, and bParseCmdLine() takes a line only when bIsDottedQuad() passes its address.
 */
#include "router_files/names.h"

#include "platform/core/netaddress.h"
#include "platform/core/text.h"
#include "router_files/strings.h"

namespace veltrx::dravole {
namespace {

// The router's rules are ASCII: no locale makes a byte above 0x7F a letter.
bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}
bool wild(char c) {
    return c == '*' || c == '?';
}

// The value of option "/x", found at its first occurrence anywhere in the line: from 3
// characters after its '/' to the next blank.
std::optional<std::string> option(std::string_view line, std::string_view name) {
    std::size_t at = line.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t start = at + 3;
    // An option that closes the line with no blank after it puts start one past the size, where
    // substr would throw.
    if (start > line.size()) return std::string();
    std::size_t end = line.find_first_of(" \t", start);
    return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace

bool hasWildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

int iCheckRouterName(std::string_view name, bool wildcards) {
    if (name.empty()) return IDS_NAME_EMPTY;
    if (name.size() > kRouterNameMax) return IDS_NAME_TOO_LONG;
    if (!letter(name[0]) && !(wildcards && wild(name[0]))) return IDS_NAME_FIRST_LETTER;
    for (char c : name.substr(1))
        if (!letter(c) && !digit(c) && c != '_' && c != '.' && !(wildcards && wild(c)))
            return IDS_NAME_ALNUM;
    return 0;
}

int iCheckDosName(std::string_view name) {
    auto dot = name.find('.');
    if (dot == std::string_view::npos) return name.size() >= 9 ? 2 : 0;
    if (name.size() >= 13 && dot >= 9) return 1;
    if (name.size() - dot - 1 > 3) return 3;
    return 0;
}

std::string shortenDosName(std::string_view name) {
    std::string s(name);
    // One cut can bring up the next rule: configuration.text gives 1 and becomes configur.text,
    // which gives 3 and becomes configur.tex.
    for (int code = iCheckDosName(s); code != 0; code = iCheckDosName(s)) {
        auto dot = s.find('.');
        if (code == 1)
            s = s.substr(0, 8) + s.substr(dot);
        else if (code == 2)
            s.resize(8);
        else
            s.resize(dot + 4);
    }
    return s;
}

std::string safeLocalName(std::string_view name) {
    auto slash = name.find_last_of("/\\");
    std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    if (base == "." || base == "..") return {};
    return base;
}

std::string proposedRouterName(const std::filesystem::path& local) {
    std::string name = toLower(local.filename().string());
    // The cut takes no account of the extension, and the result can still fail iCheckRouterName(),
    // for instance when it begins with a digit.
    if (name.size() > kRouterNameMax) name.resize(kRouterNameMax);
    return name;
}

bool bIsDottedQuad(std::string_view text) {
    NETADDRESS a{};
    return parseAddress(text, a) && a.type == static_cast<std::uint8_t>(AddressType::Ip);
}

std::optional<CommandLine> bParseCmdLine(std::string_view line) {
    std::string text = toLower(line);
    auto address = option(text, "/a");
    auto community = option(text, "/c");
    if (!address || !community || community->empty() || !bIsDottedQuad(*address))
        return std::nullopt;
    return CommandLine{*address, *community, option(text, "/t").value_or("")};
}

}  // namespace veltrx::dravole
