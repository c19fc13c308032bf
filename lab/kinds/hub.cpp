// The hub management module: its module and bridge tables follow from the cabling that
// the network description gives, as a real module learns them: each other module is
// listed behind the port through which this one reaches it, and each bridge on the
// ports through which its hellos arrive. Layout of the rows: docs/hub-objects.md.
//
//     [Device hub-2]               [Bridge br-1]
//     Kind=hub                     Address=127.0.29.1
//     Address=127.0.20.2           On=hub-1 2/5      ; the port it sits on
//     Parent=hub-1                 FarSegment=2      ; what lies behind that port
//     ParentPort=2/5               Status=active     ; or standby
//     OwnPort=1/1
//     Segment=2
#include <map>
#include <string>
#include <vector>

#include "lab/device.h"
#include "platform/core/netaddress.h"
#include "platform/core/text.h"

namespace veltrx::lab {
namespace {

constexpr std::size_t kModuleEntry = 26;
constexpr std::size_t kBridgeEntry = 39;
constexpr std::size_t kModuleRowsPerChunk = 36;
constexpr std::size_t kBridgeRowsPerChunk = 24;
constexpr std::uint8_t kHubChassisType = 5;
constexpr std::uint8_t kHubSlotType = 5;

struct Port {
    std::uint8_t slot = 0, port = 0;
    auto operator<=>(const Port&) const = default;
};

struct Hub {
    std::string name;
    std::array<std::uint8_t, 4> address{};
    int parent = -1;
    Port parentPort, ownPort{1, 1};
    int segment = 1;
};
struct Bridge {
    std::array<std::uint8_t, 4> address{};
    int hub = -1;
    Port port;
    int farSegment = 0;
    std::uint8_t status = 2;
};

bool parsePort(std::string_view text, Port& p) {
    auto parts = splitTokens(text, "/");
    if (parts.size() != 2) return false;
    p.slot = static_cast<std::uint8_t>(std::strtoul(parts[0].c_str(), nullptr, 10));
    p.port = static_cast<std::uint8_t>(std::strtoul(parts[1].c_str(), nullptr, 10));
    return p.slot != 0 && p.port != 0;
}

bool parseAddress4(std::string_view text, std::array<std::uint8_t, 4>& out) {
    NETADDRESS a{};
    if (!parseAddress(text, a) || a.type != 1) return false;
    std::copy(a.value, a.value + 4, out.begin());
    return true;
}

struct Cabling {
    std::vector<Hub> hubs;
    std::vector<Bridge> bridges;
    std::string error;

