/*
 * Opens stores in a fresh temporary folder and checks what openStore leaves on disk. A new file
 * gets its schema, version and settings, and an existing one is accepted or refused by its
 * version. When opening fails, the returned Database is false and OpenFailure tells the step along
 * with a reason or the version found. Plain SQLite calls and raw file reads serve as the
 * independent check.
 */
#include "platform/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace veltrx::store {
namespace {

constexpr Schema kSchema{2, "CREATE TABLE things (id INTEGER PRIMARY KEY, name TEXT);"};
constexpr int kBusyTimeoutMs = 100;

class StoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trellanor-store-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the pattern must be a writable
        // string and folder_ is set only afterwards.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder_ = pattern;
        path_ = folder_ / "things.db";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Reads the main database file only, not side files such as the write-ahead log. A missing
    // file reads as empty.
    std::string bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // One value of a statement on db.
    static std::string valueOf(sqlite3* db, const char* sql) {
        // A statement that fails to prepare and one without rows both give "(none)", so a failure
        // shows up as a plain mismatch.
        Statement s(db, sql);
        return s && s.step() == SQLITE_ROW ? s.columnText(0) : "(none)";
    }
    std::filesystem::path folder_, path_;
};

TEST_F(StoreFile, ANewStoreIsPrivateInWalWithItsSchemaAndKeepsItsRows) {
    // With this mask a file made with ordinary permissions would be readable by others, so the
    // 0600 below must come from openStore. The mask belongs to the whole process and is put back
    // before the ASSERT, which could leave the test early.
    mode_t old = ::umask(022);
    OpenFailure failure;
    {
        Database db = openStore(path_, kSchema, kBusyTimeoutMs, failure);
        ::umask(old);
        ASSERT_TRUE(db) << failure.reason;
        EXPECT_EQ(valueOf(db.get(), "PRAGMA user_version"), "2");
        EXPECT_EQ(valueOf(db.get(), "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(valueOf(db.get(), "PRAGMA synchronous"), "2");  // FULL
        // Declared after db and so destroyed before it, which finalizes the statement before the
        // connection closes.
        Statement insert(db.get(), "INSERT INTO things(name) VALUES(?)");
        ASSERT_TRUE(insert);
        insert.bindText(1, std::string_view("one\0two", 7));
        EXPECT_EQ(insert.step(), SQLITE_DONE);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Running the schema again would fail because the table exists, so this open must recognise
    // the version and skip it.
    Database again = openStore(path_, kSchema, kBusyTimeoutMs, failure);
    ASSERT_TRUE(again) << failure.reason;
    EXPECT_EQ(valueOf(again.get(), "SELECT name FROM things"), std::string("one\0two", 7));
    std::vector<std::string> names;
    Statement all(again.get(), "SELECT name FROM things");
    EXPECT_TRUE(all.eachRow([&](Statement& row) { names.push_back(row.columnText(0)); }));
    EXPECT_EQ(names, std::vector<std::string>{std::string("one\0two", 7)});
    Statement wrong(again.get(), "SELECT nothing FROM nowhere");
    EXPECT_FALSE(wrong.eachRow([](Statement&) {}));
}

// A file this program cannot read is refused before anything is written to it.
TEST_F(StoreFile, AForeignOrNewerFileIsRefusedAndLeftAsItWas) {
    auto withVersion = [this](int version) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        std::string sql =
            "CREATE TABLE other (x); PRAGMA user_version=" + std::to_string(version) + ";";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the bytes are taken, so the file is complete and no other connection holds
        // it.
        sqlite3_close(db);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        OpenFailure::Step step;
        int version;
    };
    const Case cases[] = {
        {"not an SQLite file", [this] { std::ofstream(path_) << std::string(4096, 'x'); },
         OpenFailure::Step::ReadVersion, 0},
        {"a newer schema", [&] { withVersion(3); }, OpenFailure::Step::Version, 3},
        {"a negative version", [&] { withVersion(-1); }, OpenFailure::Step::Version, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's file must go first, or CREATE TABLE other would fail on the table
        // already there.
        std::filesystem::remove(path_);
        c.make();
        std::string before = bytes();
        OpenFailure failure;
        EXPECT_FALSE(openStore(path_, kSchema, kBusyTimeoutMs, failure));
        EXPECT_EQ(failure.step, c.step);
        if (c.step == OpenFailure::Step::Version)
            EXPECT_EQ(failure.version, c.version);
        else
            EXPECT_FALSE(failure.reason.empty());
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(StoreFile, ASchemaThatFailsHalfWayLeavesAnEmptyStore) {
    // The second statement fails because the first has already made the table, so there is work to
    // undo.
    const Schema broken{1, "CREATE TABLE good (x); CREATE TABLE good (y);"};
    OpenFailure failure;
    EXPECT_FALSE(openStore(path_, broken, kBusyTimeoutMs, failure));
    EXPECT_EQ(failure.step, OpenFailure::Step::Create);
    EXPECT_NE(failure.reason.find("already exists"), std::string::npos) << failure.reason;

    // The same path must still be usable as a new store, with no trace of the first table.
    Database db = openStore(path_, kSchema, kBusyTimeoutMs, failure);
    ASSERT_TRUE(db) << failure.reason;
    EXPECT_EQ(valueOf(db.get(), "SELECT count(*) FROM sqlite_master WHERE name='good'"), "0");
}

TEST_F(StoreFile, AFileThatCannotBeMadeSaysWhy) {
    OpenFailure failure;
    // The parent folder does not exist and openStore does not create it; the system's own error
    // text is passed on.
    EXPECT_FALSE(openStore(folder_ / "missing" / "things.db", kSchema, kBusyTimeoutMs, failure));
    EXPECT_EQ(failure.step, OpenFailure::Step::File);
    EXPECT_EQ(failure.reason, std::strerror(ENOENT));
}

}  // namespace
}  // namespace veltrx::store
