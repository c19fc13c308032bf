// The nodes of a segment from what its device answered: the stations of its repeater
// ports, else of its forwarding table, else (a ring) of its ring in ring order, else its
// ARP neighbours; addresses from its ARP table, names and record keys from the device
// database. Known devices among the nodes become hubs, with the stations they see.
#include <algorithm>
#include <optional>
#include <set>

#include "services/devices/device_store.h"
#include "services/mib/catalogue.h"
#include "services/nodes/discovery.h"
#include "services/nodes/hesperal.h"
#include "services/statistics/agent_descriptions.h"

namespace veltrx::nodes {
namespace {

constexpr int kTokenRingType = 9;
constexpr int kLoopbackType = 24;
constexpr std::uint32_t kFourMegabit = 4000000;
constexpr std::uint8_t kSpeedCode4 = 3;
constexpr std::uint8_t kSpeedCode16 = 4;

bool nullMac(const Mac& m) {
    return std::all_of(m.begin(), m.end(), [](std::uint8_t b) { return b == 0; });
}

Mac ownMac(const DeviceReading& d) {
    if (!nullMac(d.bridgeMac)) return d.bridgeMac;
    for (const auto& i : d.interfaces)
        if (i.type != kLoopbackType && !nullMac(i.mac)) return i.mac;
    return {};
}

enum class Shape { Repeater, Bridge, Ring, Host };

Shape shapeOf(const DeviceReading& d) {
    bool ringInterface = std::any_of(d.interfaces.begin(), d.interfaces.end(),
                                     [](const auto& i) { return i.type == kTokenRingType; });
    if (!d.ring.empty() && ringInterface) return Shape::Ring;
    if (!d.repeater.empty()) return Shape::Repeater;
    if (!d.forwarding.empty()) return Shape::Bridge;
    return Shape::Host;
}

const char* boxSymbol(Shape s) {
    switch (s) {
        case Shape::Repeater:
            return "ETHERHUB";
        case Shape::Bridge:
            return "SWITCH";
        case Shape::Ring:
            return "TRHUB";
        case Shape::Host:
            break;
    }
    return "HOST";
}

// The description of the device's agent for the hub classes: its catalogue family and
// version; 0 when the catalogue does not know it.
std::uint32_t describe(const DeviceReading& d) {
    const mib::Catalogue& c = mib::Catalogue::home();
    const mib::AgentProfile* p = c.identify(d.sysObjectId, d.sysDescr);
    const mib::DeviceFamily* f = p ? c.family(p->family) : nullptr;
    if (!f) return 0;
    return stats::recordAgentDescription({f->name, p->version});
}

class Names {
  public:
    Names() : store_(DeviceStore::homeStorePath()) {}
    // The device's name and record key when the database knows the address.
    std::optional<Device> find(const NETADDRESS& a) {
        if (!store_.ok() || bIsNetAddressNull(&a)) return std::nullopt;
        return store_.findByAddress(a);
    }

