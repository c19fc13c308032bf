// What the suite's SQLite stores share. A store is one file of the home, private (0600),
// in WAL mode with synchronous=FULL, whose user_version names the schema it holds; and
// its statements are prepared, bound and stepped through Statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace veltrx::store {

struct CloseDatabase {
    void operator()(sqlite3* db) const;
};
// An open store, closed when it goes.
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct Schema {
    int version;         // the user_version of a store that holds it
    const char* tables;  // the statements that create it in an empty store
};

// Why a store did not open, for the store to say in its own words.
struct OpenFailure {
    enum class Step {
        File,         // the file could not be created or opened (reason: the system's)
        Open,         // SQLite could not open it
        ReadVersion,  // its user_version could not be read: not an SQLite file, or locked
        Version,      // a user_version this program does not know (in version)
        Journal,      // WAL mode or full sync could not be set
        Create,       // the schema could not be created
    };
    Step step = Step::Open;
    std::string reason;
    int version = 0;
};

// Opens the store at path, creating the file private when absent and the schema when the
// store is empty (user_version 0), in one transaction that also sets the version. A file
// whose version is not 0 to schema.version is refused before anything is written to it,
// so a damaged or foreign file is left as it was. A statement waits busyTimeoutMs for
// another process's lock. On failure, null, and failure says why.
Database openStore(const std::filesystem::path& path, const Schema& schema, int busyTimeoutMs,
                   OpenFailure& failure);

// Runs statements that give no rows; false on failure (sqlite3_errmsg says why).
bool exec(sqlite3* db, const char* sql);

// After a failed statement: "what: SQLite's reason", with an open transaction rolled back
// (taken after the reason, which the rollback would replace).
std::string failureText(sqlite3* db, const char* what);

// A prepared statement, finalized when it goes. Check it with operator bool before use:
// a statement that did not prepare binds and steps nothing.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    Statement(sqlite3* db, const std::string& sql) : Statement(db, sql.c_str()) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }

    // Parameters count from 1; text and blobs are copied.
    void bindInt(int index, std::int64_t value);
    void bindText(int index, std::string_view value);
    void bindNull(int index);
    // A fixed-layout record, stored as a blob of its bytes.
    template <typename T>
    void bindRecord(int index, const T& record) {
        static_assert(std::is_trivially_copyable_v<T>);
        bindBlob(index, &record, sizeof record);
    }

    // SQLITE_ROW, SQLITE_DONE or the error.
    int step();
    // Steps to the end, handing each row to row; false when the statement did not prepare
    // or a step failed.
    bool eachRow(const std::function<void(Statement&)>& row);
    // Ready to step again with new values.
    void reset();

    // Columns count from 0.
    int columnInt(int column) const;
    std::int64_t columnInt64(int column) const;
    std::string columnText(int column) const;
    // Copies a blob of exactly sizeof(T) bytes into record; otherwise leaves it as it is.
    template <typename T>
    bool columnRecord(int column, T& record) const {
        static_assert(std::is_trivially_copyable_v<T>);
        return copyBlob(column, &record, sizeof record);
    }

  private:
    void bindBlob(int index, const void* data, std::size_t size);
    bool copyBlob(int column, void* out, std::size_t size) const;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace veltrx::store
