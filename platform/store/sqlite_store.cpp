/*
 * Opens SQLite stores and wraps the prepared statements that run against them. openStore takes a
 * path through private creation, opening, a version check, journal setup and, for a version below
 * the schema's, creation of the tables; a step that fails ends the sequence, fills in OpenFailure
 * and returns null. The order matters, because the version is judged before the first statement
 * that writes to the file. Statement owns one sqlite3_stmt, and its methods pass SQLite's result
 * codes on, or turn them into a bool, rather than throw.
 */
#include "platform/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrx::store {
namespace {

constexpr mode_t kFileMode = 0600;

// Takes db by value, so the connection closes when this returns. The reason is therefore copied
// into failure first, and also before the ROLLBACK, which would replace SQLite's message.
Database fail(Database db, OpenFailure& failure, OpenFailure::Step step) {
    failure.step = step;
    failure.reason = db ? sqlite3_errmsg(db.get()) : "out of memory";
    // A schema that failed half-way is not kept.
    if (db && !sqlite3_get_autocommit(db.get())) exec(db.get(), "ROLLBACK");
    return nullptr;
}

// Reads PRAGMA user_version; false when the file cannot be read as a store.
bool readVersion(sqlite3* db, int& version) {
    Statement s(db, "PRAGMA user_version");
    if (!s || s.step() != SQLITE_ROW) return false;
    version = s.columnInt(0);
    return true;
}

}  // namespace

void CloseDatabase::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

Database openStore(const std::filesystem::path& path, const Schema& schema, int busyTimeoutMs,
                   OpenFailure& failure) {
    // The file is made private before SQLite opens it, so that the journal files that
    // SQLite makes beside it take the same mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0 || ::fchmod(fd, kFileMode) != 0) {
        failure.step = OpenFailure::Step::File;
        failure.reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    ::close(fd);
    sqlite3* opened = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    // Takes ownership before rc is checked, because SQLite usually hands back a handle even when
    // the open fails, and that handle must still be closed.
    Database db(opened);
    if (rc != SQLITE_OK) return fail(std::move(db), failure, OpenFailure::Step::Open);
    sqlite3_busy_timeout(db.get(), busyTimeoutMs);
    sqlite3_extended_result_codes(db.get(), 1);
    int version = 0;
    // SQLite opens files lazily, so this first read is where a file that is not a database shows
    // itself. The busy timeout is already set, so a lock held elsewhere is waited for here too.
    if (!readVersion(db.get(), version))
        return fail(std::move(db), failure, OpenFailure::Step::ReadVersion);
    if (version < 0 || version > schema.version) {
        failure.step = OpenFailure::Step::Version;
        failure.reason.clear();
        failure.version = version;
        return nullptr;
    }
    if (!exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"))
        return fail(std::move(db), failure, OpenFailure::Step::Journal);
    if (version < schema.version) {
        std::string sql = std::string("BEGIN IMMEDIATE;") + schema.tables +
                          "PRAGMA user_version=" + std::to_string(schema.version) + "; COMMIT;";
        if (!exec(db.get(), sql.c_str()))
            return fail(std::move(db), failure, OpenFailure::Step::Create);
    }
    return db;
}

// sql may hold several statements. SQLite stops at the first that fails, which can leave a BEGIN
// open; fail and failureText check for that.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string failureText(sqlite3* db, const char* what) {
    std::string text = std::string(what) + ": " + sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return text;
}

Statement::Statement(sqlite3* db, const char* sql) {
    // On an error SQLite sets stmt_ to null, which operator bool reports. Only the first statement
    // in sql is compiled.
    sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::bindInt(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::bindText(int index, std::string_view value) {
    // The length is passed explicitly, so value needs no terminating zero.
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

void Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}

void Statement::bindBlob(int index, const void* data, std::size_t size) {
    sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
}

int Statement::step() {
    // A statement that did not prepare yields SQLITE_MISUSE, which is neither a row nor the end,
    // so eachRow returns false for it.
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

bool Statement::eachRow(const std::function<void(Statement&)>& row) {
    int rc;
    while ((rc = step()) == SQLITE_ROW) row(*this);
    return rc == SQLITE_DONE;
}

void Statement::reset() {
    // Bound values survive a reset. SQLite refuses new bindings on a statement that has been
    // stepped and not reset, so call this before binding again.
    sqlite3_reset(stmt_);
}

int Statement::columnInt(int column) const {
    return sqlite3_column_int(stmt_, column);
}

std::int64_t Statement::columnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::columnText(int column) const {
    // The text is fetched before its byte count, because this call may convert the value and so
    // change its length. A NULL column comes back as an empty string.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Statement::copyBlob(int column, void* out, std::size_t size) const {
    const void* blob = sqlite3_column_blob(stmt_, column);
    // A record whose stored size differs is rejected whole: a 24-byte blob read into a 32-byte T
    // gives false.
    if (!blob || static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)) != size)
        return false;
    std::memcpy(out, blob, size);
    return true;
}

}  // namespace veltrx::store