  private:
    DeviceStore store_;
};

NodeInfo boxOf(const NETADDRESS& address, const DeviceReading& d, Names& names,
               std::uint32_t interfaceIndex) {
    NodeInfo n;
    Shape shape = shapeOf(d);
    n.mac = ownMac(d);
    n.kind = kKindAgent;
    n.box = shape != Shape::Host;
    n.symbol = boxSymbol(shape);
    n.address = address;
    n.source = CounterSource::Interface;
    n.interfaceIndex = interfaceIndex;
    n.queryKey = describe(d);
    n.name = d.sysName;
    if (auto known = names.find(address)) {
        n.recordKey = static_cast<std::uint32_t>(known->key);
        if (!known->name.empty()) n.name = known->name;
    }
    if (shape == Shape::Repeater) n.slotWord = "Group", n.portWord = "Port";
    if (shape == Shape::Bridge) n.slotWord = "Unit", n.portWord = "Port";
    return n;
}

// The stations a device sees on its ports (not on a ring), hanging on hubMac.
std::vector<NodeInfo> portStations(const DeviceReading& d, const Mac& hubMac) {
    std::vector<NodeInfo> out;
    for (const auto& s : d.repeater) {
        NodeInfo n;
        n.mac = s.mac;
        n.hubMac = hubMac;
        // A slot or port above 255 is 0 (unknown) in the record's byte, as an interface is.
        n.slot = interfaceByteOf(s.group);
        n.port = interfaceByteOf(s.port);
        n.source = CounterSource::RepeaterPort;
        n.activity = s.operational ? kActive : kInactive;
        out.push_back(n);
    }
    if (!out.empty()) return out;
    for (const auto& l : d.forwarding) {
        NodeInfo n;
        n.mac = l.mac;
        n.hubMac = hubMac;
        n.slot = 1;
        n.port = interfaceByteOf(l.port);
        // A port that names no interface leaves the station without counters: the port
        // number is no interface index.
        auto ifIndex = d.basePorts.find(l.port);
        n.interfaceIndex = ifIndex != d.basePorts.end() ? ifIndex->second : 0;
        n.source = CounterSource::BridgePort;
        out.push_back(n);
    }
    return out;
}

// The ring from the device onward: each station follows the one that is its upstream
// neighbour; stations outside the chain come last.
std::vector<NodeInfo> ringStations(const DeviceReading& d, const Mac& own) {
    std::map<Mac, const DeviceReading::RingStation*> byNaun;
    for (const auto& s : d.ring) byNaun.emplace(s.naun, &s);
    std::vector<const DeviceReading::RingStation*> order;
    std::set<Mac> placed{own};
    Mac at = own;
    for (auto it = byNaun.find(at); it != byNaun.end() && !placed.count(it->second->mac);
         it = byNaun.find(at)) {
        order.push_back(it->second);
        placed.insert(it->second->mac);
        at = it->second->mac;
    }
    for (const auto& s : d.ring)
        if (!placed.count(s.mac)) order.push_back(&s), placed.insert(s.mac);
    std::vector<NodeInfo> out;
    for (const auto* s : order) {
        NodeInfo n;
        n.mac = s->mac;
        n.hubMac = own;
        n.interfaceIndex = s->ifIndex;
        n.source = CounterSource::RingStation;
        n.activity = s->active ? kActive : kInactive;
        n.symbol = "TRSTATION";
        out.push_back(n);
    }
    return out;
}

}  // namespace

Topology makeTopology(const NETADDRESS& address, const DeviceReading& d,
                      const std::map<Mac, DeviceReading>& hubs) {
    Topology t;
    Names names;
    Shape shape = shapeOf(d);
    Mac own = ownMac(d);
    t.type = shape == Shape::Ring ? SegmentType::TokenRing : SegmentType::Ethernet;
    std::uint32_t interfaceIndex = 1;
    for (const auto& i : d.interfaces)
        if (i.type != kLoopbackType && (shape != Shape::Ring || i.type == kTokenRingType)) {
            interfaceIndex = i.index;
            if (shape == Shape::Ring)
                t.speedCode = i.speed == kFourMegabit ? kSpeedCode4 : kSpeedCode16;
            break;
        }
    if (shape == Shape::Ring) interfaceIndex = d.ring.front().ifIndex;
    t.interfaceIndex = interfaceIndex;
    t.ringNumber = static_cast<std::uint16_t>(shape == Shape::Ring ? interfaceIndex : 0);
    if (d.rmon) vRecordRmonAgent(address, t.slotByte, t.interfaceIndex);

    t.nodes.push_back(boxOf(address, d, names, t.interfaceIndex));
    // A box hangs on itself, at its first slot: its commands and statistics go to its own
    // agent.
    auto ownBox = [](NodeInfo& box) {
        if (!box.box) return;
        box.hubMac = box.mac;
        box.slot = 1;
        box.port = 0;
    };
    ownBox(t.nodes.front());
    std::vector<NodeInfo> stations;
    switch (shape) {
        case Shape::Ring:
            stations = ringStations(d, own);
            break;
        case Shape::Repeater:
        case Shape::Bridge:
            stations = portStations(d, own);
            break;
        case Shape::Host:
            for (const auto& [mac, ip] : d.arp) {
                if (mac == own) continue;
                NodeInfo n;
                n.mac = mac;
                stations.push_back(n);
            }
            break;
    }
    // A known device on a port is a hub of its own: what it sees on its ports hangs on it.
    for (NodeInfo& n : stations) {
        auto hub = hubs.find(n.mac);
        if (hub == hubs.end() || !hub->second.answered) continue;
        auto arp = d.arp.find(n.mac);
        NodeInfo box =
            boxOf(arp != d.arp.end() ? arp->second : NETADDRESS{}, hub->second, names, 1);
        ownBox(box);
        n = box;
    }
    for (const auto& [hubMac, reading] : hubs) {
        if (!reading.answered) continue;
        for (NodeInfo& s : portStations(reading, hubMac)) {
            auto same = std::find_if(stations.begin(), stations.end(),
                                     [&](const NodeInfo& x) { return x.mac == s.mac; });
            if (same != stations.end() && same->kind == kKindAgent) continue;
            if (same != stations.end())
                *same = s;
            else
                stations.push_back(s);
        }
    }
    for (NodeInfo& n : stations) {
        if (n.symbol.empty()) n.symbol = n.kind == kKindAgent ? "HOST" : "WORKSTATION";
        if (bIsNetAddressNull(&n.address)) {
            std::optional<NETADDRESS> ip;
            if (auto a = d.arp.find(n.mac); a != d.arp.end()) ip = a->second;
            for (const auto& [hubMac, reading] : hubs)
                if (auto a = reading.arp.find(n.mac); !ip && a != reading.arp.end()) ip = a->second;
            if (ip) n.address = *ip;
        }
        if (n.kind != kKindAgent)
            if (auto known = names.find(n.address)) {
                n.recordKey = static_cast<std::uint32_t>(known->key);
                n.name = known->name;
            }
        t.nodes.push_back(std::move(n));
    }
    return t;
}

}  // namespace veltrx::nodes
