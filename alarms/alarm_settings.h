// The alarm view's settings, read once from BELLOMAR.INI when the view starts: columns in
// display order, colours, font, sorting, floating menu and help files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ini.h"
#include "services/traps/trap_records.h"

namespace veltrx::alarms {

enum class ColumnKind : int {
    NetAddr = 1,
    HostName,
    Severity,
    TrapDesc,
    TimeDate,
    TrapType,
    TrapCount
};
constexpr int kColumnKinds = 7;
constexpr int kHiddenColumns = 5;
constexpr const char* kDefaultDisplayOrder =
    "NetAddr,HostName,Severity,TrapDesc,TimeDate,TrapType,TrapCount";

struct AlarmColumn {
    ColumnKind kind;
    std::string name;    // internal name
    std::string header;  // header text
    int width = 10;      // grid units
    bool colored = false;
};

struct FloatingItem {
    int key = 0;  // FloatingMenu key k: command id 5000 + k
    bool separator = false;
    std::string text;
};

struct AlarmSettings {
    std::vector<AlarmColumn> columns;  // display order
    int unit = 10;                     // pixels a width unit
    // Display positions, 1-based, 0 = not displayed.
    int netAddrPosition = 0, trapTypePosition = 0, trapCountPosition = 0;
    bool sortIncomingTrap = false;
    std::uint32_t background = 0xC0C0C0, gridColor = 0x808080;  // 0x00BBGGRR
    bool colorEntireRow = true;
    bool fontBold = true;
    std::string fontName = "Arial";
    int fontSize = 8;
    int totalHistory = 100;
    std::vector<FloatingItem> floatingMenu;
    std::string generalHelp = "BELMSHLP.HLP", trapHelp = "TRAPS.HLP";

    int visible() const { return static_cast<int>(columns.size()); }
    // The first displayed position of a kind, 0 when not displayed.
    int positionOf(ColumnKind kind) const;
    // Everything the view reads when it starts.
    static AlarmSettings read(const IniFile& ini);
    // Columns, the sort switch, colours and font.
    void vReadDisplaySettings(const IniFile& ini);
    // The general and the trap help file.
    void vReadHelpFiles(const IniFile& ini);
};

// The severity tables that BILDORN gives.
struct SeverityTables {
    std::array<std::string, traps::kSeverityCount> labels;
    std::array<std::uint16_t, traps::kSeverityCount> ranks{};
    std::array<std::uint32_t, traps::kSeverityCount> colors{};
    static SeverityTables fromStore();
};

}  // namespace veltrx::alarms