    int find(std::string_view name) const {
        for (std::size_t i = 0; i < hubs.size(); ++i)
            if (equalsNoCase(hubs[i].name, name)) return int(i);
        return -1;
    }
    // The port of q through which it reaches m.
    Port toward(int q, int m) const {
        for (int x = m; x >= 0; x = hubs[x].parent)
            if (hubs[x].parent == q) return hubs[x].parentPort;
        return hubs[q].ownPort;
    }
    bool behind(int q, const Bridge& b) const {
        for (int x = q; x >= 0; x = hubs[x].parent)
            if (hubs[x].parent == b.hub && hubs[x].parentPort == b.port) return true;
        return false;
    }
};

Cabling readCabling(const IniFile& ini) {
    Cabling c;
    for (const auto& s : ini.sections())
        if (equalsNoCase(s.substr(0, 7), "Device ") &&
            equalsNoCase(ini.getString(s, "Kind"), "hub")) {
            Hub h;
            h.name = std::string(trim(s.substr(7)));
            parseAddress4(ini.getString(s, "Address"), h.address);
            h.segment = static_cast<int>(ini.getInt(s, "Segment", 1));
            parsePort(ini.getString(s, "OwnPort", "1/1"), h.ownPort);
            c.hubs.push_back(h);
        }
    for (std::size_t i = 0; i < c.hubs.size(); ++i) {
        std::string section = "Device " + c.hubs[i].name;
        std::string parent = ini.getString(section, "Parent");
        if (parent.empty()) continue;
        c.hubs[i].parent = c.find(parent);
        if (c.hubs[i].parent < 0 ||
            !parsePort(ini.getString(section, "ParentPort"), c.hubs[i].parentPort))
            c.error = "hub " + c.hubs[i].name +
                      ": Parent and ParentPort must name a hub and its slot/port";
    }
    for (const auto& s : ini.sections()) {
        if (!equalsNoCase(s.substr(0, 7), "Bridge ")) continue;
        Bridge b;
        auto on = splitTokens(ini.getString(s, "On"), " ");
        if (!parseAddress4(ini.getString(s, "Address"), b.address) || on.size() != 2 ||
            (b.hub = c.find(on[0])) < 0 || !parsePort(on[1], b.port)) {
            c.error = "bridge " + s.substr(7) + ": needs Address and On=HUB SLOT/PORT";
            continue;
        }
        b.farSegment = static_cast<int>(ini.getInt(s, "FarSegment", 0));
        b.status = equalsNoCase(ini.getString(s, "Status", "active"), "standby") ? 3 : 2;
        c.bridges.push_back(b);
    }
    return c;
}

void putAddress(std::vector<std::uint8_t>& e, const std::array<std::uint8_t, 4>& a) {
    e.push_back(1);
    e.insert(e.end(), a.begin(), a.end());
    e.insert(e.end(), 6, 0);
}

std::vector<std::uint8_t> moduleEntry(const Cabling& c, int m, Port port, std::uint8_t local,
                                      std::uint8_t seen, std::uint8_t links) {
    std::vector<std::uint8_t> e{port.slot, port.port};
    putAddress(e, c.hubs[m].address);
    e.insert(e.end(),
             {0x02, 0, c.hubs[m].address[1], c.hubs[m].address[2], c.hubs[m].address[3], 0});
    e.insert(e.end(), {kHubChassisType, 1, local, seen, kHubSlotType, links, 2});
    return e;
}

std::vector<std::vector<std::uint8_t>> moduleRows(const Cabling& c, int q) {
    std::map<Port, std::vector<int>> groups;
    for (int m = 0; m < int(c.hubs.size()); ++m)
        if (m != q) groups[c.toward(q, m)].push_back(m);
    std::vector<std::vector<std::uint8_t>> rows;
    rows.push_back(
        moduleEntry(c, q, c.hubs[q].ownPort, 1, 0, static_cast<std::uint8_t>(groups.size())));
    for (const auto& [port, members] : groups)
        for (int m : members)
            rows.push_back(moduleEntry(c, m, port, c.hubs[m].segment == c.hubs[q].segment,
                                       static_cast<std::uint8_t>(members.size()), 0));
    return rows;
}

std::vector<std::vector<std::uint8_t>> bridgeRows(const Cabling& c, int q) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (const auto& b : c.bridges) {
        bool behind = c.behind(q, b);
        int segment = behind ? b.farSegment : c.hubs[b.hub].segment;
        if (c.hubs[q].segment != segment) continue;
        Port heard = q == b.hub ? b.port : behind ? c.hubs[q].ownPort : c.toward(q, b.hub);
        std::vector<std::uint8_t> e;
        putAddress(e, b.address);
        e.insert(e.end(), {0, 0, 0x02, 0, 0, b.address[1], b.address[2], b.address[3]});
        e.insert(e.end(), {2, b.status, heard.slot, heard.port, kHubSlotType,
                           static_cast<std::uint8_t>(behind ? 2 : 1), 2, b.status});
        e.insert(e.end(), 12, 0);
        rows.push_back(e);
    }
    if (rows.empty()) {
        // One entry that the server ignores (heard on no slot): an empty table would make
        // it ask again as if this were a chassis.
        std::vector<std::uint8_t> e;
        putAddress(e, c.hubs[q].address);
        e.resize(kBridgeEntry, 0);
        rows.push_back(e);
    }
    return rows;
}

void putRows(Device& d, const mib::Catalogue& cat, const char* object,
             const std::vector<std::vector<std::uint8_t>>& rows, std::size_t perChunk) {
    const mib::MibObject* o = cat.find(object);
    for (std::size_t chunk = 0; chunk * perChunk < rows.size(); ++chunk) {
        std::vector<std::uint8_t> value;
        auto number = static_cast<std::uint16_t>(chunk + 1);
        for (std::size_t i = chunk * perChunk; i < rows.size() && i < (chunk + 1) * perChunk; ++i) {
            value.push_back(static_cast<std::uint8_t>(number >> 8));
            value.push_back(static_cast<std::uint8_t>(number));
            value.insert(value.end(), rows[i].begin(), rows[i].end());
        }
        ObjectId oid = o->oid;
        oid.push_back(number);
        d.put(oid, snmp::Value::octets(value));
    }
}

std::string buildHub(Device& d, const IniFile& ini, const std::string& section,
                     const mib::Catalogue& cat) {
    if (!cat.find("hubModuleRows") || !cat.find("hubBridgeRows"))
        return "the catalogue lacks the hub objects";
    Cabling c = readCabling(ini);
    if (!c.error.empty()) return c.error;
    int q = c.find(trim(std::string_view(section).substr(7)));
    if (q < 0) return "the hub is not in the cabling";
    if (!d.putText(cat, "sysDescr", {}, "Trellanor lab hub " + d.name) ||
        !d.putText(cat, "sysObjectID", {}, "1.3.6.1.4.1.32473.1.1.1") ||
        !d.putText(cat, "sysName", {}, d.name) || !d.putText(cat, "sysUpTime", {}, "0"))
        return "the catalogue lacks the system group";
    auto modules = moduleRows(c, q);
    for (const auto& r : modules)
        if (r.size() != kModuleEntry) return "internal: module row size";
    putRows(d, cat, "hubModuleRows", modules, kModuleRowsPerChunk);
    putRows(d, cat, "hubBridgeRows", bridgeRows(c, q), kBridgeRowsPerChunk);
    return {};
}

KindRegistration registration{
    {"hub", "a hub management module whose tables follow from the cabling", buildHub}};

}  // namespace
}  // namespace veltrx::lab
