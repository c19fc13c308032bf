/*
 * Keeps traps in an SQLite database that several programs may have open at once. Appending and
 * deleting each run in one write transaction and roll back on failure; the reading methods are
 * single SELECT statements. While a batch is stored, a trap of an unlisted kind gets its id from a
 * memory cache, then the unknown_kinds table, then the next unused number, and last from the ids
 * that a reclaim has freed. The cache, the next number and the free list only mirror the database,
 * so a rollback must reset them too. A failure leaves its text in error_ and comes back as false
 * or nullopt.
 */
#include "services/traps/trap_store.h"

#include <sqlite3.h>

#include <cstdint>

#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::traps {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// The statements can run on a store that already has its tables: last_row is filled only while it
// is empty, from the largest trap row, so a store whose last trap is row 40 goes on at 41.
constexpr store::Schema kSchema{
    2,
    "CREATE TABLE IF NOT EXISTS traps ("
    " row INTEGER PRIMARY KEY,"
    " time INTEGER NOT NULL,"
    " source BLOB NOT NULL,"
    " trap_id INTEGER NOT NULL,"
    " severity INTEGER NOT NULL,"
    " help INTEGER NOT NULL,"
    " type_text TEXT NOT NULL,"
    " description TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS traps_by_source ON traps(source, trap_id);"
    // The last row number ever given: a row is never numbered again after it was deleted,
    // so that the programs that read on from their last row miss no new trap.
    "CREATE TABLE IF NOT EXISTS last_row (row INTEGER NOT NULL);"
    "INSERT INTO last_row SELECT coalesce(max(row), 0) FROM traps"
    " WHERE NOT EXISTS (SELECT 1 FROM last_row);"
    // The ids given to the kinds of trap that the kind table does not list.
    "CREATE TABLE IF NOT EXISTS unknown_kinds ("
    " kind TEXT PRIMARY KEY,"
    " id INTEGER NOT NULL UNIQUE);"};

// The column numbers follow the order of kColumns, so the two must change together. unknownKind is
// not stored and stays false in a trap that is read back.
StoredTrap readTrap(const store::Statement& s) {
    StoredTrap t;
    t.row = s.columnInt64(0);
    t.time = s.columnInt64(1);
    s.columnRecord(2, t.source);
    t.trapId = s.columnInt(3);
    t.severity = s.columnInt(4);
    t.helpContext = s.columnInt(5);
    t.typeText = s.columnText(6);
    t.description = s.columnText(7);
    return t;
}

constexpr const char* kColumns =
    "row, time, source, trap_id, severity, help, type_text, description";

// "?,?,?" for n bound values.
std::string placeholders(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
    return out;
}

// index is left at the first parameter after the addresses, where the caller goes on binding; the
// addresses must therefore come first in the SQL text.
void bindAddresses(store::Statement& s, int& index, std::span<const NETADDRESS> addresses) {
    for (const NETADDRESS& a : addresses) s.bindRecord(index++, a);
}

}  // namespace

std::filesystem::path TrapStore::homeStorePath() {
    return homeFile("traps.db");
}

// A failed open does not end in an exception here: db_ stays null, error_ holds the reason, and
// the methods that query or change the store check db_ first.
TrapStore::TrapStore(const std::filesystem::path& path) {
    using Step = store::OpenFailure::Step;
    store::OpenFailure failure;
    db_ = store::openStore(path, kSchema, kBusyTimeoutMs, failure);
    if (db_) return;
    switch (failure.step) {
        case Step::Version:
            error_ = strprintf("%s is not a trap store this program can read (version %d)",
                               path.c_str(), failure.version);
            break;
        case Step::Create:
            error_ = strprintf("Cannot create the trap store: %s", failure.reason.c_str());
            break;
        default:
            error_ = strprintf("Cannot open the trap store: %s", failure.reason.c_str());
            break;
    }
}

TrapStore::~TrapStore() = default;

// Call this before a ROLLBACK: the text is taken from the connection, whose last error the next
// statement replaces.
bool TrapStore::fail(const char* what) {
    error_ = store::failureText(db_.get(), what);
    return false;
}

