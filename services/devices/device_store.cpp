#include "services/devices/device_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace veltrx {
namespace {

constexpr int kSchemaVersion = 1;
constexpr const char* kSchema =
    "CREATE TABLE devices ("
    " key INTEGER PRIMARY KEY,"
    " address BLOB NOT NULL UNIQUE,"  // the 11-byte record
    " name TEXT NOT NULL DEFAULT '',"
    " label TEXT NOT NULL DEFAULT '',"
    " read_community TEXT NOT NULL DEFAULT '',"
    " write_community TEXT NOT NULL DEFAULT '',"
    " timeout INTEGER NOT NULL DEFAULT 0,"
    " representative INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX devices_name ON devices(name);";
constexpr const char* kColumns =
    "key, address, name, label, read_community, write_community, timeout, representative";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

std::string columnText(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, i)) : "";
}

Device readRow(sqlite3_stmt* s) {
    Device d;
    d.key = sqlite3_column_int64(s, 0);
    if (sqlite3_column_bytes(s, 1) == sizeof(NETADDRESS))
        std::memcpy(&d.address, sqlite3_column_blob(s, 1), sizeof(NETADDRESS));
    d.name = columnText(s, 2);
    d.label = columnText(s, 3);
    d.readCommunity = columnText(s, 4);
    d.writeCommunity = columnText(s, 5);
    d.timeoutSeconds = sqlite3_column_int(s, 6);
    d.representative = sqlite3_column_int(s, 7) != 0;
    return d;
}

void bindAddress(sqlite3_stmt* s, int i, const NETADDRESS& a) {
    sqlite3_bind_blob(s, i, &a, sizeof a, SQLITE_TRANSIENT);
}

}  // namespace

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
    // The file is created private before SQLite opens it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ =
            strprintf("Cannot open the device database %s: %s", path.c_str(), std::strerror(errno));
        return;
    }
    ::close(fd);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail("open", true);
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
    int version = -1;
    {
        Statement s(db_, "PRAGMA user_version");
        if (!s || sqlite3_step(s.stmt) != SQLITE_ROW) {
            fail("read", true);
            return;
        }
        version = sqlite3_column_int(s.stmt, 0);
    }
    if (version > kSchemaVersion) {
        error_ =
            strprintf("The device database %s is of a newer version (%d)", path.c_str(), version);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        fail("open", true);
        return;
    }
    if (version == 0) {
        std::string sql = std::string("BEGIN IMMEDIATE;") + kSchema +
                          strprintf("PRAGMA user_version=%d; COMMIT;", kSchemaVersion);
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail("create", true);
            return;
        }
    }
    ::chmod(path.c_str(), 0600);
}

DeviceStore::~DeviceStore() {
    if (db_) sqlite3_close_v2(db_);
}

bool DeviceStore::fail(const char* what, bool closeStore) {
    const char* reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    error_ = strprintf("Cannot %s the device database: %s", what, reason);
    if (closeStore && db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    return false;
}

std::optional<std::vector<Device>> DeviceStore::query(
    const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
    if (!db_) return std::nullopt;
    Statement s(db_, sql);
    if (!s) {
        error_ = strprintf("Cannot read the device database: %s", sqlite3_errmsg(db_));
        return std::nullopt;
    }
    bind(s.stmt);
    std::vector<Device> out;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) out.push_back(readRow(s.stmt));
    if (rc != SQLITE_DONE) {
        error_ = strprintf("Cannot read the device database: %s", sqlite3_errmsg(db_));
        return std::nullopt;
    }
    return out;
}

std::optional<Device> DeviceStore::findByAddress(const NETADDRESS& address) {
    auto rows = query((std::string("SELECT ") + kColumns + " FROM devices WHERE address=?").c_str(),
                      [&](sqlite3_stmt* s) { bindAddress(s, 1, address); });
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

std::optional<Device> DeviceStore::findByName(const std::string& name) {
    auto rows = query(
        (std::string("SELECT ") + kColumns + " FROM devices WHERE name=? ORDER BY key").c_str(),
        [&](sqlite3_stmt* s) {
            sqlite3_bind_text(s, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
        });
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

std::optional<Device> DeviceStore::findByKey(std::int64_t key) {
    auto rows = query((std::string("SELECT ") + kColumns + " FROM devices WHERE key=?").c_str(),
                      [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, key); });
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

std::optional<std::vector<Device>> DeviceStore::list() {
    return query((std::string("SELECT ") + kColumns + " FROM devices ORDER BY address").c_str(),
                 [](sqlite3_stmt*) {});
}

std::optional<std::vector<Device>> DeviceStore::representatives() {
    return query(
        (std::string("SELECT ") + kColumns + " FROM devices WHERE representative<>0 ORDER BY key")
            .c_str(),
        [](sqlite3_stmt*) {});
}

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
    Statement s(db_, sql);
    if (!s) {
        fail("write");
        return std::nullopt;
    }
    bindAddress(s.stmt, 1, u.address);
    auto text = [&](int i, const std::optional<std::string>& v) {
        if (v) sqlite3_bind_text(s.stmt, i, v->data(), int(v->size()), SQLITE_TRANSIENT);
    };
    text(2, u.name);
    text(3, u.label);
    text(4, u.readCommunity);
    text(5, u.writeCommunity);
    if (u.timeoutSeconds) sqlite3_bind_int(s.stmt, 6, *u.timeoutSeconds);
    if (u.representative) sqlite3_bind_int(s.stmt, 7, *u.representative ? 1 : 0);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) {
        fail("write");
        return std::nullopt;
    }
    return sqlite3_column_int64(s.stmt, 0);
}

std::optional<bool> DeviceStore::remove(const NETADDRESS& address) {
    if (!db_) return std::nullopt;
    Statement s(db_, "DELETE FROM devices WHERE address=?");
    if (!s) {
        fail("write");
        return std::nullopt;
    }
    bindAddress(s.stmt, 1, address);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("write");
        return std::nullopt;
    }
    return sqlite3_changes(db_) > 0;
}

}  // namespace veltrx
