/*
 * Decides which kind a decoded trap belongs to, and holds the severity table. load() lays the INI
 * entries over built-in severities and collects the kinds, falling back on built-in kinds when the
 * file yields none. classify() then tries the kinds in their loaded order and describes a trap
 * that fits none from its own numbers. A loaded table is only read by the methods here.
 */
#include "services/traps/trap_kinds.h"

#include <algorithm>

#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::traps {
namespace {

// Red sits in the lowest byte: rgb(192, 64, 0) gives 0x0040C0.
constexpr std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

// The position is the severity number used by the kinds, while the last field is a separate rank.
// Security is number 8 but shares rank 5 with Major, so compare ranks, not numbers, to order by
// gravity.
const std::array<Severity, kSeverityCount> kDefaultSeverities = {{
    {"Unknown", rgb(96, 96, 96), 0},
    {"Information", rgb(0, 0, 128), 1},
    {"Normal", rgb(0, 96, 0), 2},
    {"Warning", rgb(128, 96, 0), 3},
    {"Minor", rgb(160, 80, 0), 4},
    {"Major", rgb(192, 64, 0), 5},
    {"Critical", rgb(192, 0, 0), 6},
    {"Fatal", rgb(128, 0, 0), 7},
    {"Security", rgb(128, 0, 128), 5},
    {"Change", rgb(0, 96, 128), 2},
    {"Test", rgb(64, 64, 64), 1},
    {"Cleared", rgb(0, 128, 0), 1},
}};

// Indexed by the SNMP generic trap number, 0 to 6; load() takes its built-in kinds from the first
// six.
const char* const kGenericNames[] = {
    "Cold Start",        "Warm Start",         "Link Down", "Link Up", "Authentication Failure",
    "EGP Neighbor Loss", "Enterprise Specific"};

std::string valueText(const snmp::Value& v) {
    switch (v.tag) {
        case snmp::tag::kInteger:
        case snmp::tag::kCounter:
        case snmp::tag::kGauge:
        case snmp::tag::kTimeTicks:
            return std::to_string(v.number);
        case snmp::tag::kObjectId:
            return formatObjectId(v.oid);
        case snmp::tag::kIpAddress:
            if (v.bytes.size() == 4)
                return strprintf("%u.%u.%u.%u", v.bytes[0], v.bytes[1], v.bytes[2], v.bytes[3]);
            // An address that is not four bytes long is shown as printable text, like the tags
            // without a case of their own.
            break;
        case snmp::tag::kNull:
            return "null";
        default:
            break;
    }
    return printable(
        std::string_view(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()));
}

}  // namespace

std::string describeVarBind(const snmp::VarBind& v) {
    return formatObjectId(v.name) + "=" + valueText(v.value);
}

TrapKindTable TrapKindTable::fromHome() {
    return load(IniFile::load(homeFile("BILDORN.INI")));
}

