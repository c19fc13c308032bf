// Deleting alarm rows from the trap store in batches, and then from the grid.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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

    // Adds one row (tag names it to the caller) with the stored traps it shows, which limit
    // the delete when given; false when the address is no address.
    bool iAddRow(const std::string& address, const std::string& trapId, const std::string& time,
                 int tag = 0, std::span<const std::int64_t> stored = {});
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
    std::vector<std::int64_t> stored_;
    bool unlimited_ = false;  // some row's traps are unknown: the batch is not limited
    std::vector<int> tags_;
    std::vector<int> failed_;
    std::int32_t total_ = 0;
};

struct DeleteOutcome {
    std::int32_t deleted = 0;
    int kept = 0;  // rows left because the store failed
};
// Deletes the selected rows: the stored traps that each shows, and then the rows.
DeleteOutcome deleteSelected(CMySpread& rows, const CTrapDeleteBatch::Query& query);

}  // namespace veltrx::alarms
