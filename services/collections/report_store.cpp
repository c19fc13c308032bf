#include "services/collections/report_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::collections {
namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reports ("
    " id INTEGER PRIMARY KEY,"
    " description TEXT NOT NULL,"
    " device BLOB NOT NULL,"
    " device_text TEXT NOT NULL,"
    " if_index INTEGER NOT NULL,"
    " counters INTEGER NOT NULL,"
    " interval INTEGER NOT NULL,"
    " start INTEGER NOT NULL,"
    " duration INTEGER NOT NULL,"
    " created INTEGER NOT NULL,"
    " ended INTEGER NOT NULL,"
    " status INTEGER NOT NULL,"
    " samples INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS samples ("
    " report INTEGER NOT NULL,"
    " seq INTEGER NOT NULL,"
    " time_ms INTEGER NOT NULL,"
    " up_ticks INTEGER NOT NULL,"
    " kind INTEGER NOT NULL,"
    " v0 INTEGER, v1 INTEGER, v2 INTEGER, v3 INTEGER, v4 INTEGER, v5 INTEGER,"
    " PRIMARY KEY (report, seq)) WITHOUT ROWID;";

constexpr const char* kReportColumns =
    "id, description, device, device_text, if_index, counters, interval, start, duration,"
    " created, ended, status, samples";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

std::string columnText(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, i)) : "";
}

Report readReport(sqlite3_stmt* s) {
    Report r;
    r.id = static_cast<std::uint32_t>(sqlite3_column_int64(s, 0));
    r.description = columnText(s, 1);
    if (sqlite3_column_bytes(s, 2) == sizeof(NETADDRESS))
        std::memcpy(&r.device, sqlite3_column_blob(s, 2), sizeof(NETADDRESS));
    r.deviceText = columnText(s, 3);
    r.ifIndex = static_cast<std::uint32_t>(sqlite3_column_int64(s, 4));
    r.counters = static_cast<std::uint16_t>(sqlite3_column_int(s, 5));
    r.interval = sqlite3_column_int(s, 6);
    r.start = sqlite3_column_int64(s, 7);
    r.duration = sqlite3_column_int(s, 8);
    r.created = sqlite3_column_int64(s, 9);
    r.ended = sqlite3_column_int64(s, 10);
    r.status = static_cast<std::uint16_t>(sqlite3_column_int(s, 11));
    r.samples = static_cast<std::uint32_t>(sqlite3_column_int64(s, 12));
    return r;
}

