// The device database: names, labels, communities and time-outs by address, in an SQLite
// store in the home (devices.db, mode 0600).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/store/sqlite_store.h"

namespace veltrx {

struct Device {
    std::int64_t key = 0;  // the record key, given by the store
    NETADDRESS address{};
    std::string name;
    std::string label;
    std::string readCommunity;
    std::string writeCommunity;
    int timeoutSeconds = 0;
    bool representative = false;
};

// What an address that the store does not know gets: VELTRX.INI [Devices].
struct DeviceDefaults {
    std::string readCommunity = "public";
    std::string writeCommunity = "private";
    int timeoutSeconds = 5;
    static DeviceDefaults fromSettings();
};

class DeviceStore {
  public:
    // Opens (creating when absent) the store at path. On failure, error() says why and
    // the file is left as it was: a damaged or foreign file is never overwritten.
    explicit DeviceStore(const std::filesystem::path& path);
    // The store of the home.
    static std::filesystem::path homeStorePath();
    ~DeviceStore();
    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    // Adds a device, or updates the known one with that address (fields given as empty
    // or 0 keep their stored values). The record key, or nullopt on failure.
    struct Update {
        NETADDRESS address{};
        std::optional<std::string> name, label, readCommunity, writeCommunity;
        std::optional<int> timeoutSeconds;
        std::optional<bool> representative;
    };
    std::optional<std::int64_t> put(const Update& update);
    // True when a record was removed.
    std::optional<bool> remove(const NETADDRESS& address);

    // nullopt when not found or on a store failure (error() tells which).
    std::optional<Device> findByAddress(const NETADDRESS& address);
    std::optional<Device> findByName(const std::string& name);
    std::optional<Device> findByKey(std::int64_t key);
    // In address order; nullopt on a store failure.
    std::optional<std::vector<Device>> list();
    std::optional<std::vector<Device>> representatives();

  private:
    store::Database db_;
    std::string error_;
    // Records why.
    bool fail(const char* what);
    std::optional<std::vector<Device>> query(const char* sql,
                                             const std::function<void(store::Statement&)>& bind);
};

}  // namespace veltrx
