// The Token Ring hub: MIB-II's system group, node security (mode and action), the table
// of allowed nodes and the table of stations seen on its rings. Both tables are indexed
// by ring, slot, port and station address. Keys of its section:
//   Version=2.1            software version (sysDescr), which chooses the agent profile
//   Rings=2 Slots=4 Ports=12   the hub's shape
//   Stations=2000          allowed nodes, spread over rings, slots and ports in turn
//   Absent=10              every Absent-th allowed node is not on the ring (0: none)
//   Intruders=5            stations on the ring that are not allowed
//   AuthStatus=on AuthAction=warnOnly
#include <string>

#include "lab/device.h"
#include "platform/core/text.h"

namespace veltrx::lab {
namespace {

constexpr long kMostStations = 20000;
constexpr long kMostShape = 255;
// What the stations are: the lab's own devices.
constexpr const char* kProduct = "1.3.6.1.4.1.32473.2.1";

struct Shape {
    long rings, slots, ports;
};

struct Station {
    std::uint32_t ring, slot, port;
    std::array<std::uint8_t, 6> mac;
};

// Station n of the hub: the next port of the next slot of the next ring, in turn.
Station station(const Device& d, const Shape& s, long n, std::uint8_t family) {
    Station st{};
    st.ring = static_cast<std::uint32_t>(n % s.rings + 1);
    st.slot = static_cast<std::uint32_t>(n / s.rings % s.slots + 1);
    st.port = static_cast<std::uint32_t>(n / (s.rings * s.slots) % s.ports + 1);
    st.mac = {0x00,
              family,
              0x0c,
              d.address[3],
              static_cast<std::uint8_t>(n >> 8 & 0xFF),
              static_cast<std::uint8_t>(n & 0xFF)};
    return st;
}

ObjectId instanceOf(const Station& st) {
    ObjectId id{st.ring, st.slot, st.port};
    id.insert(id.end(), st.mac.begin(), st.mac.end());
    return id;
}

std::string buildTokenRingHub(Device& d, const IniFile& ini, const std::string& section,
                              const mib::Catalogue& c) {
    std::string version = ini.getString(section, "Version", "2.1");
    auto need = [&](std::string_view name, const ObjectId& instance, std::string_view text) {
        return d.putText(c, name, instance, text);
    };
    if (!need("sysDescr", {}, "Trellanor Token Ring hub " + version) ||
        !need("sysObjectID", {}, "1.3.6.1.4.1.32473.7.1.1") || !need("sysUpTime", {}, "0") ||
        !need("sysContact", {}, "") || !need("sysName", {}, d.name) ||
        !need("sysLocation", {}, ini.getString(section, "sysLocation", "lab")))
        return "the catalogue lacks the system group";
    if (!need("q7TrNmmAuthStatus", {}, ini.getString(section, "AuthStatus", "on")) ||
        !need("q7TrNmmAuthAction", {}, ini.getString(section, "AuthAction", "warnOnly")))
        return "AuthStatus or AuthAction is not a value of node security";
    Shape s{ini.getInt(section, "Rings", 1), ini.getInt(section, "Slots", 4),
            ini.getInt(section, "Ports", 12)};
    if (s.rings < 1 || s.slots < 1 || s.ports < 1 || s.rings > kMostShape || s.slots > kMostShape ||
        s.ports > kMostShape)
        return "Rings, Slots and Ports must be 1 to 255";
    long stations = ini.getInt(section, "Stations", 24);
    long absent = ini.getInt(section, "Absent", 10);
    long intruders = ini.getInt(section, "Intruders", 2);
    if (stations < 0 || stations > kMostStations || intruders < 0 || intruders > kMostStations ||
        absent < 0)
        return "Stations and Intruders must be 0 to 20000, Absent not negative";
    const mib::MibObject* netAddr = c.find("q7TrStationNetAddr");
    if (!netAddr) return "the catalogue lacks the station table";
    auto onRing = [&](const Station& st, long n) {
        ObjectId at = instanceOf(st);
        std::string mac = strprintf("%02x:%02x:%02x:%02x:%02x:%02x", st.mac[0], st.mac[1],
                                    st.mac[2], st.mac[3], st.mac[4], st.mac[5]);
        // Stations of one port take turns: IP, then IPX.
        bool ipx = n / (s.rings * s.slots * s.ports) % 2 == 1;
        if (!need("q7TrStationMacAddr", at, mac) ||
            !need("q7TrStationAddrType", at, ipx ? "ipx" : "ip") ||
            !need("q7TrStationName", at, strprintf("station-%ld", n + 1)) ||
            !need("q7TrStationProduct", at, kProduct))
            return false;
        // IPX: network 1 and the station's address as node; IP: 10.ring.slot.port.
        std::vector<std::uint8_t> address(10, 0);
        if (ipx) {
            address[3] = 1;
            std::copy(st.mac.begin(), st.mac.end(), address.begin() + 4);
        } else {
            address = {10,
                       static_cast<std::uint8_t>(st.ring),
                       static_cast<std::uint8_t>(st.slot),
                       static_cast<std::uint8_t>(st.port),
                       0,
                       0,
                       0,
                       0,
                       0,
                       0};
        }
        ObjectId oid = netAddr->oid;
        oid.insert(oid.end(), at.begin(), at.end());
        d.put(oid, snmp::Value::octets(std::move(address)));
        return true;
    };
    for (long n = 0; n < stations; ++n) {
        Station st = station(d, s, n, 0x00);
        ObjectId at = instanceOf(st);
        std::string mac = strprintf("%02x%02x%02x%02x%02x%02x", st.mac[0], st.mac[1], st.mac[2],
                                    st.mac[3], st.mac[4], st.mac[5]);
        if (!need("q7TrNmmAllowMacAddr", at, mac) ||
            !need("q7TrNmmAllowSlot", at, std::to_string(st.slot)) ||
            !need("q7TrNmmAllowPort", at, std::to_string(st.port)) ||
            !need("q7TrNmmAllowState", at, n % 4 == 3 ? "learned" : "permanent"))
            return "the catalogue lacks the allowed-node table";
        if ((absent == 0 || n % absent != absent - 1) && !onRing(st, n))
            return "the catalogue lacks the station table";
    }
    for (long n = 0; n < intruders; ++n)
        if (!onRing(station(d, s, n, 0x02), stations + n))
            return "the catalogue lacks the station table";
    return {};
}

const KindRegistration kTokenRingHub{
    {"token-ring-hub", "Token Ring hub with node security and its stations", buildTokenRingHub}};

}  // namespace
}  // namespace veltrx::lab