// Within append's transaction: the id of a kind of no listed kind, given at its first trap
// (0 while every id is given: the trap keeps its own). New ones are noted in added.
std::optional<int> TrapStore::kindId(const std::string& kind, KindStatements& sql,
                                     std::vector<std::string>& added) {
    if (auto it = kindIds_.find(kind); it != kindIds_.end()) return it->second;
    // The statement serves the whole batch, and SQLite takes new bindings only after a reset.
    sql.find.reset();
    sql.find.bindText(1, kind);
    int rc = sql.find.step();
    if (rc == SQLITE_ROW) {
        int id = sql.find.columnInt(0);
        kindIds_.emplace(kind, id);
        return id;
    }
    // Neither a row nor the end of the result is a database error, and nullopt makes append roll
    // back. That differs from 0, with which the trap is still stored.
    if (rc != SQLITE_DONE) return std::nullopt;
    std::optional<int> id = freeKindId(sql);
    // A result of 0 is not cached, so the next trap of this kind tries again for an id.
    if (!id || *id == 0) return id;
    sql.add.reset();
    sql.add.bindText(1, kind);
    sql.add.bindInt(2, *id);
    if (sql.add.step() != SQLITE_DONE) return std::nullopt;
    kindIds_.emplace(kind, *id);
    added.push_back(kind);
    return id;
}

// An id no kind holds: past the largest given, else one given back; 0 for none.
std::optional<int> TrapStore::freeKindId(KindStatements& sql) {
    // The query gives the larger of the first id and the largest held id plus one: with a first id
    // of 1000, an empty table gives 1000, and one that holds up to 1004 gives 1005.
    if (nextKindId_ == 0) {
        sql.next.reset();
        sql.next.bindInt(1, firstKindId_);
        if (sql.next.step() != SQLITE_ROW) return std::nullopt;
        nextKindId_ = sql.next.columnInt(0);
    }
    // Once 32767 is given the counter rests at 32768, so later calls go on to the freed ids until
    // a rollback sets it back to 0.
    if (nextKindId_ <= kLastKindId) return nextKindId_++;
    if (freeKindIds_.empty() && !reclaimKindIds()) return std::nullopt;
    if (freeKindIds_.empty()) return 0;
    int id = freeKindIds_.back();
    freeKindIds_.pop_back();
    return id;
}

// Drops the kinds that no stored trap carries any more and notes the ids free for them. The
// store's data version rises with every commit by another connection (a delete by one of the
// programs), and remove() clears the mark; until either, a reclaim would find nothing new.
bool TrapStore::reclaimKindIds() {
    store::Statement version(db_.get(), "PRAGMA data_version");
    if (!version || version.step() != SQLITE_ROW) return false;
    std::int64_t now = version.columnInt64(0);
    // An empty mark equals no version, so after a reset the reclaim does run.
    if (reclaimedAt_ == now) return true;
    // Kinds added earlier in the same batch survive this, because append inserts each trap before
    // it asks for the next id. trap_id must stay NOT NULL: one null in the subquery would make NOT
    // IN match nothing.
    if (!store::exec(db_.get(),
                     "DELETE FROM unknown_kinds WHERE id NOT IN (SELECT trap_id FROM traps)"))
        return false;
    // The cache may name kinds that were just dropped; the remaining ones are looked up again when
    // needed.
    if (sqlite3_changes(db_.get()) > 0) kindIds_.clear();
    store::Statement held(db_.get(),
                          "SELECT id FROM unknown_kinds WHERE id BETWEEN ? AND ? ORDER BY id DESC");
    if (!held) return false;
    held.bindInt(1, firstKindId_);
    held.bindInt(2, kLastKindId);
    // Walks the held ids from the top and collects the gaps between them. With 32767 and 32765
    // held, the first call adds nothing, the second adds 32766, and the closing call adds what
    // lies below the lowest held id, down to firstKindId_. Descending order puts the smallest id
    // at the back, where freeKindId takes it.
    int above = kLastKindId + 1;
    freeKindIds_.clear();
    auto freeDownTo = [&](int id) {
        for (int free = above - 1; free > id; --free) freeKindIds_.push_back(free);
        above = id;
    };
    if (!held.eachRow([&](store::Statement& row) { freeDownTo(row.columnInt(0)); })) return false;
    freeDownTo(firstKindId_ - 1);
    // Set only after the whole list is built, so that a reclaim that broke off does not count as
    // done.
    reclaimedAt_ = now;
    return true;
}

