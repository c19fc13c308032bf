// One simulated device of the lab: its address, communities, the objects its agent
// answers for (in identifier order), and the faults it is told to show.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

class Device;

// The ports of the lab's services besides SNMP, shared by every device that serves them.
struct ServicePorts {
    std::uint16_t tftp = 0;       // 0: a free one
    std::uint16_t hostTftp = 69;  // the TFTP servers of the hosts that devices send files to
};

// A device with a life of its own (actions that take time, a TFTP service): its kind
// gives it a state that sees each request, each set and the lab's clock.
class DeviceState {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~DeviceState() = default;
    // Before a request is answered: bring the objects up to date.
    virtual void refresh(Device&) {}
    // A set that the agent has checked (known, writable, of the object's type): an error
    // refuses the whole request; applied() follows once every value is stored.
    virtual snmp::ErrorStatus check(Device&, const snmp::VarBind&) {
        return snmp::ErrorStatus::NoError;
    }
    virtual void applied(Device&, const std::vector<snmp::VarBind>&) {}
    // An object that takes a set at an instance that it does not hold (a host's address):
    // the entry that the set is checked against, nullopt for none.
    virtual std::optional<Entry> settable(Device&, const ObjectId&) { return std::nullopt; }
    // The response to the request just answered: true when the state keeps it, to send it
    // later through send (or never, while the device is silent).
    using Send = std::function<void(const snmp::Message&)>;
    virtual bool holdReply(Device&, const snmp::Message&, const Send&) { return false; }
    // A command of the lab's input that the lab itself does not know ("config DEVICE ..."):
    // its one-line answer, nullopt when the state does not know it either.
    virtual std::optional<std::string> command(Device&, const std::string& /*verb*/,
                                               const std::vector<std::string>&) {
        return std::nullopt;
    }
    // Services besides SNMP: opened on the lab's ports (an error text), then polled.
    virtual std::string start(Device&, ServicePorts&) { return {}; }
    virtual void descriptors(std::vector<int>&) const {}
    virtual void ready(int) {}
    virtual std::optional<Clock::time_point> due() const { return std::nullopt; }
    virtual void tick(Clock::time_point) {}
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
    std::unique_ptr<DeviceState> state;  // null: the objects are all there is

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

struct KindRegistration {
    explicit KindRegistration(DeviceKind kind) { registerDeviceKind(std::move(kind)); }
};

}  // namespace veltrx::lab
