// What one device tells of its segment: its own identity and interfaces, the stations of
// its repeater ports, its forwarding table or its ring, and its ARP table; and the nodes
// of the segment made of that. A known device among the nodes is read too, and its
// stations hang on it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "services/nodes/topo_records.h"

namespace veltrx::nodes {

using Mac = std::array<std::uint8_t, 6>;

struct NodeInfo {
    Mac mac{};
    Mac hubMac{};  // zero: on no hub
    std::uint8_t slot = 0, port = 0;
    std::uint32_t interfaceIndex = 0;  // of its counters; 0 none
    CounterSource source = CounterSource::None;
    std::uint8_t kind = kKindStation;
    std::uint8_t activity = kActive;
    bool box = false;
    std::string name;
    std::string symbol;
    NETADDRESS address{};
    std::uint32_t recordKey = 0;
    std::uint32_t queryKey = 0;      // the agent's description, for the hub classes
    std::string slotWord, portWord;  // how a box names its slots and ports
};

struct Topology {
    SegmentType type = SegmentType::Ethernet;
    std::uint16_t ringNumber = 0;
    std::uint8_t speedCode = 4;
    std::uint32_t interfaceIndex = 1;
    std::uint8_t slotByte = 0;
    std::vector<NodeInfo> nodes;  // the device first; on a ring in ring order
};

// What a device answered (every table may be empty).
struct DeviceReading {
    bool answered = false;
    std::string sysName, sysDescr;
    std::vector<std::uint32_t> sysObjectId;
    struct Interface {
        std::uint32_t index;
        int type;
        std::uint32_t speed;
        Mac mac;
    };
    std::vector<Interface> interfaces;
    std::map<Mac, NETADDRESS> arp;
    struct PortStation {
        std::uint32_t group, port;
        Mac mac;
        bool operational;
    };
    std::vector<PortStation> repeater;
    struct Learned {
        Mac mac;
        std::uint32_t port;
    };
    std::vector<Learned> forwarding;
    std::map<std::uint32_t, std::uint32_t> basePorts;  // bridge port -> interface
    Mac bridgeMac{};
    struct RingStation {
        std::uint32_t ifIndex;
        Mac mac, naun;
        bool active;
    };
    std::vector<RingStation> ring;
    bool rmon = false;
};

// Reads one device through the agent server; done is called once with the reading.
class DeviceReader {
  public:
    using Done = std::function<void(const DeviceReading&)>;
    DeviceReader(HWND owner, const NETADDRESS& device, const std::string& community,
                 int timeoutSeconds, Done done);
    ~DeviceReader();
    DeviceReader(const DeviceReader&) = delete;
    DeviceReader& operator=(const DeviceReader&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The nodes of a segment from the reading of its device (at address), and the readings
// of known devices among them (by their MAC).
Topology makeTopology(const NETADDRESS& address, const DeviceReading& device,
                      const std::map<Mac, DeviceReading>& hubs);
// The nodes whose address the device database knows (other than the device itself):
// hubs of their own, to be read.
std::vector<std::pair<Mac, NETADDRESS>> knownDevices(const NETADDRESS& address,
                                                     const DeviceReading& device);

}  // namespace veltrx::nodes
