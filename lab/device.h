// One simulated device of the lab: its address, communities, the objects its agent
// answers for (in identifier order), and the faults it is told to show.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ini.h"
#include "platform/snmp/message.h"
#include "services/mib/catalogue.h"

namespace veltrx::lab {

struct Faults {
    int drop = 0;     // replies not sent (-1: all)
    int delayMs = 0;  // every reply waits this long
    int repeat = 0;   // replies sent twice
    int garble = 0;   // replies sent with a broken encoding
};

struct Entry {
    snmp::Value value;
    bool writable = false;
    std::function<snmp::Value()> live;  // a value that runs (counters, sysUpTime)
};

class Device {
  public:
    std::string name;
    std::string kind;
    std::array<std::uint8_t, 4> address{};
    std::string readCommunity = "public";
    std::string writeCommunity = "private";
    Faults faults;
    std::uint64_t requests = 0;  // requests received with a good community
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // The objects, by identifier with instance.
    std::map<ObjectId, Entry> objects;

    void put(const ObjectId& oid, snmp::Value v, bool writable = false) {
        objects[oid] = Entry{std::move(v), writable, nullptr};
    }
    // A value of a catalogue object: name, instance, value text. False when the object
    // is unknown or the text is not a value of its type.
    bool putText(const mib::Catalogue& c, std::string_view name, const ObjectId& instance,
                 std::string_view text);
    std::uint32_t upTicks() const;
    std::string addressText() const;
};

// A kind of device: what a [Device] section of that kind builds. Each kind is a small
// module of its own under lab/kinds/ that registers itself.
struct DeviceKind {
    const char* name;
    const char* description;
    // Fills the device's objects from its section; an error text on failure.
    std::function<std::string(Device&, const IniFile&, const std::string& section,
                              const mib::Catalogue&)>
        build;
};
void registerDeviceKind(DeviceKind kind);
const DeviceKind* findDeviceKind(std::string_view name);
std::vector<const DeviceKind*> deviceKinds();

struct KindRegistration {
    explicit KindRegistration(DeviceKind kind) { registerDeviceKind(std::move(kind)); }
};

}  // namespace veltrx::lab