bool TrapStore::append(std::span<const StoredTrap> traps) {
    if (!db_) return false;
    // IMMEDIATE takes the write lock at the start, so no other connection can add rows or kinds
    // between the reads of the last numbers below and the commit.
    if (!store::exec(db_.get(), "BEGIN IMMEDIATE")) return fail("Cannot store traps");
    // Ids given in a transaction that fails are given again.
    std::vector<std::string> added;
    // Records the error, undoes the transaction, then drops what memory learned in it. Without
    // that, kindIds_ would go on handing out ids whose rows in unknown_kinds were rolled back.
    auto rollBack = [&](const char* what) {
        fail(what);
        store::exec(db_.get(), "ROLLBACK");
        for (const std::string& k : added) kindIds_.erase(k);
        nextKindId_ = 0;
        freeKindIds_.clear();
        reclaimedAt_.reset();
        return false;
    };
    KindStatements kinds{
        store::Statement(db_.get(), "SELECT id FROM unknown_kinds WHERE kind = ?"),
        store::Statement(db_.get(), "SELECT max(coalesce(max(id) + 1, 0), ?) FROM unknown_kinds"),
        store::Statement(db_.get(), "INSERT INTO unknown_kinds(kind, id) VALUES(?, ?)")};
    if (!kinds.find || !kinds.next || !kinds.add) return rollBack("Cannot store traps");
    // Takes the larger of the remembered number and the largest stored row. If rows 1 to 9 were
    // given and 7 to 9 deleted, the table's maximum is 6 but last_row says 9, so the next trap
    // becomes row 10.
    store::Statement last(
        db_.get(), "SELECT max((SELECT row FROM last_row), coalesce(max(row), 0)) FROM traps");
    if (!last || last.step() != SQLITE_ROW) return rollBack("Cannot store traps");
    std::int64_t row = last.columnInt64(0);
    store::Statement s(db_.get(),
                       "INSERT INTO traps(row, time, source, trap_id, severity, help, type_text,"
                       " description) VALUES(?,?,?,?,?,?,?,?)");
    if (!s) return rollBack("Cannot store traps");
    for (const StoredTrap& t : traps) {
        int id = t.trapId;
        if (t.unknownKind) {
            std::optional<int> own = kindId(t.typeText, kinds, added);
            if (!own) return rollBack("Cannot store traps");
            // 0 means that no id is free, and the trap keeps the trapId it came with.
            if (*own) id = *own;
        }
        s.bindInt(1, ++row);
        s.bindInt(2, t.time);
        s.bindRecord(3, t.source);
        s.bindInt(4, id);
        s.bindInt(5, t.severity);
        s.bindInt(6, t.helpContext);
        s.bindText(7, t.typeText);
        s.bindText(8, t.description);
        if (s.step() != SQLITE_DONE) return rollBack("Cannot store traps");
        s.reset();
    }
    // Written in the same transaction as the traps, so the remembered number and the rows cannot
    // drift apart.
    store::Statement mark(db_.get(), "UPDATE last_row SET row = ?");
    if (!mark) return rollBack("Cannot store traps");
    mark.bindInt(1, row);
    if (mark.step() != SQLITE_DONE) return rollBack("Cannot store traps");
    if (!store::exec(db_.get(), "COMMIT")) return rollBack("Cannot store traps");
    return true;
}

// Reads the largest row still stored, not last_row: after the newest traps are deleted it is lower
// than the last number given.
std::optional<std::int64_t> TrapStore::lastRow() {
    if (!db_) return std::nullopt;
    store::Statement s(db_.get(), "SELECT coalesce(max(row), 0) FROM traps");
    if (!s || s.step() != SQLITE_ROW) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return s.columnInt64(0);
}

// To read on, pass the row of the last trap received. limit goes to SQLite as it is, where a
// negative value means no limit.
std::optional<std::vector<StoredTrap>> TrapStore::rowsAfter(std::int64_t after, int limit) {
    if (!db_) return std::nullopt;
    store::Statement s(
        db_.get(), strprintf("SELECT %s FROM traps WHERE row > ? ORDER BY row LIMIT ?", kColumns));
    if (!s) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    s.bindInt(1, after);
    s.bindInt(2, limit);
    std::vector<StoredTrap> out;
    if (!s.eachRow([&](store::Statement& row) { out.push_back(readTrap(row)); })) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return out;
}

