#include "router_files/router_check.h"

#include <cctype>
#include <cstdio>

#include "platform/core/ini.h"

namespace veltrx::dravole {

bool bModelAccepted(std::uint32_t model) {
    return model == 16 || static_cast<std::int32_t>(model) >= 20480;
}

std::optional<MibVersion> parseMibVersion(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // A leading letter ("v9.20") is not part of the number.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) text.remove_prefix(1);
    std::string s(text);
    long major = 0, minor = 0;
    int used = 0;
    if (std::sscanf(s.c_str(), "%ld.%ld%n", &major, &minor, &used) != 2 || major < 0 || minor < 0 ||
        major > 400000)
        return std::nullopt;
    long factor = minor < 100 ? 100 : minor < 1000 ? 10 : 1;
    if (minor >= 10000) return std::nullopt;
    return MibVersion{static_cast<std::uint32_t>(major * 10000 + minor * factor), s};
}

bool bVersionAccepted(std::uint32_t n) {
    return n >= 81000 && n < 120000;
}

std::string versionProfileKey(const MibVersion& v) {
    if (v.text.find("8.10") != std::string::npos) return {};
    std::string key = v.text.substr(0, 9);
    if (!key.empty()) key.pop_back();
    return key;
}

std::string protocolProfileName(std::uint32_t n) {
    if (n >= 100000) return "1000fwik.ppf";
    if (n >= 90000) return "900_fwik.ppf";
    if (n >= 81000) return "810_fwik.ppf";
    return {};
}

bool bProtocolsSupported(std::span<const std::uint8_t> routerMap, std::string_view supported) {
    if (supported.empty()) return false;
    std::vector<std::uint8_t> ours(routerMap.size(), 0);
    auto mark = [&](unsigned long n) {
        if (n / 8 < ours.size()) ours[n / 8] |= static_cast<std::uint8_t>(0x80 >> (n % 8));
    };
    mark(0);
    std::size_t at = 0;
    while (at < supported.size()) {
        while (at < supported.size() && supported[at] == ' ') ++at;
        unsigned long n = 0;
        std::size_t digits = 0;
        while (at < supported.size() && std::isdigit(static_cast<unsigned char>(supported[at]))) {
            n = n * 10 + static_cast<unsigned long>(supported[at++] - '0');
            if (++digits > 6) return false;
        }
        if (digits == 0 || n == 0) break;
        mark(n);
        ++at;  // the one separator after each number
    }
    for (std::size_t i = 0; i < routerMap.size(); ++i)
        if (routerMap[i] & ~ours[i]) return false;
    return true;
}

std::uint16_t readRetries(const std::filesystem::path& hostIni, const std::string& agentKey) {
    if (hostIni.empty()) return 3;
    long n = IniFile::load(hostIni).getInt("SNMP RETRIES", agentKey, 3);
    return static_cast<std::uint16_t>(n < 1 ? 1 : n > 100 ? 100 : n);
}

}  // namespace veltrx::dravole
