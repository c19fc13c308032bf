#include "services/collections/report_store.h"

#include <sqlite3.h>

#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::collections {
namespace {

constexpr int kBusyTimeoutMs = 5000;

constexpr store::Schema kSchema{
    1,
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
    " PRIMARY KEY (report, seq)) WITHOUT ROWID;"};

constexpr const char* kReportColumns =
    "id, description, device, device_text, if_index, counters, interval, start, duration,"
    " created, ended, status, samples";

Report readReport(const store::Statement& s) {
    Report r;
    r.id = static_cast<std::uint32_t>(s.columnInt64(0));
    r.description = s.columnText(1);
    s.columnRecord(2, r.device);
    r.deviceText = s.columnText(3);
    r.ifIndex = static_cast<std::uint32_t>(s.columnInt64(4));
    r.counters = static_cast<std::uint16_t>(s.columnInt(5));
    r.interval = s.columnInt(6);
    r.start = s.columnInt64(7);
    r.duration = s.columnInt(8);
    r.created = s.columnInt64(9);
    r.ended = s.columnInt64(10);
    r.status = static_cast<std::uint16_t>(s.columnInt(11));
    r.samples = static_cast<std::uint32_t>(s.columnInt64(12));
    return r;
}

// Binds the parameters of a report from index 1 on: description to status.
void bindReport(store::Statement& s, const Report& r) {
    s.bindText(1, r.description);
    s.bindRecord(2, r.device);
    s.bindText(3, r.deviceText);
    s.bindInt(4, r.ifIndex);
    s.bindInt(5, r.counters);
    s.bindInt(6, r.interval);
    s.bindInt(7, r.start);
    s.bindInt(8, r.duration);
    s.bindInt(9, r.created);
    s.bindInt(10, r.ended);
    s.bindInt(11, r.status);
}

}  // namespace

std::filesystem::path ReportStore::homeStorePath() {
    return homeFile("reports.db");
}

ReportStore::ReportStore(const std::filesystem::path& path) {
    using Step = store::OpenFailure::Step;
    store::OpenFailure failure;
    db_ = store::openStore(path, kSchema, kBusyTimeoutMs, failure);
    if (db_) return;
    switch (failure.step) {
        case Step::Version:
            error_ = strprintf("%s is not a report store this program can read (version %d)",
                               path.c_str(), failure.version);
            break;
        case Step::File:
        case Step::Open:
            error_ = strprintf("Cannot open the report store: %s", failure.reason.c_str());
            break;
        default:
            error_ = strprintf("Cannot use the report store: %s", failure.reason.c_str());
            break;
    }
}

ReportStore::~ReportStore() = default;

bool ReportStore::fail(const char* what) {
    error_ = store::failureText(db_.get(), what);
    return false;
}

bool ReportStore::exec(const char* sql) {
    return store::exec(db_.get(), sql) || fail("Cannot use the report store");
}

