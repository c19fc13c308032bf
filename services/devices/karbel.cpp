#include "services/devices/karbel.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/diagnostics.h"
#include "services/devices/device_store.h"

namespace veltrx {
namespace {

void copyText(const std::string& text, char* out, std::size_t limit) {
    std::size_t n = text.size() < limit ? text.size() : limit;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::map<long, std::unique_ptr<DeviceStore>>& openStores() {
    static std::map<long, std::unique_ptr<DeviceStore>> stores;
    return stores;
}

DeviceStore* storeOf(long db) {
    auto it = openStores().find(db);
    return it == openStores().end() ? nullptr : it->second.get();
}

// The home's device store, opened once and kept: a process that looks up a device for
// each of thousands of nodes would otherwise open SQLite thousands of times. It is opened
// again when the home changes or its file is replaced; a store that did not open is not
// kept, nor one whose lookup failed. Writes by other processes are seen, since each
// lookup reads afresh. f gets the store (null when it cannot be opened, after the reason
// went to the debug output) and runs under a lock.
template <typename F>
auto withHomeStore(F f) {
    static std::mutex lock;
    static std::unique_ptr<DeviceStore> store;
    static std::filesystem::path storePath;
    static struct stat identity {};
    std::lock_guard<std::mutex> held(lock);
    std::filesystem::path path = DeviceStore::homeStorePath();
    struct stat now {};
    bool same = store && path == storePath && ::stat(path.c_str(), &now) == 0 &&
                now.st_dev == identity.st_dev && now.st_ino == identity.st_ino;
    if (!same) {
        store = std::make_unique<DeviceStore>(path);
        if (!store->ok()) {
            debugOutput(store->error() + "\n");
            store.reset();
        } else if (::stat(path.c_str(), &identity) == 0) {
            storePath = path;
        } else {
            store.reset();
        }
    }
    auto result = f(store.get());
    if (store && !store->error().empty()) {
        debugOutput(store->error() + "\n");
        store.reset();
    }
    return result;
}

}  // namespace
}  // namespace veltrx

using namespace veltrx;

std::optional<AccessDefaults> veltrx::accessDefaults(const NETADDRESS& address) {
    std::optional<Device> device;
    bool ok = withHomeStore([&](DeviceStore* store) {
        if (!store) return false;
        device = store->findByAddress(address);
        return device || store->error().empty();
    });
    if (!ok) return std::nullopt;
    DeviceDefaults defaults = DeviceDefaults::fromSettings();
    std::string read = defaults.readCommunity, write = defaults.writeCommunity;
    int timeout = defaults.timeoutSeconds;
    if (device) {
        if (!device->readCommunity.empty()) read = device->readCommunity;
        if (!device->writeCommunity.empty()) write = device->writeCommunity;
        if (device->timeoutSeconds > 0) timeout = device->timeoutSeconds;
    }
    return AccessDefaults{read.substr(0, kMaxCommunity), write.substr(0, kMaxCommunity),
                          static_cast<std::int16_t>(timeout)};
}

int bGetAccessParams(const NETADDRESS* address, int /*reserved*/, int kind, char* community,
                     std::int16_t* timeoutSeconds) {
    if (!address) return 0;
    std::optional<AccessDefaults> access = accessDefaults(*address);
    if (!access) return 0;
    if (community && kind == kReadAccess) copyText(access->readCommunity, community, kMaxCommunity);
    if (community && kind == kWriteAccess)
        copyText(access->writeCommunity, community, kMaxCommunity);
    if (timeoutSeconds) *timeoutSeconds = access->timeoutSeconds;
    return 1;
}

int bGetDeviceName(const NETADDRESS* address, char* name) {
    if (!address || !name) return 0;
    name[0] = '\0';
    auto d = withHomeStore(
        [&](DeviceStore* store) { return store ? store->findByAddress(*address) : std::nullopt; });
    if (!d || d->name.empty()) return 0;
    copyText(d->name, name, kMaxDeviceName);
    return 1;
}

long lOpenDeviceDb() {
    static long next = 0;
    auto store = std::make_unique<DeviceStore>(DeviceStore::homeStorePath());
    if (!store->ok()) {
        debugOutput(store->error() + "\n");
        return 0;
    }
    long id = ++next;
    openStores()[id] = std::move(store);
    return id;
}

int bLockDeviceDb(long db) {
    return storeOf(db) ? 1 : 0;
}

int bUnlockDeviceDb(long db) {
    return storeOf(db) ? 1 : 0;
}

void vCloseDeviceDb(long db) {
    openStores().erase(db);
}

int bGetDeviceLabel(long db, char* label, const NETADDRESS* address, int /*kind*/) {
    DeviceStore* store = storeOf(db);
    if (!store || !label || !address) return 0;
    label[0] = '\0';
    auto d = store->findByAddress(*address);
    if (!d || d->label.empty()) return 0;
    copyText(d->label, label, kMaxDeviceName);
    return 1;
}

int bFindDeviceByName(const char* name, int /*kind*/, NETADDRESS* record) {
    if (!name || !record) return 0;
    auto d = withHomeStore(
        [&](DeviceStore* store) { return store ? store->findByName(name) : std::nullopt; });
    if (!d) return 0;
    *record = d->address;
    return 1;
}
