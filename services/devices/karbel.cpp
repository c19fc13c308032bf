#include "services/devices/karbel.h"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <memory>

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

}  // namespace
}  // namespace veltrx

using namespace veltrx;

int bGetAccessParams(const NETADDRESS* address, int /*reserved*/, int kind, char* community,
                     std::int16_t* timeoutSeconds) {
    if (!address) return 0;
    DeviceStore store(DeviceStore::homeStorePath());
    if (!store.ok()) {
        debugOutput(store.error() + "\n");
        return 0;
    }
    DeviceDefaults defaults = DeviceDefaults::fromSettings();
    std::string read = defaults.readCommunity, write = defaults.writeCommunity;
    int timeout = defaults.timeoutSeconds;
    if (auto d = store.findByAddress(*address)) {
        if (!d->readCommunity.empty()) read = d->readCommunity;
        if (!d->writeCommunity.empty()) write = d->writeCommunity;
        if (d->timeoutSeconds > 0) timeout = d->timeoutSeconds;
    } else if (!store.error().empty()) {
        return 0;
    }
    if (community && kind == kReadAccess) copyText(read, community, kMaxCommunity);
    if (community && kind == kWriteAccess) copyText(write, community, kMaxCommunity);
    if (timeoutSeconds) *timeoutSeconds = static_cast<std::int16_t>(timeout);
    return 1;
}

int bGetDeviceName(const NETADDRESS* address, char* name) {
    if (!address || !name) return 0;
    name[0] = '\0';
    DeviceStore store(DeviceStore::homeStorePath());
    auto d = store.ok() ? store.findByAddress(*address) : std::nullopt;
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
    DeviceStore store(DeviceStore::homeStorePath());
    auto d = store.ok() ? store.findByName(name) : std::nullopt;
    if (!d) return 0;
    *record = d->address;
    return 1;
}
