/*
 * Reads the network file into a tree of modules with bridges and chassis, and derives from it the
 * tables that each module's agent shows. readCabling comes first, and the other functions work on
 * its result, naming modules by their index. toward and behind answer questions about the tree by
 * climbing parent links; moduleRows and bridgeRows use them to build plain rows of bytes. putRows
 * packs rows into numbered octet values on a device, and putSystem and putChassis store the
 * remaining objects.
 */
#include "lab/kinds/cabling.h"

#include <map>

#include "platform/core/netaddress.h"
#include "platform/core/text.h"

namespace veltrx::lab::cabling {
namespace {

// An agent row has 15 bytes and gains a 2-byte chunk number, so a full chunk takes 60 * 17 = 1020
// bytes.
constexpr std::size_t kAgentRowsPerChunk = 60;

// Reads "2/5" as slot 2, port 5. Text that is no number reads as 0 and is refused like a real 0.
// Without exactly two parts p keeps its old value, which is how a default survives.
bool parsePort(std::string_view text, Port& p) {
    auto parts = splitTokens(text, "/");
    if (parts.size() != 2) return false;
    p.slot = static_cast<std::uint8_t>(std::strtoul(parts[0].c_str(), nullptr, 10));
    p.port = static_cast<std::uint8_t>(std::strtoul(parts[1].c_str(), nullptr, 10));
    return p.slot != 0 && p.port != 0;
}

bool parseAddress4(std::string_view text, Address4& out) {
    NETADDRESS a{};
    if (!parseAddress(text, a) || a.type != 1) return false;
    std::copy(a.value, a.value + 4, out.begin());
    return true;
}

// Sections of other device kinds return false and stay out of the cabling; kind is written only on
// a match.
bool isModuleSection(const IniFile& ini, const std::string& s, ModuleKind& kind) {
    if (!equalsNoCase(s.substr(0, 7), "Device ")) return false;
    std::string k = ini.getString(s, "Kind");
    if (equalsNoCase(k, "hub"))
        kind = ModuleKind::Hub;
    else if (equalsNoCase(k, "chassis"))
        kind = ModuleKind::ChassisHub;
    else if (equalsNoCase(k, "mschassis"))
        kind = ModuleKind::MsChassis;
    else
        return false;
    return true;
}

// The bytes add up to kModuleEntry: 2 for the port, 11 for the address, 6 for the MAC and 7 that
// follow. A change to one part shifts all later fields.
Row moduleEntry(const Module& m, Port port, std::uint8_t local, std::uint8_t seen,
                std::uint8_t links) {
    Row e{port.slot, port.port};
    putAddress(e, m.address);
    auto mac = m.mac();
    e.insert(e.end(), mac.begin(), mac.end());
    e.insert(e.end(), {m.chassisType(), 1, local, seen, kHubSlotType, links, 2});
    return e;
}

}  // namespace

int Cabling::find(std::string_view name) const {
    for (std::size_t i = 0; i < modules.size(); ++i)
        if (equalsNoCase(modules[i].name, name)) return int(i);
    return -1;
}

// Climbs from m towards the root. If the climb meets a direct child of q, m lies below q, behind
// the port where that child is attached; otherwise the way leads up through q's own port. With
// hub-3 under hub-2 and hub-2 on port 2/5 of hub-1, hub-1 reaches hub-3 through 2/5. The parent
// links must end at -1, or the climb would not stop.
Port Cabling::toward(int q, int m) const {
    for (int x = m; x >= 0; x = modules[x].parent)
        if (modules[x].parent == q) return modules[x].parentPort;
    return modules[q].ownPort;
}

// True when q or one of its ancestors is attached to the bridge's hub at the bridge's port. The
// hub itself is not behind its own bridge.
bool Cabling::behind(int q, const Bridge& b) const {
    for (int x = q; x >= 0; x = modules[x].parent)
        if (modules[x].parent == b.hub && modules[x].parentPort == b.port) return true;
    return false;
}

std::vector<int> Cabling::chassisAgents(int m) const {
    if (modules[m].chassis < 0) return {m};
    std::vector<int> agents;
    for (std::size_t i = 0; i < modules.size(); ++i)
        if (modules[i].chassis == modules[m].chassis) agents.push_back(int(i));
    return agents;
}

// Chassis are read before the modules that refer to them by name. Reading goes on after a problem,
// and error keeps the last one found, so callers must look at it before they use the indexes.
Cabling readCabling(const IniFile& ini) {
    Cabling c;
    for (const auto& s : ini.sections())
        if (equalsNoCase(s.substr(0, 8), "Chassis "))
            c.chassis.push_back({std::string(trim(s.substr(8))), ini.getString(s, "Serial"),
                                 ini.getString(s, "Type", "1.3.6.1.4.1.32473.4.12")});
    for (const auto& s : ini.sections()) {
        Module m;
        if (!isModuleSection(ini, s, m.kind)) continue;
        m.name = std::string(trim(s.substr(7)));
        parseAddress4(ini.getString(s, "Address"), m.address);
        m.segment = static_cast<int>(ini.getInt(s, "Segment", 1));
        parsePort(ini.getString(s, "OwnPort", "1/1"), m.ownPort);
        if (m.kind != ModuleKind::Hub) {
            std::string chassis = ini.getString(s, "Chassis");
            for (std::size_t i = 0; i < c.chassis.size(); ++i)
                if (equalsNoCase(c.chassis[i].name, chassis)) m.chassis = int(i);
            if (m.chassis < 0)
                c.error = "chassis agent " + m.name + ": Chassis must name a chassis";
            m.agentSlot = static_cast<std::uint8_t>(ini.getInt(s, "Slot", 1));
        }
        c.modules.push_back(m);
    }
    // Parents are resolved in a pass of their own, because a module may name one that appears
    // later in the file. A module without Parent stays a root with parent -1.
    for (std::size_t i = 0; i < c.modules.size(); ++i) {
        std::string section = "Device " + c.modules[i].name;
        std::string parent = ini.getString(section, "Parent");
        if (parent.empty()) continue;
        c.modules[i].parent = c.find(parent);
        if (c.modules[i].parent < 0 ||
            !parsePort(ini.getString(section, "ParentPort"), c.modules[i].parentPort))
            c.error = "module " + c.modules[i].name +
                      ": Parent and ParentPort must name a module and its slot/port";
    }
    for (const auto& s : ini.sections()) {
        if (!equalsNoCase(s.substr(0, 7), "Bridge ")) continue;
        Bridge b;
        auto on = splitTokens(ini.getString(s, "On"), " ");
        // The order of the tests matters: the count of parts is checked before on[0] and on[1] are
        // read.
        if (!parseAddress4(ini.getString(s, "Address"), b.address) || on.size() != 2 ||
            (b.hub = c.find(on[0])) < 0 || !parsePort(on[1], b.port)) {
            c.error = "bridge " + s.substr(7) + ": needs Address and On=MODULE SLOT/PORT";
            // A faulty bridge is left out, so every bridge in the list has a valid hub index,
            // which bridgeRows relies on.
            continue;
        }
        b.farSegment = static_cast<int>(ini.getInt(s, "FarSegment", 0));
        // Any status other than standby counts as active.
        b.status = equalsNoCase(ini.getString(s, "Status", "active"), "standby") ? 3 : 2;
        c.bridges.push_back(b);
    }
    return c;
}

// Adds 11 bytes: a 1, the four address bytes and six zeros. The row lengths elsewhere count on
// this.
void putAddress(Row& e, const Address4& a) {
    e.push_back(1);
    e.insert(e.end(), a.begin(), a.end());
    e.insert(e.end(), 6, 0);
}

std::vector<Row> moduleRows(const Cabling& c, int q) {
    // Groups the other modules by the port that leads to them; the map's order sorts the rows by
    // slot, then port.
    std::map<Port, std::vector<int>> groups;
    for (int m = 0; m < int(c.modules.size()); ++m)
        if (m != q) groups[c.toward(q, m)].push_back(m);
    const Module& self = c.modules[q];
    std::vector<Row> rows;
    // The module's own row comes first and carries the number of ports in use; the others carry
    // the number of modules behind their port. With two modules behind 2/5 and one behind 3/1, the
    // own row has 2 and the others have 2, 2 and 1.
    rows.push_back(moduleEntry(self, self.ownPort, 1, 0, static_cast<std::uint8_t>(groups.size())));
    for (const auto& [port, members] : groups)
        for (int m : members)
            rows.push_back(moduleEntry(c.modules[m], port, c.modules[m].segment == self.segment,
                                       static_cast<std::uint8_t>(members.size()), 0));
    return rows;
}

std::vector<Row> bridgeRows(const Cabling& c, int q) {
    std::vector<Row> rows;
    for (const auto& b : c.bridges) {
        bool behind = c.behind(q, b);
        // A bridge is heard with its far segment by modules behind it and with its hub's segment
        // by the rest. A module on another segment gets no row for it.
        int segment = behind ? b.farSegment : c.modules[b.hub].segment;
        if (c.modules[q].segment != segment) continue;
        // The hub hears the bridge on the bridge's port, a module behind it on its own port, and
        // others on the port towards the hub. For a bridge on hub-1 2/5, hub-2 attached there
        // hears it on its OwnPort.
        Port heard = q == b.hub ? b.port : behind ? c.modules[q].ownPort : c.toward(q, b.hub);
        Row e;
        putAddress(e, b.address);
        e.insert(e.end(), {0, 0, 0x02, 0, 0, b.address[1], b.address[2], b.address[3]});
        e.insert(e.end(), {2, b.status, heard.slot, heard.port, kHubSlotType,
                           static_cast<std::uint8_t>(behind ? 2 : 1), 2, b.status});
        // Pads 11 + 8 + 8 bytes with 12 zeros to the 39 of kBridgeEntry.
        e.insert(e.end(), 12, 0);
        rows.push_back(e);
    }
    if (rows.empty()) {
        // One entry that the server ignores (heard on no slot): an empty table would make
        // it ask again as if this were a chassis.
        Row e;
        putAddress(e, c.modules[q].address);
        // The zeros that fill the row also make its slot and port 0.
        e.resize(kBridgeEntry, 0);
        rows.push_back(e);
    }
    return rows;
}

std::array<std::uint8_t, 6> phantomMac(std::uint8_t slot, int segment) {
    // Slot 3 and segment 12 give 603012, or 09 33 84 in hex, after the prefix. Segments must stay
    // below 1000 to keep slots apart: slot 1 with segment 1000 equals slot 2 with segment 0.
    std::uint32_t v = kPhantomBase + 1000u * slot + static_cast<std::uint32_t>(segment);
    return {kPhantomMacPrefix[0],
            kPhantomMacPrefix[1],
            kPhantomMacPrefix[2],
            static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// With 60 rows per chunk, 130 rows become the instances 1, 2 and 3 with 60, 60 and 10 rows. No
// rows write no value, and perChunk must be at least 1 for the loop to advance.
void putRows(Device& d, const mib::Catalogue& cat, const char* object, const std::vector<Row>& rows,
             std::size_t perChunk) {
    const mib::MibObject* o = cat.find(object);
    // An unknown object is passed over without an error, which is why putChassis looks for
    // chassisAgentRows itself.
    if (!o) return;
    for (std::size_t chunk = 0; chunk * perChunk < rows.size(); ++chunk) {
        std::vector<std::uint8_t> value;
        auto number = static_cast<std::uint16_t>(chunk + 1);
        for (std::size_t i = chunk * perChunk; i < rows.size() && i < (chunk + 1) * perChunk; ++i) {
            // The chunk number precedes each row, high byte first, and equals the last part of the
            // value's identifier.
            value.push_back(static_cast<std::uint8_t>(number >> 8));
            value.push_back(static_cast<std::uint8_t>(number));
            value.insert(value.end(), rows[i].begin(), rows[i].end());
        }
        ObjectId oid = o->oid;
        oid.push_back(number);
        d.put(oid, snmp::Value::octets(value));
    }
}

std::string putSystem(Device& d, const mib::Catalogue& cat, const std::string& what,
                      const std::string& sysObjectId) {
    if (!d.putText(cat, "sysDescr", {}, "Trellanor lab " + what + " " + d.name) ||
        !d.putText(cat, "sysObjectID", {}, sysObjectId) || !d.putText(cat, "sysName", {}, d.name) ||
        !d.putText(cat, "sysUpTime", {}, "0"))
        return "the catalogue lacks the system group";
    return {};
}

// The module must belong to a chassis, as its chassis index is used unchecked; a plain hub has -1.
std::string putChassis(Device& d, const mib::Catalogue& cat, const Cabling& c, int q) {
    const Module& self = c.modules[q];
    const Chassis& box = c.chassis[std::size_t(self.chassis)];
    const auto* serial = cat.find("chassisSerial");
    const auto* mac = cat.find("chassisAgentMac");
    const auto* type = cat.find("chassisType");
    const auto* attachment = cat.find("chassisAttachmentSegment");
    // All objects are looked up before the first put, so an incomplete catalogue leaves the device
    // unchanged.
    if (!serial || !mac || !type || !attachment || !cat.find("chassisAgentRows"))
        return "the catalogue lacks the chassis objects";
    ObjectId zero{0};
    auto at = [](const mib::MibObject* o, ObjectId instance) {
        ObjectId oid = o->oid;
        oid.insert(oid.end(), instance.begin(), instance.end());
        return oid;
    };
    d.put(at(serial, zero), snmp::Value::text(box.serial));
    auto typeId = parseObjectId(box.type);
    if (!typeId) return "chassis " + box.name + ": Type is no identifier";
    d.put(at(type, zero), snmp::Value::objectId(*typeId));
    auto m = self.mac();
    d.put(at(mac, zero), snmp::Value::octets({m.begin(), m.end()}));
    // The agent table: every agent of the chassis, in the slot of its module, port 1.
    std::vector<Row> agents;
    for (int a : c.chassisAgents(q)) {
        Row e{c.modules[a].agentSlot, 0, 1, 0};
        putAddress(e, c.modules[a].address);
        agents.push_back(e);
    }
    putRows(d, cat, "chassisAgentRows", agents, kAgentRowsPerChunk);
    // Every attachment the agent uses lies on its own segment: its module's and the ports
    // through which it reaches the others.
    std::vector<Port> ports{{self.agentSlot, 1}, self.ownPort};
    // Several modules may lie behind one port and repeat it here; the repeats store the same
    // segment at the same instance.
    for (int m2 = 0; m2 < int(c.modules.size()); ++m2)
        if (m2 != q) ports.push_back(c.toward(q, m2));
    for (const Port& p : ports)
        d.put(at(attachment, {p.slot, p.port}), snmp::Value::integer(self.segment));
    return {};
}

// Cuts off the seven characters of "Device ", so the section name must have at least that many.
// Gives -1 for a device that is no module.
int moduleOfSection(const Cabling& c, const std::string& section) {
    return c.find(trim(std::string_view(section).substr(7)));
}

}  // namespace veltrx::lab::cabling