TrapKindTable TrapKindTable::load(const IniFile& ini) {
    TrapKindTable t;
    // Starting from a full copy lets an INI entry override just some fields.
    t.severities_ = kDefaultSeverities;
    for (int i = 0; i < kSeverityCount; ++i) {
        // "label, r g b, rank"
        auto value = ini.get("Severities", std::to_string(i));
        if (!value) continue;
        std::vector<std::string> parts;
        std::string_view rest = *value;
        for (;;) {
            // Without a further comma, substr takes the whole remainder as the last part. Thus ",
            // 255 0 0" gives an empty label and a colour: the label and rank keep their defaults,
            // and only the colour changes.
            std::size_t comma = rest.find(',');
            parts.emplace_back(trim(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        Severity& s = t.severities_[i];
        if (!parts.empty() && !parts[0].empty()) s.label = parts[0];
        if (parts.size() > 1) s.color = parseRgb(parts[1]).value_or(s.color);
        if (parts.size() > 2)
            s.rank = static_cast<std::uint16_t>(std::strtoul(parts[2].c_str(), nullptr, 10));
    }
    t.unknownSeverity_ = static_cast<int>(ini.getInt("Unknown Traps", "Severity", 0));
    t.unknownTrapId_ = static_cast<int>(ini.getInt("Unknown Traps", "Id", 0));
    for (const std::string& section : ini.sections()) {
        // The prefix is matched in any case, and its five characters are cut off below, so a
        // section "Kind Link Down" gets the type text "Link Down" unless Type is set.
        if (toLower(section).rfind("kind ", 0) != 0) continue;
        TrapKind k;
        k.generic = static_cast<int>(ini.getInt(section, "Generic", -1));
        // Generic is what makes a section a kind; without it the default of -1 drops the section.
        if (k.generic < 0) continue;
        // Set only when the key is present, because 0 is a specific number of its own while an
        // unset one matches any.
        if (ini.get(section, "Specific"))
            k.specific = static_cast<int>(ini.getInt(section, "Specific", 0));
        if (auto e = ini.get(section, "Enterprise"); e && !trim(*e).empty())
            k.enterprise = parseObjectId(trim(*e));
        k.trapId = static_cast<int>(ini.getInt(section, "Id", 0));
        k.severity = static_cast<int>(ini.getInt(section, "Severity", 0));
        k.helpContext = static_cast<int>(ini.getInt(section, "Help", 0));
        k.typeText = ini.getString(section, "Type", section.substr(5));
        k.description = ini.getString(section, "Description", k.typeText);
        t.kinds_.push_back(std::move(k));
    }
    // A single accepted section replaces all the built-in kinds. These cover generic traps 0 to 5,
    // so generic 2 becomes "Link Down" with id 3; enterprise-specific traps are left to the
    // unknown branch of classify().
    if (t.kinds_.empty())
        for (int g = 0; g < 6; ++g)
            t.kinds_.push_back({g, {}, {}, g + 1, 1, g + 1, kGenericNames[g], kGenericNames[g]});
    return t;
}

// Gives an id above every configured one and never below 1000: with a highest kind id of 1200 the
// result is 1201, with only the built-in kinds and no unknown id it is 1000.
int TrapKindTable::firstFreeId() const {
    int last = std::max(999, unknownTrapId_);
    for (const TrapKind& k : kinds_) last = std::max(last, k.trapId);
    return last + 1;
}

// An index out of range gets the static "N/A" entry, so callers need no check. Other references
// point into the table and last only as long as it does.
const Severity& TrapKindTable::severity(int index) const {
    static const Severity kNone{"N/A", 0, 0};
    return index >= 0 && index < kSeverityCount ? severities_[index] : kNone;
}

TrapClass TrapKindTable::classify(const snmp::Pdu& trap) const {
    std::string variables;
    for (const snmp::VarBind& v : trap.varbinds)
        variables += (variables.empty() ? "" : "; ") + describeVarBind(v);
    // The first match wins, so a narrow kind must come before a broad one with the same generic
    // number.
    for (const TrapKind& k : kinds_) {
        if (k.generic != trap.genericTrap) continue;
        if (k.specific && *k.specific != trap.specificTrap) continue;
        // The enterprise is compared as a prefix, so a kind for a vendor's root id also covers the
        // ids beneath it.
        if (k.enterprise && !startsWith(trap.enterprise, *k.enterprise)) continue;
        TrapClass c{k.trapId, k.severity, k.helpContext, k.typeText, k.description};
        if (!variables.empty()) c.description += ": " + variables;
        return c;
    }
    std::string enterprise = formatObjectId(trap.enterprise);
    TrapClass c;
    c.listed = false;
    c.trapId = unknownTrapId_;
    c.severity = unknownSeverity_;
    // The variables go into the description only, so repeats of one unlisted trap keep the same
    // type text even when their values differ.
    c.typeText =
        strprintf("Trap %d/%d of %s", trap.genericTrap, trap.specificTrap, enterprise.c_str());
    c.description = strprintf("Generic %d, specific %d, enterprise %s", trap.genericTrap,
                              trap.specificTrap, enterprise.c_str());
    if (!variables.empty()) c.description += ": " + variables;
    return c;
}

}  // namespace veltrx::traps
