/*
 * Adds, lists and removes device records in the home's device store. runDeviceCommand takes off
 * the first word and passes the rest to add, list or remove, which check their arguments before
 * openStore, so a usage error (exit code 2) leaves the store unopened. Failures of the store, and
 * removing an unknown device, give 1. After a successful change, add and remove send a change
 * notice with the record's key.
 */
#include "tools/veltrx/device_command.h"

#include <cstdio>
#include <optional>

#include "platform/core/home.h"
#include "platform/core/text.h"
#include "services/devices/change_notice.h"
#include "services/devices/device_store.h"
#include "services/devices/karbel.h"

namespace veltrx::cli {
namespace {

int usageError(const std::string& message) {
    std::fprintf(stderr, "veltrx device: %s\n", message.c_str());
    return 2;
}

// The limit of five characters keeps value at 99999 or less, so the sum cannot overflow before the
// range is checked. "00060" is taken as 60, while "000060", "+5" and "5s" are refused.
std::optional<int> parseSeconds(const std::string& text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 3600) return std::nullopt;
    return value;
}

// Opens the home's store or says why not.
std::optional<int> openStore(std::optional<DeviceStore>& store) {
    // An empty return means that store is filled and usable; a value is the exit code, and its
    // error has already been printed.
    if (auto error = prepareHome()) {
        std::fprintf(stderr, "veltrx: %s\n", error->c_str());
        return 1;
    }
    store.emplace(DeviceStore::homeStorePath());
    if (!store->ok()) {
        std::fprintf(stderr, "veltrx: %s\n", store->error().c_str());
        return 1;
    }
    return std::nullopt;
}

int add(const std::vector<std::string>& args) {
    if (args.empty()) return usageError("add needs an address");
    // The text fields and the timeout are optionals, so an option that was left out differs from
    // one given with an empty value.
    DeviceStore::Update u;
    if (!parseAddress(args[0], u.address))
        return usageError("not an address: " + args[0] + " (a.b.c.d or NNNNNNNN:HHHHHHHHHHHH)");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        // The one option without a value, so it must be handled before the check that a value
        // follows.
        if (option == "--representative") {
            u.representative = true;
            continue;
        }
        if (i + 1 >= args.size()) return usageError(option + " needs a value");
        // The next argument is taken as the value whatever it looks like: "--name --label" sets
        // the name to "--label".
        const std::string& value = args[++i];
        // Sets the field only if the value fits; the limit counts bytes, so a UTF-8 name may reach
        // it with fewer letters.
        auto text = [&](std::optional<std::string>& field, std::size_t limit) {
            if (value.size() > limit) return false;
            field = value;
            return true;
        };
        // An empty name or label is accepted here, whereas an empty community is refused below.
        if (option == "--name" || option == "--label") {
            if (!text(option == "--name" ? u.name : u.label, kMaxDeviceName))
                return usageError(
                    strprintf("%s is longer than %d characters", option.c_str(), kMaxDeviceName));
        } else if (option == "--read" || option == "--write") {
            if (value.empty() ||
                !text(option == "--read" ? u.readCommunity : u.writeCommunity, kMaxCommunity))
                return usageError(strprintf("%s takes a community of 1 to %d characters",
                                            option.c_str(), kMaxCommunity));
        } else if (option == "--timeout") {
            u.timeoutSeconds = parseSeconds(value);
            if (!u.timeoutSeconds) return usageError("--timeout takes seconds from 1 to 3600");
        } else {
            return usageError("unknown option " + option);
        }
    }
    std::optional<DeviceStore> store;
    if (auto failed = openStore(store)) return *failed;
    auto key = store->put(u);
    if (!key) {
        std::fprintf(stderr, "veltrx: %s\n", store->error().c_str());
        return 1;
    }
    // Sent only after put has succeeded, with the key that put returned.
    notifyDeviceChange(kDeviceRecordChanged, *key);
    return 0;
}

int list(const std::vector<std::string>& args) {
    if (!args.empty()) return usageError("list takes no arguments");
    std::optional<DeviceStore> store;
    if (auto failed = openStore(store)) return *failed;
    auto devices = store->list();
    if (!devices) {
        std::fprintf(stderr, "veltrx: %s\n", store->error().c_str());
        return 1;
    }
    // The widths are minimums: a longer name pushes the rest of its row to the right and is not
    // cut.
    std::printf("%-22s %-24s %-24s %7s %s\n", "ADDRESS", "NAME", "LABEL", "TIMEOUT", "REP");
    for (const Device& d : *devices) {
        std::string timeout = d.timeoutSeconds > 0 ? strprintf("%ds", d.timeoutSeconds) : "-";
        std::printf("%-22s %-24s %-24s %7s %s\n", formatAddress(d.address).c_str(),
                    printable(d.name).c_str(), printable(d.label).c_str(), timeout.c_str(),
                    d.representative ? "yes" : "");
    }
    return 0;
}

int remove(const std::vector<std::string>& args) {
    if (args.size() != 1) return usageError("remove takes one address");
    NETADDRESS a{};
    if (!parseAddress(args[0], a)) return usageError("not an address: " + args[0]);
    std::optional<DeviceStore> store;
    if (auto failed = openStore(store)) return *failed;
    // Looked up before the removal, because the notice needs the record's key and the record is
    // gone afterwards.
    auto device = store->findByAddress(a);
    auto removed = store->remove(a);
    // Two levels of answer: an empty optional is a store error, while false inside it means that
    // no such device was there.
    if (!removed) {
        std::fprintf(stderr, "veltrx: %s\n", store->error().c_str());
        return 1;
    }
    if (!*removed) {
        std::fprintf(stderr, "veltrx: no device %s\n", args[0].c_str());
        return 1;
    }
    // If the lookup found nothing although the removal succeeded, the notice carries key 0.
    notifyDeviceChange(kDeviceRecordChanged, device ? device->key : 0);
    return 0;
}

}  // namespace

int runDeviceCommand(const std::vector<std::string>& args) {
    if (args.empty()) return usageError("add, list or remove?");
    // args is known not to be empty here, so begin() + 1 is a valid start; for a lone "list" rest
    // is empty.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "add") return add(rest);
    if (args[0] == "list") return list(rest);
    if (args[0] == "remove") return remove(rest);
    return usageError("unknown command " + args[0]);
}

}  // namespace veltrx::cli
