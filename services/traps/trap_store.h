// traps.db in the home: one row a received trap. The receiver appends in batches; the
// programs read on from their last row, query a device's history and delete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/store/sqlite_store.h"

namespace veltrx::traps {

struct StoredTrap {
    std::int64_t row = 0;   // given by the store, rising
    std::int64_t time = 0;  // seconds since 1970-01-01
    NETADDRESS source{};
    int trapId = 0;
    int severity = 0;
    int helpContext = 0;
    std::string typeText;
    std::string description;
    // A trap of no listed kind: the store gives each such kind (its type text, which names
    // the enterprise, generic and specific numbers) an id of its own in place of trapId.
    bool unknownKind = false;
};

class TrapStore {
  public:
    // Opens (creating when absent) the store; error() says why it failed.
    explicit TrapStore(const std::filesystem::path& path);
    static std::filesystem::path homeStorePath();
    ~TrapStore();
    TrapStore(const TrapStore&) = delete;
    TrapStore& operator=(const TrapStore&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    // Appends the traps in one transaction; false (and nothing stored) on failure.
    bool append(std::span<const StoredTrap> traps);
    // The ids that kinds of no listed kind are given: from first on, up to the largest that
    // a live trap carries. Once they run out, the ids of kinds that no stored trap carries any
    // more are given again; while none is free, traps keep the trapId they came with.
    void setUnknownKindIds(int first) { firstKindId_ = first; }
    static constexpr int kLastKindId = 32767;
    // The last row, 0 for none; nullopt on failure.
    std::optional<std::int64_t> lastRow();
    // Rows after `after`, oldest first, at most limit.
    std::optional<std::vector<StoredTrap>> rowsAfter(std::int64_t after, int limit);
    // The number of stored traps of these addresses (up to row upTo when given).
    std::optional<std::int64_t> countOf(std::span<const NETADDRESS> addresses,
                                        std::optional<std::int64_t> upTo = std::nullopt);
    // The newest `limit` traps of these addresses (up to row upTo), oldest first.
    std::optional<std::vector<StoredTrap>> history(std::span<const NETADDRESS> addresses, int limit,
                                                   std::optional<std::int64_t> upTo = std::nullopt);
    // Deletes the traps with those ids from those addresses (and of that time when given,
    // and among those rows when any are given); the number deleted, nullopt on failure.
    std::optional<std::int64_t> remove(std::span<const NETADDRESS> addresses,
                                       std::span<const std::uint16_t> ids,
                                       std::optional<std::int64_t> time,
                                       std::span<const std::int64_t> rows = {});

  private:
    bool fail(const char* what);
    struct KindStatements {
        store::Statement find, next, add;
    };
    std::optional<int> kindId(const std::string& kind, KindStatements& sql,
                              std::vector<std::string>& added);
    std::optional<int> freeKindId(KindStatements& sql);
    bool reclaimKindIds();
    store::Database db_;
    int firstKindId_ = 1000;
    int nextKindId_ = 0;  // 0: read from the store at the next new kind
    // The kinds the store holds, as far as they were looked up.
    std::map<std::string, int, std::less<>> kindIds_;
    // Given back by the last reclaim, smallest last; and the store's version it saw, so that
    // it runs again only once traps may have been deleted.
    std::vector<int> freeKindIds_;
    std::optional<std::int64_t> reclaimedAt_;
    std::string error_;
};

}  // namespace veltrx::traps
