// The devices of a segment as the node view sees them, each with running counters:
//   ethernet-hub     a repeater: stations on its ports (the repeater MIB's address
//                    tracking and port counters), the ARP table of its stations, RMON's
//                    Ethernet statistics and host table.
//                    Groups=2 Ports=8 Stations=12 Inactive=5 (every 5th port is down)
//   ethernet-switch  a bridge: its forwarding table learns its own stations and, on an
//                    uplink port, a hub with all of that hub's stations.
//                    Ports=8 Stations=4 Uplinks=hub-a:7, hub-b:8
//   token-ring       a ring: its stations (RMON's ring station table) in ring order, each
//                    with its upstream neighbour, the ring's own statistics, its speed.
//                    Stations=10 Speed=16
// Each takes Silent=ANSWERING,SILENT (seconds): it answers, then falls silent, in turn.
// Station addresses follow from the device's address, so that a switch knows the
// stations of the hubs on its uplinks from their sections alone.
#include <string>
#include <vector>

#include "lab/device.h"
#include "platform/core/netaddress.h"
#include "platform/core/text.h"

namespace veltrx::lab {
namespace {

using Mac = std::array<std::uint8_t, 6>;

// A station as hubStations derives it; group and port count from 1, and up tells whether its port
// is operational.
struct Station {
    Mac mac;
    std::uint8_t ip[4];
    std::uint32_t group, port;
    bool up = true;
};

std::string macText(const Mac& m) {
    return strprintf("%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
}

Mac ownMac(const std::array<std::uint8_t, 4>& a) {
    return {0x02, 0x00, a[1], a[2], a[3], 0};
}

// The stations of a hub's section: one a port, ports filled in turn over the groups.
std::vector<Station> hubStations(const std::array<std::uint8_t, 4>& a, const IniFile& ini,
                                 const std::string& section) {
    long groups = std::clamp(ini.getInt(section, "Groups", 1), 1L, 8L);
    long ports = std::clamp(ini.getInt(section, "Ports", 8), 1L, 48L);
    long count = std::clamp(ini.getInt(section, "Stations", 6), 0L, groups * ports);
    long inactive = ini.getInt(section, "Inactive", 0);
    std::vector<Station> out;
    for (long n = 0; n < count; ++n) {
        Station s{};
        // Groups take turns: with two groups, n = 5 gives group 5 % 2 + 1 = 2 and port 5 / 2 + 1 =
        // 3.
        s.group = static_cast<std::uint32_t>(n % groups + 1);
        // The multiplier 37 below is odd, so ports 1 to 48 keep distinct last bytes: port 1 gives
        // 37 and port 7 gives 259 & 255 = 3.
        s.port = static_cast<std::uint32_t>(n / groups + 1);
        // The node part of the address does not follow the ports, so that the orders differ.
        s.mac = {0x00,
                 0x60,
                 a[2],
                 a[3],
                 static_cast<std::uint8_t>(s.group),
                 static_cast<std::uint8_t>((s.port * 37) & 0xFF)};
        s.ip[0] = 10, s.ip[1] = a[3], s.ip[2] = static_cast<std::uint8_t>(s.group),
        s.ip[3] = static_cast<std::uint8_t>(s.port);
        // Counts stations, not the ports of a group: with Inactive=5 and Groups=2, n = 4 (group 1,
        // port 3) and n = 9 (group 2, port 5) are down. Zero or less leaves all up, and 1 takes
        // all down.
        s.up = inactive <= 0 || n % inactive != inactive - 1;
        out.push_back(s);
    }
    return out;
}

// A counter that runs with the device's up time: rate a second, from a start value.
void running(Device& d, const mib::Catalogue& c, std::string_view name, const ObjectId& instance,
             double perSecond) {
    const mib::MibObject* o = c.find(name);
    // An object the catalogue lacks is skipped without an error, unlike the putText calls, whose
    // failure ends the build.
    if (!o) return;
    ObjectId oid = o->oid;
    oid.insert(oid.end(), instance.begin(), instance.end());
    // The function stored in the device keeps a pointer to that device, so the device must stay at
    // its address as long as the entry is used.
    const Device* self = &d;
    d.objects[oid] = Entry{
        snmp::Value::unsignedOf(snmp::tag::kCounter, 0), false, [self, perSecond] {
            // upTicks counts hundredths of a second: at 250 ticks a rate of 300 gives 750. Nothing
            // is accumulated, so the value depends on the up time alone.
            double v = self->upTicks() / 100.0 * perSecond;
            // The step through 64 bits makes the value wrap modulo 2^32 as a Counter does;
            // converting a double that is too large straight to 32 bits is undefined. At 41000 a
            // second the wrap comes after about 29 hours.
            return snmp::Value::unsignedOf(
                snmp::tag::kCounter, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
        }};
}

// Builds the index of a row keyed by a leading number and a MAC address: seven parts, one for each
// byte after the first.
ObjectId withMac(std::uint32_t first, const Mac& m) {
    ObjectId id{first};
    id.insert(id.end(), m.begin(), m.end());
    return id;
}

// Answering, then silent, in turn.
class SilentCycle : public DeviceState {
  public:
    // Both lengths must be at least 1, which common checks, so that the period is never zero.
    SilentCycle(long answering, long silent) : answering_(answering), silent_(silent) {}
    void refresh(Device& d) override {
        long period = answering_ + silent_;
        // With Silent=30,10 the period is 40 seconds: at 75 seconds the place is 35, past the 30
        // answering ones, so the device is silent until 80.
        long at = static_cast<long>(d.upTicks() / 100) % period;
        // Only raises the value: a higher one already set is kept, and the answering phase does
        // not clear it.
        if (at >= answering_) d.faults.drop = std::max(d.faults.drop, 1);
    }

  private:
    long answering_, silent_;
};

// Fills what all three kinds share: system group, silence cycle and interface 1. Returns an empty
// text on success and the error otherwise; a builder calls it before adding its own objects, since
// some of those replace entries made here.
std::string common(Device& d, const IniFile& ini, const std::string& section,
                   const mib::Catalogue& c, const char* what, const char* product, int ifType,
                   const char* speed) {
    auto need = [&](std::string_view name, const ObjectId& at, std::string_view text) {
        return d.putText(c, name, at, text);
    };
    if (!need("sysDescr", {}, strprintf("Trellanor %s %s", what, d.name.c_str())) ||
        !need("sysObjectID", {}, product) || !need("sysUpTime", {}, "0") ||
        !need("sysContact", {}, "") || !need("sysName", {}, d.name) ||
        !need("sysLocation", {}, ini.getString(section, "sysLocation", "lab")))
        return "the catalogue lacks the system group";
    if (const mib::MibObject* up = c.find("sysUpTime")) {
        ObjectId oid = up->oid;
        oid.push_back(0);
        const Device* self = &d;
        d.objects[oid].live = [self] {
            return snmp::Value::unsignedOf(snmp::tag::kTimeTicks, self->upTicks());
        };
    }
    std::string silent = ini.getString(section, "Silent", "");
    if (!silent.empty()) {
        long a = 0, s = 0;
        if (std::sscanf(silent.c_str(), "%ld,%ld", &a, &s) != 2 || a < 1 || s < 1)
            return "Silent must be ANSWERING,SILENT seconds";
        d.state = std::make_unique<SilentCycle>(a, s);
    }
    ObjectId one{1};
    if (!need("ifIndex", one, "1") || !need("ifDescr", one, what) ||
        !need("ifType", one, std::to_string(ifType)) || !need("ifSpeed", one, speed) ||
        !need("ifPhysAddress", one, macText(ownMac(d.address))) ||
        !need("ifAdminStatus", one, "up") || !need("ifOperStatus", one, "up"))
        return "the catalogue lacks the interfaces table";
    // In a switch the three incoming counters are set again for port 1 by buildSwitch; ifOutOctets
    // keeps this rate.
    running(d, c, "ifInOctets", one, 41000);
    running(d, c, "ifOutOctets", one, 39000);
    running(d, c, "ifInUcastPkts", one, 300);
    running(d, c, "ifInNUcastPkts", one, 12);
    return {};
}

// Adds one ARP row, indexed by the interface and the four bytes of the address, so ip must point
// to four bytes. The first column that fails ends the row and gives false.
bool arp(Device& d, const mib::Catalogue& c, std::uint32_t ifIndex, const std::uint8_t* ip,
         const Mac& mac) {
    ObjectId at{ifIndex, ip[0], ip[1], ip[2], ip[3]};
    std::string dotted = strprintf("%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
    return d.putText(c, "ipNetToMediaIfIndex", at, std::to_string(ifIndex)) &&
           d.putText(c, "ipNetToMediaPhysAddress", at, macText(mac)) &&
           d.putText(c, "ipNetToMediaNetAddress", at, dotted) &&
           d.putText(c, "ipNetToMediaType", at, "dynamic");
}

std::string buildHub(Device& d, const IniFile& ini, const std::string& section,
                     const mib::Catalogue& c) {
    if (auto e = common(d, ini, section, c, "Ethernet hub", "1.3.6.1.4.1.32473.8.1", 6, "10000000");
        !e.empty())
        return e;
    ObjectId one{1};
    running(d, c, "etherStatsOctets", one, 52000);
    running(d, c, "etherStatsPkts", one, 410);
    running(d, c, "etherStatsBroadcastPkts", one, 9);
    running(d, c, "etherStatsMulticastPkts", one, 4);
    running(d, c, "etherStatsCRCAlignErrors", one, 0.05);
    running(d, c, "etherStatsCollisions", one, 2);
    running(d, c, "etherStatsFragments", one, 0.1);
    const char* sizes[] = {"etherStatsPkts65to127Octets", "etherStatsPkts128to255Octets",
                           "etherStatsPkts256to511Octets", "etherStatsPkts512to1023Octets",
                           "etherStatsPkts1024to1518Octets"};
    // Paired by place with sizes. The rates sum to 180 + 90 + 60 + 40 + 40 = 410, the rate of
    // etherStatsPkts above, so changing one means changing the other.
    double share[] = {180, 90, 60, 40, 40};
    for (int k = 0; k < 5; ++k) running(d, c, sizes[k], one, share[k]);
    for (const Station& s : hubStations(d.address, ini, section)) {
        ObjectId at{s.group, s.port};
        if (!d.putText(c, "rptrAddrTrackLastSourceAddress", at, macText(s.mac)) ||
            !d.putText(c, "rptrPortOperStatus", at, s.up ? "operational" : "notOperational") ||
            !arp(d, c, 1, s.ip, s.mac) ||
            !d.putText(c, "hostAddress", withMac(1, s.mac), macText(s.mac)))
            return "the catalogue lacks the repeater, ARP or RMON host tables";
        // A station that is down keeps its address, status, ARP and host rows but gets no
        // counters.
        if (!s.up) continue;
        // The rate grows with port and group: group 2, port 3 gives 20 + 21 + 6 = 47 frames a
        // second. The host counters below split it in halves, so in and out together match the
        // port's frames and its 47 * 420 octets.
        double rate = 20.0 + 7 * s.port + 3 * s.group;
        running(d, c, "rptrMonitorPortReadableFrames", at, rate);
        running(d, c, "rptrMonitorPortReadableOctets", at, rate * 420);
        running(d, c, "rptrMonitorPortCollisions", at, rate / 50);
        running(d, c, "rptrMonitorPortFCSErrors", at, s.port % 3 == 0 ? 0.2 : 0);
        // These stand at 0 except on port 1, where each gains one in 20 seconds. A rate of 0 still
        // creates the entry.
        for (const char* zero :
             {"rptrMonitorPortAlignmentErrors", "rptrMonitorPortFrameTooLongs",
              "rptrMonitorPortRunts", "rptrMonitorPortLateEvents", "rptrMonitorPortShortEvents",
              "rptrMonitorPortAutoPartitions", "rptrMonitorPortDataRateMismatches",
              "rptrMonitorPortVeryLongEvents"})
            running(d, c, zero, at, s.port == 1 ? 0.05 : 0);
        ObjectId host = withMac(1, s.mac);
        running(d, c, "hostInPkts", host, rate / 2);
        running(d, c, "hostOutPkts", host, rate / 2);
        running(d, c, "hostInOctets", host, rate * 210);
        running(d, c, "hostOutOctets", host, rate * 210);
        running(d, c, "hostOutErrors", host, 0);
        running(d, c, "hostOutBroadcastPkts", host, 0.5);
        running(d, c, "hostOutMulticastPkts", host, 0.2);
    }
    return {};
}

std::string buildSwitch(Device& d, const IniFile& ini, const std::string& section,
                        const mib::Catalogue& c) {
    long ports = std::clamp(ini.getInt(section, "Ports", 8), 1L, 64L);
    if (auto e =
            common(d, ini, section, c, "Ethernet switch", "1.3.6.1.4.1.32473.8.2", 6, "100000000");
        !e.empty())
        return e;
    if (!d.putText(c, "dot1dBaseBridgeAddress", {}, macText(ownMac(d.address))))
        return "the catalogue lacks the bridge objects";
    auto learn = [&](const Mac& mac, long port, const char* status) {
        ObjectId at(mac.begin(), mac.end());
        return d.putText(c, "dot1dTpFdbAddress", at, macText(mac)) &&
               d.putText(c, "dot1dTpFdbPort", at, std::to_string(port)) &&
               d.putText(c, "dot1dTpFdbStatus", at, status);
    };
    // Port 0 keeps the switch's own address apart from the ports, which count from 1.
    if (!learn(ownMac(d.address), 0, "self")) return "the catalogue lacks the forwarding table";
    for (long p = 1; p <= ports; ++p) {
        ObjectId at{static_cast<std::uint32_t>(p)};
        std::string n = std::to_string(p);
        // Bridge port p is interface p. Interface 1 was made by common, so the interface columns
        // are added from port 2 on.
        if (!d.putText(c, "dot1dBasePortIfIndex", at, n) ||
            (p > 1 &&
             (!d.putText(c, "ifIndex", at, n) || !d.putText(c, "ifDescr", at, "port " + n) ||
              !d.putText(c, "ifType", at, "6") || !d.putText(c, "ifSpeed", at, "100000000") ||
              !d.putText(c, "ifOperStatus", at, "up"))))
            return "the catalogue lacks the bridge's port table";
        double rate = 40.0 + 11 * p;
        running(d, c, "ifInOctets", at, rate * 600);
        running(d, c, "ifInUcastPkts", at, rate);
        running(d, c, "ifInNUcastPkts", at, rate / 20);
        running(d, c, "dot3StatsFCSErrors", at, p % 4 == 0 ? 0.1 : 0);
        running(d, c, "dot3StatsAlignmentErrors", at, 0);
        running(d, c, "dot3StatsSingleCollisionFrames", at, 0);
        running(d, c, "dot3StatsLateCollisions", at, 0);
        running(d, c, "dot3StatsFrameTooLongs", at, 0);
    }
    // Station n sits on port n + 1, so there cannot be more stations than ports.
    long stations = std::clamp(ini.getInt(section, "Stations", 4), 0L, ports);
    for (long n = 0; n < stations; ++n) {
        Mac mac{0x00, 0x80, d.address[2], d.address[3], 0x01, static_cast<std::uint8_t>(n + 1)};
        std::uint8_t ip[4] = {10, d.address[3], 100, static_cast<std::uint8_t>(n + 1)};
        if (!learn(mac, n + 1, "learned") || !arp(d, c, 1, ip, mac))
            return "the catalogue lacks the forwarding or ARP table";
    }
    // Uplinks: a hub of this network on a port, learned with all its stations.
    for (const std::string& link : splitTokens(ini.getString(section, "Uplinks", ""), ", ")) {
        auto colon = link.find(':');
        if (colon == std::string::npos) return "Uplinks are NAME:PORT";
        std::string hub = "Device " + link.substr(0, colon);
        // atol gives 0 for a text that is no number, and the range test below then refuses it.
        long port = std::atol(link.c_str() + colon + 1);
        NETADDRESS a{};
        if (!ini.hasSection(hub) || !parseAddress(ini.getString(hub, "Address", ""), a) ||
            port < 1 || port > ports)
            return "Uplink " + link + " names no device of this network or no port";
        std::array<std::uint8_t, 4> address{a.value[0], a.value[1], a.value[2], a.value[3]};
        if (!learn(ownMac(address), port, "learned") || !arp(d, c, 1, a.value, ownMac(address)))
            return "the catalogue lacks the forwarding table";
        // Stations that are down are left out, so with Inactive set the switch knows fewer than
        // the hub lists.
        for (const Station& s : hubStations(address, ini, hub))
            if (s.up && (!learn(s.mac, port, "learned") || !arp(d, c, 1, s.ip, s.mac)))
                return "the catalogue lacks the forwarding table";
    }
    return {};
}

std::string buildRing(Device& d, const IniFile& ini, const std::string& section,
                      const mib::Catalogue& c) {
    long speed = ini.getInt(section, "Speed", 16);
    if (speed != 4 && speed != 16) return "Speed must be 4 or 16";
    if (auto e = common(d, ini, section, c, "Token Ring", "1.3.6.1.4.1.32473.8.3", 9,
                        speed == 4 ? "4000000" : "16000000");
        !e.empty())
        return e;
    ObjectId one{1};
    if (!d.putText(c, "dot5RingSpeed", one, speed == 4 ? "fourMegabit" : "sixteenMegabit"))
        return "the catalogue lacks the Token Ring interface table";
    for (const char* counter :
         {"tokenRingMLStatsLineErrors", "tokenRingMLStatsBurstErrors",
          "tokenRingMLStatsInternalErrors", "tokenRingMLStatsACErrors",
          "tokenRingMLStatsAbortErrors", "tokenRingMLStatsLostFrameErrors",
          "tokenRingMLStatsCongestionErrors", "tokenRingMLStatsFrameCopiedErrors",
          "tokenRingMLStatsFrequencyErrors", "tokenRingMLStatsTokenErrors",
          "tokenRingMLStatsBeaconEvents"})
        running(d, c, counter, one, 0.3);
    long stations = std::clamp(ini.getInt(section, "Stations", 10), 0L, 250L);
    // The ring in order: the device itself, then its stations; each station's upstream
    // neighbour is the one before it, the first's the last.
    std::vector<Mac> ring{ownMac(d.address)};
    // 97 is odd, so up to 256 stations would get distinct last bytes, and the limit is 250. The
    // bytes run 13, 110, 207, 48 (304 & 255), so the order of the addresses differs from the ring
    // order.
    for (long n = 0; n < stations; ++n)
        ring.push_back({0x10, 0x00, d.address[2], d.address[3], 0x05,
                        static_cast<std::uint8_t>((n * 97 + 13) & 0xFF)});
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const Mac& mac = ring[k];
        // The first entry wraps round to the last. With Stations=0 the ring holds only the device,
        // which is then its own neighbour.
        const Mac& naun = ring[k == 0 ? ring.size() - 1 : k - 1];
        ObjectId at = withMac(1, mac);
        if (!d.putText(c, "ringStationMacAddress", at, macText(mac)) ||
            !d.putText(c, "ringStationLastNAUN", at, macText(naun)) ||
            !d.putText(c, "ringStationStationStatus", at, "active"))
            return "the catalogue lacks the ring station table";
        // Places 1, 5, 9 and so on stand out with 0.4 errors a second; the others have one in 50
        // seconds.
        double rate = k % 4 == 1 ? 0.4 : 0.02;
        for (const char* counter :
             {"ringStationInLineErrors", "ringStationOutLineErrors", "ringStationInternalErrors",
              "ringStationInBurstErrors", "ringStationOutBurstErrors", "ringStationACErrors",
              "ringStationAbortErrors", "ringStationLostFrameErrors", "ringStationCongestionErrors",
              "ringStationFrameCopiedErrors", "ringStationFrequencyErrors",
              "ringStationTokenErrors", "ringStationInBeaconErrors", "ringStationOutBeaconErrors"})
            running(d, c, counter, at, rate);
        // The device has its ring row but no ARP row here; the stations' addresses end in k, at
        // most 250, which fits a byte.
        if (k == 0) continue;
        std::uint8_t ip[4] = {10, d.address[3], 50, static_cast<std::uint8_t>(k)};
        if (!arp(d, c, 1, ip, mac)) return "the catalogue lacks the ARP table";
    }
    return {};
}

// The registrations are constructed when the program starts and carry each kind's name,
// description and builder; nothing else here refers to the builders.
const KindRegistration kHub{
    {"ethernet-hub", "Ethernet repeater with stations on its ports", buildHub}};
const KindRegistration kSwitch{
    {"ethernet-switch", "Ethernet switch that learns stations and hubs", buildSwitch}};
const KindRegistration kRing{
    {"token-ring", "Token Ring with its stations in ring order", buildRing}};

}  // namespace
}  // namespace veltrx::lab
