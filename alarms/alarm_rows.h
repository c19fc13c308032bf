// The alarm rows of the grid: live traps taken in, stored traps loaded for a filtered
// instance, repeated alarms merged into their row, new rows placed in sorted order, and
// the colours and fonts every new row receives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <QFont>

#include "alarms/alarm_settings.h"
#include "platform/messaging/handles.h"
#include "platform/ui/grid_model.h"

namespace veltrx::alarms {

// Seconds since 1970 of a trap time that the store gives since 1970 or since 1899-12-31.
std::int64_t convertTrapTime(std::int32_t t);
// "%02d/%02d/%02d %02d:%02d:%02d": month, day, two-digit year, local time.
std::string formatTrapTime(std::int64_t converted);
// Compares field n (1-based) of two TAB-separated lines: <0, 0, >0.
int iCompareTabField(int n, std::string_view a, std::string_view b);

// One alarm before it becomes a row.
struct AlarmText {
    std::string address;  // display text of the source
    std::string hostName;
    std::string severityLabel;
    std::string description;
    std::string typeText;
    int severity = 0;
    std::int64_t converted = 0;
    std::int32_t rawTime = 0;
    int helpContext = 0;
    int trapId = 0;
    std::int64_t storeRow = 0;  // the store's number of the trap; 0: none
};

enum PlaceResult : int { kInsert = 2, kMerge = 3 };

class CMySpread {
  public:
    using DeviceName = std::function<std::string(const std::string& address)>;
    CMySpread(ui::GridModel& grid, AlarmSettings settings, SeverityTables severities,
              DeviceName deviceName);

    // Sets up the grid's columns (N visible, five hidden).
    void layOut();
    const AlarmSettings& settings() const { return settings_; }
    AlarmSettings& settings() { return settings_; }
    ui::GridModel& grid() { return grid_; }

    void setFilter(bool filtered, std::vector<std::string> addresses);
    bool filtered() const { return filtered_; }

    // WM_TRAP_NOTIFY: takes the trap block (and frees it on every path).
    void vAddIncomingTrap(HGLOBAL trap);
    // A filtered instance loads the stored traps of its addresses; a status text when only
    // the most recent could be loaded.
    void vLoadHistory();
    void vLoadAddressHistory(const std::string& address);
    std::function<void(const std::string&)> onStatus;

    // Places one alarm: a merge into its row or a new row. The row it ends in (0-based).
    int place(const AlarmText& alarm, bool live);
    // kMerge with the row to merge into, or kInsert with the row to insert before.
    int iPlaceTrapRow(int& row, const AlarmText& alarm);
    // 0 the new alarm is smaller than row r, 1 equal, 2 greater (on the incoming sort column).
    int iCompareSortKey(int r, const AlarmText& alarm) const;

    int incomingSortColumn() const { return incomingSort_; }
    void setIncomingSortColumn(int position) { incomingSort_ = position; }
    // Rows removed: forget their merge keys and stored traps.
    void rowsRemoved();
    // The stored traps that row r shows (one, or all that merged into it).
    std::span<const std::int64_t> storedRows(int r) const;
    // The columns of the hidden fields (0-based grid columns).
    int rankColumn() const { return settings_.visible(); }
    int timeColumn() const { return settings_.visible() + 1; }
    int helpColumn() const { return settings_.visible() + 2; }
    int idColumn() const { return settings_.visible() + 3; }
    int rawTimeColumn() const { return settings_.visible() + 4; }

  private:
    // The row text of a live trap, while its block is locked; false for a trap that is
    // dropped (a block too short for a trap, no source, or another address of a filter).
    bool readIncomingTrap(HGLOBAL trap, AlarmText& alarm) const;
    std::vector<ui::GridCell> cellsOf(const AlarmText& alarm) const;
    std::string mergeKey(const AlarmText& alarm) const;
    QString timeText(std::int64_t converted) const;
    void newRow(int at, const AlarmText& alarm);
    void merge(int r, const AlarmText& alarm, bool live);

    ui::GridModel& grid_;
    AlarmSettings settings_;
    SeverityTables severities_;
    DeviceName deviceName_;
    bool filtered_ = false;
    std::vector<std::string> filter_;
    int incomingSort_ = 0;
    // With a Count column every alarm of one type and address has one row.
    std::unordered_map<std::string, ui::GridRow*> byKey_;
    std::unordered_map<const ui::GridRow*, std::vector<std::int64_t>> stored_;
    QFont rowFont_;
    mutable std::int64_t lastTime_ = 0;
    mutable QString lastTimeText_;
};

// Empties the grid and loads the stored traps again.
void vReloadTraps(CMySpread& rows);

}  // namespace veltrx::alarms
