#include "platform/core/launch_template.h"

#include <cctype>
#include <cstring>

#include "platform/core/text.h"

namespace veltrx {
namespace {

constexpr const char* kHidden = "*****";
constexpr int kRingSegment = 3;
constexpr int kEthernetSegment = 2;

// Where a token's placeholder lies: its start, its length, and its conversion letter.
struct Placeholder {
    std::size_t at = std::string_view::npos, length = 0;
    char conversion = 0;
    std::string modifiers;  // flags, width and precision, checked
};

Placeholder findPlaceholder(std::string_view t) {
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '%') continue;
        if (t[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t k = i + 1;
        while (k < t.size() && std::strchr("-+ #0", t[k])) ++k;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
        if (k < t.size() && t[k] == '.') {
            ++k;
            while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
        }
        while (k < t.size() && (t[k] == 'l' || t[k] == 'h')) ++k;
        if (k < t.size() && std::strchr("sdiuxXoc", t[k]) && k - i < 12)
            return {i, k + 1 - i, t[k], std::string(t.substr(i + 1, k - i - 1))};
        return {};
    }
    return {};
}

// The rest of a token around its placeholder, with "%%" read as "%".
std::string literal(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
    }
    return out;
}

std::string withoutLength(std::string modifiers) {
    std::string out;
    for (char c : modifiers)
        if (c != 'l' && c != 'h') out += c;
    return out;
}

std::string fill(std::string_view token, const Placeholder& p, const std::string& value) {
    if (p.at == std::string_view::npos) return literal(token);
    return literal(token.substr(0, p.at)) + value + literal(token.substr(p.at + p.length));
}

std::string addressText(const NETADDRESS& a) {
    char text[kNetAddressTextSize];
    vFormatNetAddress(&a, text);
    return text;
}

}  // namespace

std::string fillPlaceholder(std::string_view token, std::string_view text) {
    Placeholder p = findPlaceholder(token);
    if (p.at == std::string_view::npos) return literal(token);
    std::string value(text);
    if (p.conversion != 's') {
        // A numeric placeholder given text: the text's number.
        return fillPlaceholder(token, std::strtol(value.c_str(), nullptr, 10));
    }
    std::string modifiers = withoutLength(p.modifiers);
    std::string format = "%" + modifiers + "s";
    return fill(token, p, strprintf(format.c_str(), value.c_str()));
}

std::string fillPlaceholder(std::string_view token, long number) {
    Placeholder p = findPlaceholder(token);
    if (p.at == std::string_view::npos) return literal(token);
    std::string modifiers = withoutLength(p.modifiers);
    std::string value;
    switch (p.conversion) {
        case 's':
            value = strprintf(("%" + modifiers + "s").c_str(), std::to_string(number).c_str());
            break;
        case 'c':
            value = std::string(1, static_cast<char>(number));
            break;
        case 'd':
        case 'i':
            value = strprintf(("%" + modifiers + "ld").c_str(), number);
            break;
        default:
            value = strprintf(("%" + modifiers + "l" + std::string(1, p.conversion)).c_str(),
                              static_cast<unsigned long>(number));
            break;
    }
    return fill(token, p, value);
}

Expanded expandTemplate(std::string_view line, const LaunchValues& v) {
    Expanded out;
    std::vector<std::string> shown;
    for (const std::string& token : splitTokens(line, " \t")) {
        std::string arg = token, show = token;
        bool keep = true;
        if (token.size() >= 2 && token[0] == '~' && token[1] == 'n') {
            // "~n" alone is the bare address, as the alarm manager reads it too.
            std::string_view format = token.size() == 2 ? "%s" : std::string_view(token).substr(2);
            arg = show = fillPlaceholder(format, addressText(v.second));
        } else if (token.size() >= 2 && token[0] == '-') {
            switch (token[1]) {
                case 'n':
                    arg = fillPlaceholder(token, addressText(v.address));
                    break;
                case 'a':
                    arg = fillPlaceholder(token, addressText(v.second));
                    break;
                case 't':
                    arg = fillPlaceholder(token, std::to_string(v.timeout));
                    break;
                case 'r':
                case 'w':
                    arg = fillPlaceholder(token,
                                          token[1] == 'r' ? v.readCommunity : v.writeCommunity);
                    show = fillPlaceholder(token, kHidden);
                    break;
                case 'h':
                    keep = !v.name.empty();
                    arg = fillPlaceholder(token, v.name);
                    break;
                case 's':
                    keep = (v.slot & 0xFF) != 0;
                    arg = fillPlaceholder(token, std::to_string(v.slot & 0xFF));
                    break;
                case 'p':
                    keep = (v.port & 0xFF) != 0;
                    arg = fillPlaceholder(token, std::to_string(v.port & 0xFF));
                    break;
                case 'I':
                    arg = fillPlaceholder(token, std::to_string(v.interfaceNumber));
                    break;
                case 'm':
                    keep = v.mac.has_value();
                    if (keep) {
                        const auto& m = *v.mac;
                        arg = fillPlaceholder(token, strprintf("%02x%02x%02x%02x%02x%02x", m[0],
                                                               m[1], m[2], m[3], m[4], m[5]));
                    }
                    break;
                case 'j':
                    keep = v.segmentType != 0;
                    arg = fillPlaceholder(
                        token, v.segmentType == kEthernetSegment ? "ethernet" : "tokenring");
                    break;
                case 'd':
                    keep = v.dNumber != 0;
                    arg = fillPlaceholder(token, static_cast<long>(v.dNumber));
                    break;
                case 'x':
                    keep = v.segmentType == kRingSegment && v.xNumber != 0;
                    arg = fillPlaceholder(token, static_cast<long>(v.xNumber));
                    break;
                case 'q':
                    keep = (v.qNumber & 0xFF) != 0;
                    arg = fillPlaceholder(token, static_cast<long>(v.qNumber & 0xFF));
                    break;
                case 'v':
                    keep = false;
                    break;
                default:
                    break;
            }
            if (token[1] != 'r' && token[1] != 'w') show = arg;
        }
        if (!keep) continue;
        out.arguments.push_back(arg);
        shown.push_back(show);
    }
    for (const auto& s : shown) out.shown += (out.shown.empty() ? "" : " ") + s;
    return out;
}

std::vector<std::string> expandLaunchTemplate(std::string_view line, std::string_view address) {
    std::vector<std::string> out;
    for (const std::string& token : splitTokens(line, " \t")) {
        if (token.starts_with("-n"))
            out.push_back("-n" + std::string(address));
        else if (token[0] == '-' && token.size() > 2 && token[2] == '%')
            continue;
        else if (token.starts_with("~n"))
            out.push_back(std::string(address));
        else
            out.push_back(token);
    }
    return out;
}

}  // namespace veltrx
