#include "alarms/trap_delete.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/netaddress.h"

namespace veltrx::alarms {

CTrapDeleteBatch::CTrapDeleteBatch(int mode, Query query) : mode_(mode), query_(std::move(query)) {}

CTrapDeleteBatch::~CTrapDeleteBatch() {
    vFlush();
}

bool CTrapDeleteBatch::iAddRow(const std::string& address, const std::string& trapId,
                               const std::string& time, int tag,
                               std::span<const std::int64_t> stored) {
    NETADDRESS a{};
    vClearNetAddress(&a);
    if (!bParseNetAddress(&a, address.c_str())) return false;
    auto id = static_cast<std::uint16_t>(std::strtol(trapId.c_str(), nullptr, 10));
    auto t = static_cast<std::int32_t>(std::strtoll(time.c_str(), nullptr, 10));
    bool fits = true;
    if (mode_ == 0 && time_ && *time_ != t) fits = false;
    auto known = std::find_if(addresses_.begin(), addresses_.end(),
                              [&](const NETADDRESS& x) { return bIsSameNetAddress(&x, &a); });
    if (fits && known == addresses_.end()) {
        fits = (ids_.empty() || (ids_.size() == 1 && ids_[0] == id)) &&
               addresses_.size() < kMaxEntries;
        if (fits) {
            addresses_.push_back(a);
            if (ids_.empty()) ids_.push_back(id);
        }
    } else if (fits) {
        fits = addresses_.size() == 1 && ids_.size() < kMaxEntries;
        if (fits && std::find(ids_.begin(), ids_.end(), id) == ids_.end()) ids_.push_back(id);
    }
    if (!fits) {
        vFlush();
        addresses_.push_back(a);
        ids_.push_back(id);
    }
    if (mode_ == 0) time_ = t;
    stored_.insert(stored_.end(), stored.begin(), stored.end());
    if (stored.empty()) unlimited_ = true;  // a row that does not know its traps
    tags_.push_back(tag);
    return true;
}

void CTrapDeleteBatch::vFlush() {
    if (!addresses_.empty() && !ids_.empty()) {
        traps::TRAPQUERY q;
        q.kind = mode_ ? traps::kDeleteByIds : traps::kDeleteByIdsTime;
        q.addressCount = static_cast<std::uint16_t>(addresses_.size());
        q.addresses = addresses_.data();
        q.time = q.time2 = mode_ ? 0 : time_.value_or(0);
        q.idCount = static_cast<std::uint16_t>(ids_.size());
        q.ids = ids_.data();
        if (!unlimited_) {
            q.rowCount = static_cast<std::uint32_t>(stored_.size());
            q.rows = stored_.data();
        }
        std::int32_t n = query_ ? query_(q) : -1;
        if (n < 0)
            failed_.insert(failed_.end(), tags_.begin(), tags_.end());
        else
            total_ += n;
    }
    addresses_.clear();
    ids_.clear();
    stored_.clear();
    unlimited_ = false;
    tags_.clear();
    time_.reset();
}

std::int32_t CTrapDeleteBatch::lFinish() {
    vFlush();
    return total_;
}

DeleteOutcome deleteSelected(CMySpread& rows, const CTrapDeleteBatch::Query& query) {
    ui::GridModel& grid = rows.grid();
    DeleteOutcome outcome;
    if (grid.selectedCount() == 0) return outcome;
    const AlarmSettings& s = rows.settings();
    int addressColumn = s.netAddrPosition - 1;
    std::vector<int> chosen = grid.selectedRows();
    CTrapDeleteBatch batch(s.trapCountPosition, query);
    // From the last row up, as the rows will be removed. Each row takes exactly the stored
    // traps it shows, so that rows shown apart are deleted apart.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        batch.iAddRow(grid.cellText(*it, addressColumn).toStdString(),
                      grid.cellText(*it, rows.idColumn()).toStdString(),
                      grid.cellText(*it, rows.rawTimeColumn()).toStdString(), *it,
                      rows.storedRows(*it));
    outcome.deleted = batch.lFinish();
    std::vector<int> failed = batch.failedTags();
    std::sort(failed.begin(), failed.end());
    outcome.kept = static_cast<int>(failed.size());
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        if (std::binary_search(failed.begin(), failed.end(), *it)) continue;
        grid.setSelected(*it, false);
        grid.removeRows(*it, 1);
    }
    rows.rowsRemoved();
    return outcome;
}

}  // namespace veltrx::alarms
