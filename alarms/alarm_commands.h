// What the user does with alarm rows: deletion from the store in batches, saving as
// tab-separated text, sorting by a header or by the sort dialog's keys, and the reload
// after another instance's change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alarms/alarm_rows.h"
#include "services/traps/trap_records.h"

namespace veltrx::alarms {

// Collects the rows to delete into queries of at most 10 addresses of one trap id, or one
// address with at most 10 trap ids (and in time mode, one time).
class CTrapDeleteBatch {
  public:
    using Query = std::function<std::int32_t(const traps::TRAPQUERY&)>;
    // mode: the Count column's position; nonzero deletes by id (kind 5), zero by id and
    // time (kind 7).
    CTrapDeleteBatch(int mode, Query query);
    ~CTrapDeleteBatch();
    CTrapDeleteBatch(const CTrapDeleteBatch&) = delete;
    CTrapDeleteBatch& operator=(const CTrapDeleteBatch&) = delete;

    // Adds one row (tag names it to the caller); false when the address is no address.
    bool iAddRow(const std::string& address, const std::string& trapId, const std::string& time,
                 int tag = 0);
    void vFlush();
    // The total deleted (failed queries add nothing).
    std::int32_t lFinish();
    // The tags of rows whose query failed.
    const std::vector<int>& failedTags() const { return failed_; }

  private:
    static constexpr int kMaxEntries = 10;
    int mode_;
    Query query_;
    std::vector<NETADDRESS> addresses_;
    std::vector<std::uint16_t> ids_;
    std::optional<std::int32_t> time_;
    std::vector<int> tags_;
    std::vector<int> failed_;
    std::int32_t total_ = 0;
};

struct DeleteOutcome {
    std::int32_t deleted = 0;
    int kept = 0;  // rows left because the store failed
};
// Deletes the selected rows: from the store and then from the grid.
DeleteOutcome deleteSelected(AlarmRows& rows, const CTrapDeleteBatch::Query& query);

// The header row and every row, or only the selected rows when any are; cells by TAB,
// lines by "\r\n".
std::string savedText(const ui::GridModel& grid);
// Writes it atomically; an error text on failure.
std::optional<std::string> saveRows(const ui::GridModel& grid, const std::filesystem::path& path);

// The rows to print: the selected ones when any, else all; visible cells only.
std::vector<QStringList> rowsToPrint(const ui::GridModel& grid);

// A header double-click on display position p (1-based): sorts descending by it and
// makes it the incoming sort column. False when nothing happened.
bool sortByHeader(AlarmRows& rows, int position);

// The dialog's keys (display positions, -1 = none) and orders (0 ascending, 1 descending).
struct SortKeys {
    int key[3] = {-1, -1, -1};
    int order[3] = {-1, -1, -1};
};
void vApplySort(AlarmRows& rows, const SortKeys& keys);

// Empties the grid and loads the stored traps again.
void vReloadTraps(AlarmRows& rows);

}  // namespace veltrx::alarms
