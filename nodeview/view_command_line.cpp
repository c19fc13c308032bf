#include "nodeview/view_command_line.h"

#include <cstdlib>

#include "platform/core/diagnostics.h"
#include "platform/core/switches.h"
#include "services/devices/karbel.h"

namespace veltrx::nodeview {
namespace {

constexpr const char* kInvalid = "MV-001 : Invalid command line.";
constexpr const char* kNoRecord = "Cannot find the Karbel Record.";
constexpr const char* kNoDatabase = "Cannot open or lock the DevDB.";
constexpr const char* kCaption = "MIRVEL";

constexpr std::string_view kValueEnds = "- \t";  // a value ends at a hyphen, blank or tab

// The values of the switches as the line gives them (empty when absent).
struct ViewSwitches {
    std::string address, name, label, mac, read, write, timeout;
};

ViewSwitches splitViewSwitches(std::string_view line) {
    auto valueOf = [line](std::string_view key) {
        return std::string(switchValue(line, key, kValueEnds));
    };
    return {valueOf("-n"), valueOf("-h"), valueOf("-v"), valueOf("-m"),
            valueOf("-r"), valueOf("-w"), valueOf("-t")};
}

void refuse(const char* text) {
    messageBox(0, text, kCaption, MB_OK | MB_ICONSTOP);
}

}  // namespace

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
    if (std::optional<AccessDefaults> access = accessDefaults(d.address)) {
        if (s.read.empty()) d.readCommunity = access->readCommunity;
        if (s.write.empty()) d.writeCommunity = access->writeCommunity;
        if (d.timeout == 0) d.timeout = access->timeoutSeconds;
    }
    return d;
}

}  // namespace veltrx::nodeview
