/*
 * Keeps the device records in one SQLite table, a row for each network address. Lookups and lists
 * share query(), which prepares, binds and reads whole rows, while put() and remove() run their
 * own single statement. When the constructor cannot open the database, db_ stays null, error_ says
 * why, and these operations answer nullopt without touching SQLite. Later failures of a statement
 * replace error_ through fail().
 */
#include "services/devices/device_store.h"

#include <sqlite3.h>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace veltrx {
namespace {

constexpr int kBusyTimeoutMs = 2000;
// The UNIQUE on address is what ON CONFLICT(address) in put() relies on; names may repeat, so
// their index is a plain one.
constexpr store::Schema kSchema{1,
                                "CREATE TABLE devices ("
                                " key INTEGER PRIMARY KEY,"
                                " address BLOB NOT NULL UNIQUE,"  // the 11-byte record
                                " name TEXT NOT NULL DEFAULT '',"
                                " label TEXT NOT NULL DEFAULT '',"
                                " read_community TEXT NOT NULL DEFAULT '',"
                                " write_community TEXT NOT NULL DEFAULT '',"
                                " timeout INTEGER NOT NULL DEFAULT 0,"
                                " representative INTEGER NOT NULL DEFAULT 0);"
                                "CREATE INDEX devices_name ON devices(name);"};
// readRow() reads these by position, 0 for key to 7 for representative, so a change of order or
// number must be made in both places.
constexpr const char* kColumns =
    "key, address, name, label, read_community, write_community, timeout, representative";

Device readRow(const store::Statement& s) {
    Device d;
    d.key = s.columnInt64(0);
    s.columnRecord(1, d.address);
    d.name = s.columnText(2);
    d.label = s.columnText(3);
    d.readCommunity = s.columnText(4);
    d.writeCommunity = s.columnText(5);
    d.timeoutSeconds = s.columnInt(6);
    d.representative = s.columnInt(7) != 0;
    return d;
}

}  // namespace

// Each setting is read with the built-in value as its fallback, so a missing entry keeps the
// default.
DeviceDefaults DeviceDefaults::fromSettings() {
    DeviceDefaults d;
    auto ini = IniFile::load(homeFile("VELTRX.INI"));
    d.readCommunity = ini.getString("Devices", "ReadCommunity", d.readCommunity);
    d.writeCommunity = ini.getString("Devices", "WriteCommunity", d.writeCommunity);
    d.timeoutSeconds = static_cast<int>(ini.getInt("Devices", "Timeout", d.timeoutSeconds));
    return d;
}

std::filesystem::path DeviceStore::homeStorePath() {
    return homePath() / "devices.db";
}

DeviceStore::DeviceStore(const std::filesystem::path& path) {
    using Step = store::OpenFailure::Step;
    // Declared outside the switch because reason points into it.
    store::OpenFailure failure;
    db_ = store::openStore(path, kSchema, kBusyTimeoutMs, failure);
    if (db_) return;
    const char* reason = failure.reason.c_str();
    switch (failure.step) {
        case Step::File:
            error_ = strprintf("Cannot open the device database %s: %s", path.c_str(), reason);
            break;
        case Step::Open:
        case Step::Journal:
            error_ = strprintf("Cannot open the device database: %s", reason);
            break;
        case Step::ReadVersion:
            error_ = strprintf("Cannot read the device database: %s", reason);
            break;
        case Step::Version:
            // Any version that openStore() turns down lands here: with schema version 1, a file at
            // 2 is reported as newer, and one below 1 as unknown.
            error_ = strprintf(failure.version > kSchema.version
                                   ? "The device database %s is of a newer version (%d)"
                                   : "The device database %s is of an unknown version (%d)",
                               path.c_str(), failure.version);
            break;
        case Step::Create:
            error_ = strprintf("Cannot create the device database: %s", reason);
            break;
    }
}

DeviceStore::~DeviceStore() = default;

// The argument is the verb of the message: "read" gives "Cannot read the device database". It
// returns false in every case, and the callers here return their own nullopt.
bool DeviceStore::fail(const char* what) {
    error_ =
        store::failureText(db_.get(), strprintf("Cannot %s the device database", what).c_str());
    return false;
}

// An empty vector means that no row matched, nullopt that the store failed; callers must keep the
// two apart. The bind function runs once, after the statement has compiled, and numbers its
// parameters from 1.
std::optional<std::vector<Device>> DeviceStore::query(
    const char* sql, const std::function<void(store::Statement&)>& bind) {
    if (!db_) return std::nullopt;
    store::Statement s(db_.get(), sql);
    if (!s) {
        fail("read");
        return std::nullopt;
    }
    bind(s);
    std::vector<Device> out;
    // Rows read before an error are dropped, so a caller does not take a partial list for the full
    // one.
    if (!s.eachRow([&](store::Statement& row) { out.push_back(readRow(row)); })) {
        fail("read");
        return std::nullopt;
    }
    return out;
}