std::optional<std::int64_t> TrapStore::countOf(std::span<const NETADDRESS> addresses,
                                               std::optional<std::int64_t> upTo) {
    if (!db_) return std::nullopt;
    if (addresses.empty()) return 0;
    store::Statement s(db_.get(), "SELECT count(*) FROM traps WHERE source IN (" +
                                      placeholders(addresses.size()) + ") AND row <= ?");
    int index = 1;
    if (s) {
        bindAddresses(s, index, addresses);
        // Without upTo the largest 64-bit number is bound, so one SQL text serves both cases.
        s.bindInt(index, upTo.value_or(INT64_MAX));
    }
    if (!s || s.step() != SQLITE_ROW) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return s.columnInt64(0);
}

std::optional<std::vector<StoredTrap>> TrapStore::history(std::span<const NETADDRESS> addresses,
                                                          int limit,
                                                          std::optional<std::int64_t> upTo) {
    if (!db_) return std::nullopt;
    std::vector<StoredTrap> out;
    // No addresses or no room is an empty result, not a failure.
    if (addresses.empty() || limit <= 0) return out;
    // The newest `limit`, handed back oldest first.
    store::Statement s(db_.get(),
                       strprintf("SELECT * FROM (SELECT %s FROM traps WHERE source IN (%s)"
                                 " AND row <= ? ORDER BY row DESC LIMIT ?) ORDER BY row",
                                 kColumns, placeholders(addresses.size()).c_str()));
    int index = 1;
    if (s) {
        // The binding order is that of the question marks: the addresses, the upper row, then the
        // limit. With rows 3, 5, 8 and 9 and a limit of 2, the inner query picks 9 and 8 and the
        // outer one returns 8, 9.
        bindAddresses(s, index, addresses);
        s.bindInt(index++, upTo.value_or(INT64_MAX));
        s.bindInt(index, limit);
    }
    if (!s.eachRow([&](store::Statement& row) { out.push_back(readTrap(row)); })) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return out;
}

std::optional<std::int64_t> TrapStore::remove(std::span<const NETADDRESS> addresses,
                                              std::span<const std::uint16_t> ids,
                                              std::optional<std::int64_t> time,
                                              std::span<const std::int64_t> rows) {
    if (!db_) return std::nullopt;
    if (addresses.empty() || ids.empty()) return 0;
    // Also used when BEGIN itself fails; the ROLLBACK then has nothing to undo and its result is
    // ignored, while error_ already holds the first failure.
    auto failed = [this] {
        fail("Cannot delete traps");
        store::exec(db_.get(), "ROLLBACK");
        return std::nullopt;
    };
    if (!store::exec(db_.get(), "BEGIN IMMEDIATE")) return failed();
    std::string sql = "DELETE FROM traps WHERE source IN (" + placeholders(addresses.size()) +
                      ") AND trap_id IN (" + placeholders(ids.size()) + ")";
    if (time) sql += " AND time = ?";
    // Empty rows mean no limit by row, not that nothing is deleted. The table keeps the number of
    // bound values independent of the number of rows; it outlives the call, so it is emptied
    // before each use.
    if (!rows.empty()) {
        // The chosen rows, as many as there are, through a table of this connection alone.
        if (!store::exec(db_.get(),
                         "CREATE TEMP TABLE IF NOT EXISTS chosen(row INTEGER PRIMARY KEY);"
                         "DELETE FROM temp.chosen;"))
            return failed();
        // OR IGNORE lets the caller name the same row twice.
        store::Statement add(db_.get(), "INSERT OR IGNORE INTO temp.chosen(row) VALUES(?)");
        if (!add) return failed();
        for (std::int64_t r : rows) {
            add.bindInt(1, r);
            if (add.step() != SQLITE_DONE) return failed();
            add.reset();
        }
        sql += " AND row IN (SELECT row FROM temp.chosen)";
    }
    store::Statement s(db_.get(), sql);
    if (!s) return failed();
    int index = 1;
    bindAddresses(s, index, addresses);
    for (std::uint16_t id : ids) s.bindInt(index++, id);
    if (time) s.bindInt(index, *time);
    if (s.step() != SQLITE_DONE) return failed();
    // Counts the rows of the DELETE just run, so it must be read before another statement changes
    // rows.
    std::int64_t n = sqlite3_changes(db_.get());
    if (!store::exec(db_.get(), "COMMIT")) return failed();
    // SQLite's data_version does not move for commits of this same connection, so its own deletes
    // must clear the mark by hand.
    if (n > 0) reclaimedAt_.reset();  // kinds may be free now
    return n;
}

}  // namespace veltrx::traps
