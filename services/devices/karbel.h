// The device database calls by their established names. Each opens the home's store for
// the call; an address the store does not know gets the communities and time-out of
// VELTRX.INI [Devices].
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/netaddress.h"

namespace veltrx {
constexpr int kMaxCommunity = 32;   // a community buffer holds kMaxCommunity + 1 bytes
constexpr int kMaxDeviceName = 63;  // a name or label buffer holds kMaxDeviceName + 1 bytes

enum AccessKind : int { kReadAccess = 1, kWriteAccess = 2, kTimeoutOnly = 3 };

// What bGetAccessParams gives, every kind at once: what a device launch command line
// leaves out is taken from here.
struct AccessDefaults {
    std::string readCommunity, writeCommunity;  // at most kMaxCommunity characters
    std::int16_t timeoutSeconds = 0;
};
// nullopt when the store failed.
std::optional<AccessDefaults> accessDefaults(const NETADDRESS& address);

// Kinds of a change notice (wParam of WM_QVRX_DB_CHANGE; lParam is the record key).
constexpr std::uint16_t kDeviceRecordChanged = 2;
}  // namespace veltrx

// Fills the community of that kind (read 1, write 2; none for 3) and the time-out in
// seconds; either out pointer may be null. Nonzero when filled, 0 when the store failed.
int bGetAccessParams(const NETADDRESS* address, int reserved, int kind, char* community,
                     std::int16_t* timeoutSeconds);
// The device's name; nonzero when the store knows the address and the name is not empty.
int bGetDeviceName(const NETADDRESS* address, char* name);

// A handle on the store for a series of calls; 0 on failure.
long lOpenDeviceDb();
int bLockDeviceDb(long db);
int bUnlockDeviceDb(long db);
void vCloseDeviceDb(long db);
// The device's label; nonzero when found and not empty. kind 2 asks by address.
int bGetDeviceLabel(long db, char* label, const NETADDRESS* address, int kind);
// Finds a device by name; record receives its 11-byte address. kind 2 asks by name.
int bFindDeviceByName(const char* name, int kind, NETADDRESS* record);