std::optional<std::uint32_t> ReportStore::create(const Report& r) {
    if (!db_) return std::nullopt;
    store::Statement s(
        db_.get(),
        "INSERT INTO reports(description, device, device_text, if_index, counters,"
        " interval, start, duration, created, ended, status) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    if (!s) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    bindReport(s, r);
    if (s.step() != SQLITE_DONE) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(sqlite3_last_insert_rowid(db_.get()));
}

bool ReportStore::update(const Report& r) {
    if (!db_) return false;
    store::Statement s(db_.get(),
                       "UPDATE reports SET description=?, device=?, device_text=?, if_index=?,"
                       " counters=?, interval=?, start=?, duration=?, created=?, ended=?, status=?"
                       " WHERE id=?");
    if (!s) return fail("Cannot store the report");
    bindReport(s, r);
    s.bindInt(12, r.id);
    if (s.step() != SQLITE_DONE) return fail("Cannot store the report");
    return sqlite3_changes(db_.get()) == 1;
}

std::optional<std::vector<Report>> ReportStore::list() {
    if (!db_) return std::nullopt;
    store::Statement s(db_.get(),
                       strprintf("SELECT %s FROM reports ORDER BY id", kReportColumns).c_str());
    std::vector<Report> out;
    if (!s.eachRow([&](store::Statement& row) { out.push_back(readReport(row)); })) {
        fail("Cannot read the report store");
        return std::nullopt;
    }
    return out;
}

std::optional<Report> ReportStore::find(std::uint32_t id) {
    if (!db_) return std::nullopt;
    store::Statement s(db_.get(),
                       strprintf("SELECT %s FROM reports WHERE id=?", kReportColumns).c_str());
    if (!s) return std::nullopt;
    s.bindInt(1, id);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return readReport(s);
}

bool ReportStore::setStatus(std::uint32_t id, std::uint16_t status, std::int64_t ended) {
    if (!db_) return false;
    store::Statement s(db_.get(), "UPDATE reports SET status=?, ended=? WHERE id=?");
    if (!s) return fail("Cannot store the report");
    s.bindInt(1, status);
    s.bindInt(2, ended);
    s.bindInt(3, id);
    if (s.step() != SQLITE_DONE) return fail("Cannot store the report");
    return sqlite3_changes(db_.get()) == 1;
}

bool ReportStore::append(std::span<const PendingSample> samples) {
    if (!db_) return false;
    if (samples.empty()) return true;
    if (!exec("BEGIN IMMEDIATE")) return false;
    store::Statement count(db_.get(), "SELECT samples FROM reports WHERE id=?");
    store::Statement insert(
        db_.get(),
        "INSERT INTO samples(report, seq, time_ms, up_ticks, kind, v0, v1, v2, v3,"
        " v4, v5) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    store::Statement counted(db_.get(), "UPDATE reports SET samples=? WHERE id=?");
    if (!count || !insert || !counted) return fail("Cannot store samples");
    // Samples of a report that was deleted meanwhile are dropped.
    std::uint32_t current = 0;
    bool started = false, known = false;
    std::int64_t next = 0;  // the report's sample count so far
    auto finishReport = [&]() -> bool {
        if (!known) return true;
        counted.bindInt(1, next);
        counted.bindInt(2, current);
        bool done = counted.step() == SQLITE_DONE;
        counted.reset();
        return done;
    };
    for (const PendingSample& p : samples) {
        if (!started || p.report != current) {
            if (!finishReport()) return fail("Cannot store samples");
            started = true;
            current = p.report;
            count.bindInt(1, current);
            known = count.step() == SQLITE_ROW;
            next = known ? count.columnInt64(0) : 0;
            count.reset();
        }
        if (!known) continue;
        const Sample& s = p.sample;
        insert.bindInt(1, p.report);
        insert.bindInt(2, next + 1);
        insert.bindInt(3, s.timeMs);
        insert.bindInt(4, s.upTicks);
        insert.bindInt(5, static_cast<int>(s.kind));
        for (int i = 0; i < kMaxSeries; ++i) {
            if (s.kind == SampleKind::Polled)
                insert.bindInt(6 + i, s.values[static_cast<std::size_t>(i)]);
            else
                insert.bindNull(6 + i);
        }
        if (insert.step() != SQLITE_DONE) return fail("Cannot store samples");
        insert.reset();
        ++next;
    }
    if (!finishReport()) return fail("Cannot store samples");
    return exec("COMMIT");
}

bool ReportStore::samples(std::uint32_t id, const std::function<void(const Sample&)>& each) {
    if (!db_) return false;
    store::Statement s(db_.get(),
                       "SELECT time_ms, up_ticks, kind, v0, v1, v2, v3, v4, v5 FROM samples"
                       " WHERE report=? ORDER BY seq");
    if (!s) return fail("Cannot read samples");
    s.bindInt(1, id);
    bool read = s.eachRow([&](store::Statement& row) {
        Sample sample;
        sample.timeMs = row.columnInt64(0);
        sample.upTicks = static_cast<std::uint32_t>(row.columnInt64(1));
        sample.kind = row.columnInt(2) == 0 ? SampleKind::Polled : SampleKind::Missed;
        for (int i = 0; i < kMaxSeries; ++i)
            sample.values[static_cast<std::size_t>(i)] =
                static_cast<std::uint32_t>(row.columnInt64(3 + i));
        each(sample);
    });
    return read || fail("Cannot read samples");
}

bool ReportStore::remove(std::uint32_t id) {
    if (!db_) return false;
    if (!exec("BEGIN IMMEDIATE")) return false;
    store::Statement samples(db_.get(), "DELETE FROM samples WHERE report=?");
    store::Statement report(db_.get(), "DELETE FROM reports WHERE id=?");
    if (!samples || !report) return fail("Cannot delete the report");
    samples.bindInt(1, id);
    report.bindInt(1, id);
    if (samples.step() != SQLITE_DONE || report.step() != SQLITE_DONE)
        return fail("Cannot delete the report");
    bool found = sqlite3_changes(db_.get()) == 1;
    if (!exec("COMMIT")) return false;
    return found;
}

std::optional<int> ReportStore::stopInterrupted(std::int64_t now) {
    if (!db_) return std::nullopt;
    store::Statement s(db_.get(),
                       "UPDATE reports SET status=?, ended=min(ended, ?) WHERE status IN (?, ?)");
    if (!s) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    s.bindInt(1, kStopped);
    s.bindInt(2, now);
    s.bindInt(3, kInProgress);
    s.bindInt(4, kPaused);
    if (s.step() != SQLITE_DONE) {
        fail("Cannot store the report");
        return std::nullopt;
    }
    return sqlite3_changes(db_.get());
}

}  // namespace veltrx::collections