// Binds the parameters of a report from index 1 on: description to status.
void bindReport(sqlite3_stmt* s, const Report& r) {
    sqlite3_bind_text(s, 1, r.description.data(), static_cast<int>(r.description.size()),
                      SQLITE_STATIC);
    sqlite3_bind_blob(s, 2, &r.device, sizeof r.device, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, r.deviceText.data(), static_cast<int>(r.deviceText.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(s, 4, r.ifIndex);
    sqlite3_bind_int(s, 5, r.counters);
    sqlite3_bind_int(s, 6, r.interval);
    sqlite3_bind_int64(s, 7, r.start);
    sqlite3_bind_int(s, 8, r.duration);
    sqlite3_bind_int64(s, 9, r.created);
    sqlite3_bind_int64(s, 10, r.ended);
    sqlite3_bind_int(s, 11, r.status);
}

}  // namespace

std::filesystem::path ReportStore::homeStorePath() {
    return homeFile("reports.db");
}

ReportStore::ReportStore(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        fail("Cannot open the report store");
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    ::chmod(path.c_str(), 0600);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    int version = -1;
    {
        Statement s(db_, "PRAGMA user_version");
        if (s && sqlite3_step(s.stmt) == SQLITE_ROW) version = sqlite3_column_int(s.stmt, 0);
    }
    if (version > kSchemaVersion || version < 0) {
        error_ = strprintf("%s is not a report store this program can read (version %d)",
                           path.c_str(), version);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    if (version < kSchemaVersion) {
        std::string sql = std::string("BEGIN IMMEDIATE;") + kSchema +
                          strprintf("PRAGMA user_version=%d; COMMIT;", kSchemaVersion);
        if (!exec(sql.c_str())) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }
}

ReportStore::~ReportStore() {
    if (db_) sqlite3_close_v2(db_);
}

bool ReportStore::fail(const char* what) {
    error_ = strprintf("%s: %s", what, db_ ? sqlite3_errmsg(db_) : "out of memory");
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool ReportStore::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("Cannot use the report store");
    return true;
}

std::optional<std::uint32_t> ReportStore::create(const Report& r) {
    if (!db_) return std::nullopt;
    Statement s(
        db_,
        "INSERT INTO reports(description, device, device_text, if_index, counters,"
        " interval, start, duration, created, ended, status) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    if (!s) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    bindReport(s.stmt, r);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(sqlite3_last_insert_rowid(db_));
}

bool ReportStore::update(const Report& r) {
    if (!db_) return false;
    Statement s(db_,
                "UPDATE reports SET description=?, device=?, device_text=?, if_index=?,"
                " counters=?, interval=?, start=?, duration=?, created=?, ended=?, status=?"
                " WHERE id=?");
    if (!s) return fail("Cannot store the report");
    bindReport(s.stmt, r);
    sqlite3_bind_int64(s.stmt, 12, r.id);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) return fail("Cannot store the report");
    return sqlite3_changes(db_) == 1;
}

std::optional<std::vector<Report>> ReportStore::list() {
    if (!db_) return std::nullopt;
    Statement s(db_, strprintf("SELECT %s FROM reports ORDER BY id", kReportColumns).c_str());
    std::vector<Report> out;
    int rc = SQLITE_ERROR;
    if (s)
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) out.push_back(readReport(s.stmt));
    if (rc != SQLITE_DONE) {
        fail("Cannot read the report store");
        return std::nullopt;
    }
    return out;
}

std::optional<Report> ReportStore::find(std::uint32_t id) {
    if (!db_) return std::nullopt;
    Statement s(db_, strprintf("SELECT %s FROM reports WHERE id=?", kReportColumns).c_str());
    if (!s) return std::nullopt;
    sqlite3_bind_int64(s.stmt, 1, id);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    return readReport(s.stmt);
}

bool ReportStore::setStatus(std::uint32_t id, std::uint16_t status, std::int64_t ended) {
    if (!db_) return false;
    Statement s(db_, "UPDATE reports SET status=?, ended=? WHERE id=?");
    if (!s) return fail("Cannot store the report");
    sqlite3_bind_int(s.stmt, 1, status);
    sqlite3_bind_int64(s.stmt, 2, ended);
    sqlite3_bind_int64(s.stmt, 3, id);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) return fail("Cannot store the report");
    return sqlite3_changes(db_) == 1;
}