// Nullopt stands both for no such device and for a failed read, as in the other two finders.
std::optional<Device> DeviceStore::findByAddress(const NETADDRESS& address) {
    // The joined SQL text is a temporary that lives until query() returns, which is long enough
    // because the statement is used only inside it.
    auto rows = query((std::string("SELECT ") + kColumns + " FROM devices WHERE address=?").c_str(),
                      [&](store::Statement& s) { s.bindRecord(1, address); });
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

// Several devices may share a name; the one with the lowest key is returned.
std::optional<Device> DeviceStore::findByName(const std::string& name) {
    auto rows = query(
        (std::string("SELECT ") + kColumns + " FROM devices WHERE name=? ORDER BY key").c_str(),
        [&](store::Statement& s) { s.bindText(1, name); });
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

std::optional<Device> DeviceStore::findByKey(std::int64_t key) {
    auto rows = query((std::string("SELECT ") + kColumns + " FROM devices WHERE key=?").c_str(),
                      [&](store::Statement& s) { s.bindInt(1, key); });
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

// The address is a blob, which SQLite compares byte by byte, so the order is that of the record's
// bytes and not of the address as text.
std::optional<std::vector<Device>> DeviceStore::list() {
    return query((std::string("SELECT ") + kColumns + " FROM devices ORDER BY address").c_str(),
                 [](store::Statement&) {});
}

std::optional<std::vector<Device>> DeviceStore::representatives() {
    return query(
        (std::string("SELECT ") + kColumns + " FROM devices WHERE representative<>0 ORDER BY key")
            .c_str(),
        [](store::Statement&) {});
}

// Inserts the device or, when its address is already stored, changes that row in place, so the key
// stays the same. The key is returned in both cases.
std::optional<std::int64_t> DeviceStore::put(const Update& u) {
    if (!db_) return std::nullopt;
    // Absent fields keep the stored value (or the column default for a new record).
    const char* sql =
        "INSERT INTO devices (address, name, label, read_community, write_community, timeout,"
        " representative) VALUES (?1, coalesce(?2,''), coalesce(?3,''), coalesce(?4,''),"
        " coalesce(?5,''), coalesce(?6,0), coalesce(?7,0))"
        " ON CONFLICT(address) DO UPDATE SET name=coalesce(?2,name), label=coalesce(?3,label),"
        " read_community=coalesce(?4,read_community), write_community=coalesce(?5,write_community),"
        " timeout=coalesce(?6,timeout), representative=coalesce(?7,representative)"
        " RETURNING key";
    // A parameter that is never bound is NULL in SQLite, and coalesce() then falls through. An
    // update with only a name, for a row whose timeout is 5, binds ?1 and ?2; coalesce(?6,timeout)
    // yields 5. For a new address the same call stores a timeout of 0.
    store::Statement s(db_.get(), sql);
    if (!s) {
        fail("write");
        return std::nullopt;
    }
    s.bindRecord(1, u.address);
    auto text = [&](int i, const std::optional<std::string>& v) {
        // The index must match the ?n in the SQL, where each number appears in both the insert and
        // the update part.
        if (v) s.bindText(i, *v);
    };
    text(2, u.name);
    text(3, u.label);
    text(4, u.readCommunity);
    text(5, u.writeCommunity);
    if (u.timeoutSeconds) s.bindInt(6, *u.timeoutSeconds);
    // An explicit false is bound as 0 and clears the mark, while an absent value leaves it as it
    // was.
    if (u.representative) s.bindInt(7, *u.representative ? 1 : 0);
    // RETURNING makes success a row, not SQLITE_DONE. SQLite has made all the changes before it
    // hands out that row, so one step is enough.
    if (s.step() != SQLITE_ROW) {
        fail("write");
        return std::nullopt;
    }
    return s.columnInt64(0);
}

// True when a row was deleted, false when the address was not stored, nullopt when the store
// failed.
std::optional<bool> DeviceStore::remove(const NETADDRESS& address) {
    if (!db_) return std::nullopt;
    store::Statement s(db_.get(), "DELETE FROM devices WHERE address=?");
    if (!s) {
        fail("write");
        return std::nullopt;
    }
    s.bindRecord(1, address);
    if (s.step() != SQLITE_DONE) {
        fail("write");
        return std::nullopt;
    }
    // This is the count of the latest change on the connection, so it must be read before another
    // write runs there. It is 0 or 1, since addresses are unique.
    return sqlite3_changes(db_.get()) > 0;
}

}  // namespace veltrx
