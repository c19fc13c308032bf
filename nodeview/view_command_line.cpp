#include "nodeview/view_command_line.h"

#include <cstdlib>

#include "platform/core/diagnostics.h"
#include "services/devices/karbel.h"

namespace veltrx::nodeview {
namespace {

constexpr const char* kInvalid = "MV-001 : Invalid command line.";
constexpr const char* kNoRecord = "Cannot find the Karbel Record.";
constexpr const char* kNoDatabase = "Cannot open or lock the DevDB.";
constexpr const char* kCaption = "MIRVEL";

// The value of a switch's first occurrence: from after it to the next '-' or blank.
std::string valueOf(std::string_view line, std::string_view key) {
    auto at = line.find(key);
    if (at == std::string_view::npos) return {};
    std::string_view rest = line.substr(at + key.size());
    return std::string(rest.substr(0, rest.find_first_of("- \t")));
}

void refuse(const char* text) {
    messageBox(0, text, kCaption, MB_OK | MB_ICONSTOP);
}

}  // namespace

ViewSwitches splitViewSwitches(std::string_view line) {
    return {valueOf(line, "-n"), valueOf(line, "-h"), valueOf(line, "-v"), valueOf(line, "-m"),
            valueOf(line, "-r"), valueOf(line, "-w"), valueOf(line, "-t")};
}

std::optional<ViewDevice> bParseViewCmdLine(std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return refuse(kInvalid), std::nullopt;
    ViewSwitches s = splitViewSwitches(line);
    ViewDevice d;
    if (!s.address.empty() && !bParseNetAddress(&d.address, s.address.c_str()))
        vClearNetAddress(&d.address);
    d.name = s.name;
    d.label = s.label;
    d.readCommunity = s.read;
    d.writeCommunity = s.write;
    if (!s.timeout.empty()) d.timeout = std::atoi(s.timeout.c_str());
    bool empty = bIsNetAddressNull(&d.address) != 0;
    if (empty && s.name.empty()) return refuse(kInvalid), std::nullopt;
    if (empty) {
        NETADDRESS found{};
        if (!bFindDeviceByName(s.name.c_str(), 2, &found)) return refuse(kNoRecord), std::nullopt;
        d.address = found;
    }
    if (s.name.empty()) {
        char name[kMaxDeviceName + 1] = {};
        d.name = bGetDeviceName(&d.address, name) ? name : formatAddress(d.address);
    }
    if (s.label.empty()) {
        long db = lOpenDeviceDb();
        if (!db || !bLockDeviceDb(db)) {
            if (db) vCloseDeviceDb(db);
            return refuse(kNoDatabase), std::nullopt;
        }
        char label[kMaxDeviceName + 1] = {};
        d.label = bGetDeviceLabel(db, label, &d.address, 2) ? label : formatAddress(d.address);
        bUnlockDeviceDb(db);
        vCloseDeviceDb(db);
    }
    char community[kMaxCommunity + 1] = {};
    if (s.read.empty() && bGetAccessParams(&d.address, 0, kReadAccess, community, nullptr))
        d.readCommunity = community;
    if (s.write.empty() && bGetAccessParams(&d.address, 0, kWriteAccess, community, nullptr))
        d.writeCommunity = community;
    if (d.timeout == 0) {
        std::int16_t t = 0;
        if (bGetAccessParams(&d.address, 0, kTimeoutOnly, nullptr, &t)) d.timeout = t;
    }
    return d;
}

}  // namespace veltrx::nodeview
