#include "topology_server/agent_oids.h"

#include <algorithm>

#include "platform/core/ini.h"
#include "platform/core/objectid.h"
#include "platform/core/text.h"

namespace veltrx::topo {

namespace {
constexpr std::size_t kMaxPrefix = 41;
constexpr std::size_t kMaxSuffixIds = 128;
}  // namespace

bool OidList::matches(std::span<const std::uint32_t> oid) const {
    if (oid.size() <= prefix.size() || !std::equal(prefix.begin(), prefix.end(), oid.begin()))
        return false;
    auto rest = oid.subspan(prefix.size());
    for (const auto& s : suffixes)
        if (s.size() == rest.size() && std::equal(s.begin(), s.end(), rest.begin())) return true;
    return false;
}

bool readOidList(const std::filesystem::path& path, const char* key, OidList& out,
                 std::string& why) {
    auto ini = IniFile::load(path);
    auto prefix = ini.get("Object ID", "QVRX");
    if (!prefix) {
        why = strprintf("==>Failed to read INI file %s section Object ID entry QVRX !\n",
                        path.c_str());
        return false;
    }
    auto p = parseObjectId(trim(*prefix));
    if (!p || p->size() > kMaxPrefix) {
        why = "==>Invalid Veltrix OID in the INI file !\n";
        return false;
    }
    out.prefix = *p;
    auto list = ini.get("QVRX agent sysObjectId", key);
    if (!list) {
        why = strprintf("==>Failed to get %s NMM OIDs from INI file !\n", key);
        return false;
    }
    std::size_t total = 0;
    out.suffixes.clear();
    for (const auto& token : splitTokens(*list, " ,\t")) {
        auto s = parseObjectId(token);
        total += s ? s->size() : 0;
        if (!s || total > kMaxSuffixIds) {
            why = "===>Failed to parse Enet NMM OIDs !\n";
            return false;
        }
        out.suffixes.push_back(*s);
    }
    return true;
}

bool bReadChassisTypes(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    out.clear();
    auto text = IniFile::load(path).get("Chassis Types", "Switches");
    if (!text) return true;
    auto tokens = splitTokens(*text, ", ");
    if (tokens.empty()) return true;
    long count = std::strtol(tokens[0].c_str(), nullptr, 10);
    for (std::size_t i = 1; i < tokens.size() && long(out.size()) < count; ++i) {
        auto colon = tokens[i].find(':');
        if (colon == std::string::npos) continue;  // a value, which is read and not used
        out.push_back(static_cast<std::uint8_t>(
            std::strtol(tokens[i].substr(0, colon).c_str(), nullptr, 10)));
    }
    return true;
}

bool bIsChassisAgentType(std::uint8_t t) {
    return t == 12 || t == 17 || t == 24 || t == 25;
}
bool bIsMsChassisType(std::uint8_t t) {
    return t == 24 || t == 25;
}
bool bIsSwitchChassisType(const AgentClasses& c, std::uint8_t t) {
    return std::find(c.switchTypes.begin(), c.switchTypes.end(), t) != c.switchTypes.end() ||
           t == 22 || t == 29 || t == 31;
}
bool bIsChassisType32To35(std::uint8_t t) {
    return t >= 32 && t <= 35;
}

}  // namespace veltrx::topo