bool ReportStore::append(std::span<const PendingSample> samples) {
    if (!db_) return false;
    if (samples.empty()) return true;
    if (!exec("BEGIN IMMEDIATE")) return false;
    Statement count(db_, "SELECT samples FROM reports WHERE id=?");
    Statement insert(db_,
                     "INSERT INTO samples(report, seq, time_ms, up_ticks, kind, v0, v1, v2, v3,"
                     " v4, v5) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    Statement counted(db_, "UPDATE reports SET samples=? WHERE id=?");
    if (!count || !insert || !counted) return fail("Cannot store samples");
    // Samples of a report that was deleted meanwhile are dropped.
    std::uint32_t current = 0;
    bool started = false, known = false;
    std::int64_t next = 0;  // the report's sample count so far
    auto finishReport = [&]() -> bool {
        if (!known) return true;
        sqlite3_bind_int64(counted.stmt, 1, next);
        sqlite3_bind_int64(counted.stmt, 2, current);
        bool done = sqlite3_step(counted.stmt) == SQLITE_DONE;
        sqlite3_reset(counted.stmt);
        return done;
    };
    for (const PendingSample& p : samples) {
        if (!started || p.report != current) {
            if (!finishReport()) return fail("Cannot store samples");
            started = true;
            current = p.report;
            sqlite3_bind_int64(count.stmt, 1, current);
            known = sqlite3_step(count.stmt) == SQLITE_ROW;
            next = known ? sqlite3_column_int64(count.stmt, 0) : 0;
            sqlite3_reset(count.stmt);
        }
        if (!known) continue;
        const Sample& s = p.sample;
        sqlite3_bind_int64(insert.stmt, 1, p.report);
        sqlite3_bind_int64(insert.stmt, 2, next + 1);
        sqlite3_bind_int64(insert.stmt, 3, s.timeMs);
        sqlite3_bind_int64(insert.stmt, 4, s.upTicks);
        sqlite3_bind_int(insert.stmt, 5, static_cast<int>(s.kind));
        for (int i = 0; i < kMaxSeries; ++i) {
            if (s.kind == SampleKind::Polled)
                sqlite3_bind_int64(insert.stmt, 6 + i, s.values[static_cast<std::size_t>(i)]);
            else
                sqlite3_bind_null(insert.stmt, 6 + i);
        }
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) return fail("Cannot store samples");
        sqlite3_reset(insert.stmt);
        ++next;
    }
    if (!finishReport()) return fail("Cannot store samples");
    return exec("COMMIT");
}

bool ReportStore::samples(std::uint32_t id, const std::function<void(const Sample&)>& each) {
    if (!db_) return false;
    Statement s(db_,
                "SELECT time_ms, up_ticks, kind, v0, v1, v2, v3, v4, v5 FROM samples"
                " WHERE report=? ORDER BY seq");
    if (!s) return fail("Cannot read samples");
    sqlite3_bind_int64(s.stmt, 1, id);
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        Sample sample;
        sample.timeMs = sqlite3_column_int64(s.stmt, 0);
        sample.upTicks = static_cast<std::uint32_t>(sqlite3_column_int64(s.stmt, 1));
        sample.kind = sqlite3_column_int(s.stmt, 2) == 0 ? SampleKind::Polled : SampleKind::Missed;
        for (int i = 0; i < kMaxSeries; ++i)
            sample.values[static_cast<std::size_t>(i)] =
                static_cast<std::uint32_t>(sqlite3_column_int64(s.stmt, 3 + i));
        each(sample);
    }
    if (rc != SQLITE_DONE) return fail("Cannot read samples");
    return true;
}

bool ReportStore::remove(std::uint32_t id) {
    if (!db_) return false;
    if (!exec("BEGIN IMMEDIATE")) return false;
    Statement samples(db_, "DELETE FROM samples WHERE report=?");
    Statement report(db_, "DELETE FROM reports WHERE id=?");
    if (!samples || !report) return fail("Cannot delete the report");
    sqlite3_bind_int64(samples.stmt, 1, id);
    sqlite3_bind_int64(report.stmt, 1, id);
    if (sqlite3_step(samples.stmt) != SQLITE_DONE || sqlite3_step(report.stmt) != SQLITE_DONE)
        return fail("Cannot delete the report");
    bool found = sqlite3_changes(db_) == 1;
    if (!exec("COMMIT")) return false;
    return found;
}

bool ReportStore::removeAll() {
    return db_ && exec("BEGIN IMMEDIATE; DELETE FROM samples; DELETE FROM reports; COMMIT;");
}

std::optional<int> ReportStore::stopInterrupted(std::int64_t now) {
    if (!db_) return std::nullopt;
    Statement s(db_, "UPDATE reports SET status=?, ended=min(ended, ?) WHERE status IN (?, ?)");
    if (!s) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    sqlite3_bind_int(s.stmt, 1, kStopped);
    sqlite3_bind_int64(s.stmt, 2, now);
    sqlite3_bind_int(s.stmt, 3, kInProgress);
    sqlite3_bind_int(s.stmt, 4, kPaused);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    return sqlite3_changes(db_);
}

}  // namespace veltrx::collections
