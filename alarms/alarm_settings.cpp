/*
 * Turns INI text into an AlarmSettings value and copies the severity tables out of the trap store.
 * AlarmSettings::read starts with an empty object and fills the columns first, then the history
 * limit, the floating menu and the help files. The column list grows in display order, and
 * positionOf searches it while it grows, which is how a repeated name is noticed. A missing
 * colour, a blank font name or a blank help file name falls back to a default.
 */
#include "alarms/alarm_settings.h"

#include "platform/core/text.h"
#include "services/traps/bildorn.h"

namespace veltrx::alarms {
namespace {

// Indexed by ColumnKind minus 1, as is kHeaders: both must keep the order of the enum, whose first
// value is 1.
constexpr const char* kNames[kColumnKinds] = {"NetAddr",  "HostName", "Severity", "TrapDesc",
                                              "TimeDate", "TrapType", "TrapCount"};
constexpr const char* kHeaders[kColumnKinds] = {
    "Net Address", "Host Name", "Severity", "Description", "Date/Time", "Type", "Count"};

// Keeps the low byte of each number and packs red lowest: 255, 128 and 0 become 0x0080FF. The
// fallback serves an absent key, not one whose numbers are missing.
std::uint32_t readColor(const IniFile& ini, const char* key, std::uint32_t fallback) {
    auto v = ini.get("TableDisplay", key);
    if (!v) return fallback;
    // The parts that are not there stay 0.
    int rgb[3] = {0, 0, 0};
    scanNumbers(*v, rgb);
    auto part = [](int x) { return static_cast<std::uint32_t>(x & 0xFF); };
    return part(rgb[0]) | part(rgb[1]) << 8 | part(rgb[2]) << 16;
}

// An empty value is not a no, so a switch tested with this stays on unless the INI turns it off.
bool startsNo(const std::string& v) {
    return !v.empty() && (v[0] == 'N' || v[0] == 'n');
}

}  // namespace

int AlarmSettings::positionOf(ColumnKind kind) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == kind) return static_cast<int>(i) + 1;
    return 0;
}

AlarmSettings AlarmSettings::read(const IniFile& ini) {
    AlarmSettings s;
    s.vReadDisplaySettings(ini);
    s.totalHistory = static_cast<int>(ini.getInt("TableDisplay", "TotalHistory", 100));
    // Keys count up from 0 and the first empty one ends the menu, so a gap hides what follows.
    // "ping,Run Ping" gives the text "Run Ping"; the part before the comma is not kept. An entry
    // of neither form is passed over, and later ones still have their own k.
    for (int k = 0;; ++k) {
        std::string v = ini.getString("FloatingMenu", std::to_string(k));
        if (v.empty()) break;
        std::size_t comma = v.find(',');
        if (comma != std::string::npos && comma >= 1)
            s.floatingMenu.push_back({k, false, v.substr(comma + 1)});
        else if (equalsNoCase(v, "separator"))
            s.floatingMenu.push_back({k, true, {}});
    }
    s.vReadHelpFiles(ini);
    return s;
}

void AlarmSettings::vReadDisplaySettings(const IniFile& ini) {
    std::string order = ini.getString("ColumnHeader", "DisplayOrder");
    if (trim(order).empty()) order = kDefaultDisplayOrder;
    for (const std::string& piece : splitTokens(order, " ,")) {
        for (int k = 1; k <= kColumnKinds; ++k) {
            auto kind = static_cast<ColumnKind>(k);
            if (piece != kNames[k - 1]) continue;
            // Seven display positions: a name given twice keeps its first place.
            if (positionOf(kind) != 0) break;
            AlarmColumn c{kind, piece, ini.getString("ColumnHeader", piece, kHeaders[k - 1]),
                          static_cast<int>(ini.getInt("ColumnWidth", piece, 10)), false};
            columns.push_back(std::move(c));
            // Taken after the push, the column count is the 1-based position of the new column:
            // for "Severity,NetAddr" netAddrPosition becomes 2.
            int p = visible();
            if (kind == ColumnKind::NetAddr) netAddrPosition = p;
            if (kind == ColumnKind::TrapType) trapTypePosition = p;
            if (kind == ColumnKind::TrapCount) trapCountPosition = p;
            break;
        }
    }
    unit = static_cast<int>(ini.getInt("ColumnWidth", "Unit", 10));
    std::string sortIncoming = ini.getString("SortOrder", "SortIncomingTrap");
    sortIncomingTrap = !sortIncoming.empty() && (sortIncoming[0] == 'Y' || sortIncoming[0] == 'y');
    background = readColor(ini, "BackGroundColor", 0xC0C0C0);
    gridColor = readColor(ini, "GridColor", 0x808080);
    if (startsNo(ini.getString("TableDisplay", "ColorEntireRow"))) {
        colorEntireRow = false;
        // Colouring single cells needs at least one displayed column named in ColorCols; with no
        // match the whole row is coloured after all.
        bool any = false;
        for (const std::string& name :
             splitTokens(ini.getString("TableDisplay", "ColorCols"), " ,"))
            for (AlarmColumn& c : columns)
                if (c.name == name) c.colored = any = true;
        if (!any) colorEntireRow = true;
    }
    fontBold = !startsNo(ini.getString("TableDisplay", "FontBold"));
    fontName = ini.getString("TableDisplay", "FontName");
    if (trim(fontName).empty()) fontName = "Arial";
    fontSize = static_cast<int>(ini.getInt("TableDisplay", "FontSize", 8));
}

void AlarmSettings::vReadHelpFiles(const IniFile& ini) {
    generalHelp = ini.getString("HelpFiles", "General");
    if (trim(generalHelp).empty()) generalHelp = "BELMSHLP.HLP";
    trapHelp = ini.getString("HelpFiles", "Traps");
    if (trim(trapHelp).empty()) trapHelp = "TRAPS.HLP";
}

SeverityTables SeverityTables::fromStore() {
    SeverityTables t;
    for (int i = 0; i < traps::kSeverityCount; ++i) {
        char label[traps::kSeverityLabelSize] = {};
        vGetSeverityLabel(i, label);
        t.labels[static_cast<std::size_t>(i)] = label;
        vGetSeverityColor(i, &t.colors[static_cast<std::size_t>(i)]);
        vGetSeverityAttr(i, &t.ranks[static_cast<std::size_t>(i)]);
    }
    return t;
}

}  // namespace veltrx::alarms
