#include "services/traps/trap_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::traps {
namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS traps ("
    " row INTEGER PRIMARY KEY,"
    " time INTEGER NOT NULL,"
    " source BLOB NOT NULL,"
    " trap_id INTEGER NOT NULL,"
    " severity INTEGER NOT NULL,"
    " help INTEGER NOT NULL,"
    " type_text TEXT NOT NULL,"
    " description TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS traps_by_source ON traps(source, trap_id);";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const std::string& sql) {
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

std::string columnText(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, i)) : "";
}

StoredTrap readTrap(sqlite3_stmt* s) {
    StoredTrap t;
    t.row = sqlite3_column_int64(s, 0);
    t.time = sqlite3_column_int64(s, 1);
    if (sqlite3_column_bytes(s, 2) == sizeof(NETADDRESS))
        std::memcpy(&t.source, sqlite3_column_blob(s, 2), sizeof(NETADDRESS));
    t.trapId = sqlite3_column_int(s, 3);
    t.severity = sqlite3_column_int(s, 4);
    t.helpContext = sqlite3_column_int(s, 5);
    t.typeText = columnText(s, 6);
    t.description = columnText(s, 7);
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

void bindAddresses(sqlite3_stmt* s, int& index, std::span<const NETADDRESS> addresses) {
    for (const NETADDRESS& a : addresses)
        sqlite3_bind_blob(s, index++, &a, sizeof a, SQLITE_TRANSIENT);
}

}  // namespace

std::filesystem::path TrapStore::homeStorePath() {
    return homeFile("traps.db");
}

TrapStore::TrapStore(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        fail("Cannot open the trap store");
        return;
    }
    ::chmod(path.c_str(), 0600);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        fail("Cannot open the trap store");
        return;
    }
    int version = -1;
    {
        Statement s(db_, "PRAGMA user_version");
        if (s && sqlite3_step(s.stmt) == SQLITE_ROW) version = sqlite3_column_int(s.stmt, 0);
    }
    if (version > kSchemaVersion || version < 0) {
        error_ = strprintf("%s is not a trap store this program can read (version %d)",
                           path.c_str(), version);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    if (version < kSchemaVersion) {
        std::string sql = std::string("BEGIN IMMEDIATE;") + kSchema +
                          strprintf("PRAGMA user_version=%d; COMMIT;", kSchemaVersion);
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("Cannot create the trap store");
    }
}

TrapStore::~TrapStore() {
    if (db_) sqlite3_close_v2(db_);
}

bool TrapStore::fail(const char* what) {
    error_ = strprintf("%s: %s", what, db_ ? sqlite3_errmsg(db_) : "out of memory");
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool TrapStore::append(std::span<const StoredTrap> traps) {
    if (!db_) return false;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("Cannot store traps");
    Statement s(db_,
                "INSERT INTO traps(time, source, trap_id, severity, help, type_text, description)"
                " VALUES(?,?,?,?,?,?,?)");
    if (!s) return fail("Cannot store traps");
    for (const StoredTrap& t : traps) {
        sqlite3_bind_int64(s.stmt, 1, t.time);
        sqlite3_bind_blob(s.stmt, 2, &t.source, sizeof t.source, SQLITE_STATIC);
        sqlite3_bind_int(s.stmt, 3, t.trapId);
        sqlite3_bind_int(s.stmt, 4, t.severity);
        sqlite3_bind_int(s.stmt, 5, t.helpContext);
        sqlite3_bind_text(s.stmt, 6, t.typeText.data(), static_cast<int>(t.typeText.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(s.stmt, 7, t.description.data(), static_cast<int>(t.description.size()),
                          SQLITE_STATIC);
        if (sqlite3_step(s.stmt) != SQLITE_DONE) return fail("Cannot store traps");
        sqlite3_reset(s.stmt);
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("Cannot store traps");
    return true;
}

std::optional<std::int64_t> TrapStore::lastRow() {
    if (!db_) return std::nullopt;
    Statement s(db_, "SELECT coalesce(max(row), 0) FROM traps");
    if (!s || sqlite3_step(s.stmt) != SQLITE_ROW) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return sqlite3_column_int64(s.stmt, 0);
}

std::optional<std::vector<StoredTrap>> TrapStore::rowsAfter(std::int64_t after, int limit) {
    if (!db_) return std::nullopt;
    Statement s(db_,
                strprintf("SELECT %s FROM traps WHERE row > ? ORDER BY row LIMIT ?", kColumns));
    if (!s) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    sqlite3_bind_int64(s.stmt, 1, after);
    sqlite3_bind_int(s.stmt, 2, limit);
    std::vector<StoredTrap> out;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) out.push_back(readTrap(s.stmt));
    if (rc != SQLITE_DONE) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return out;
}

std::optional<std::int64_t> TrapStore::countOf(std::span<const NETADDRESS> addresses) {
    if (!db_) return std::nullopt;
    if (addresses.empty()) return 0;
    Statement s(
        db_, "SELECT count(*) FROM traps WHERE source IN (" + placeholders(addresses.size()) + ")");
    int index = 1;
    if (s) bindAddresses(s.stmt, index, addresses);
    if (!s || sqlite3_step(s.stmt) != SQLITE_ROW) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return sqlite3_column_int64(s.stmt, 0);
}

std::optional<std::vector<StoredTrap>> TrapStore::history(std::span<const NETADDRESS> addresses,
                                                          int limit) {
    if (!db_) return std::nullopt;
    std::vector<StoredTrap> out;
    if (addresses.empty() || limit <= 0) return out;
    // The newest `limit`, handed back oldest first.
    Statement s(db_, strprintf("SELECT * FROM (SELECT %s FROM traps WHERE source IN (%s)"
                               " ORDER BY row DESC LIMIT ?) ORDER BY row",
                               kColumns, placeholders(addresses.size()).c_str()));
    int index = 1;
    if (s) {
        bindAddresses(s.stmt, index, addresses);
        sqlite3_bind_int(s.stmt, index, limit);
    }
    int rc = SQLITE_ERROR;
    if (s)
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) out.push_back(readTrap(s.stmt));
    if (rc != SQLITE_DONE) {
        fail("Cannot read the trap store");
        return std::nullopt;
    }
    return out;
}

std::optional<std::int64_t> TrapStore::remove(std::span<const NETADDRESS> addresses,
                                              std::span<const std::uint16_t> ids,
                                              std::optional<std::int64_t> time) {
    if (!db_) return std::nullopt;
    if (addresses.empty() || ids.empty()) return 0;
    std::string sql = "DELETE FROM traps WHERE source IN (" + placeholders(addresses.size()) +
                      ") AND trap_id IN (" + placeholders(ids.size()) + ")";
    if (time) sql += " AND time = ?";
    Statement s(db_, sql);
    if (!s) {
        fail("Cannot delete traps");
        return std::nullopt;
    }
    int index = 1;
    bindAddresses(s.stmt, index, addresses);
    for (std::uint16_t id : ids) sqlite3_bind_int(s.stmt, index++, id);
    if (time) sqlite3_bind_int64(s.stmt, index, *time);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("Cannot delete traps");
        return std::nullopt;
    }
    return sqlite3_changes(db_);
}

}  // namespace veltrx::traps
