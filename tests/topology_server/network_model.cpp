/*
 * Builds described networks and derives from them the tables and reply blocks their modules would
 * answer. The cabling is a tree held as parent indices into the module vector, and bridges name
 * their module by the same index, so the order of modules must not change once links are set.
 * Walks up that tree decide through which port one module reaches another; nmmTable and
 * bridgeTable rest on this, and the reply and recording functions wrap their results. The
 * generators add a parent before its children, which keeps the walks finite.
 */
#include "tests/topology_server/network_model.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace veltrx::topo::model {

// Climbs from m toward the root, so a module counts as inside its own subtree. The root's parent
// of -1 ends the walk.
bool Network::inSubtree(int m, int top) const {
    for (int x = m; x >= 0; x = modules[x].parent)
        if (x == top) return true;
    return false;
}

// Counts the links up to the root, which itself has depth 0.
int Network::depth(int m) const {
    int d = 0;
    for (int x = modules[m].parent; x >= 0; x = modules[x].parent) ++d;
    return d;
}

// If no ancestor of m, nor m itself, is a child of q, then m lies above or beside q and is reached
// through q's own port. In the sample network module 0 reaches module 5 by way of module 1, so on
// 2/3, while module 5 reaches module 0 on its own 1/1.
std::pair<std::uint8_t, std::uint8_t> Network::portToward(int q, int m) const {
    // Down: the child of q whose subtree holds m.
    for (int x = m; x >= 0; x = modules[x].parent)
        if (modules[x].parent == q) return {modules[x].parentSlot, modules[x].parentPort};
    return {modules[q].ownSlot, modules[q].ownPort};
}

NMMTable Network::nmmTable(int q) const {
    // Modules reached through the same port share a group, and the map keeps groups in slot and
    // port order. For module 0 of the sample network they are 2/3 with modules 1 and 5, and 2/5
    // with modules 2, 3 and 4: two links, whose entries give 2 and 3 modules seen.
    std::map<std::pair<int, int>, std::vector<int>> groups;
    for (int m = 0; m < int(modules.size()); ++m)
        if (m != q) groups[portToward(q, m)].push_back(m);
    NMMTable t;
    stNMMTABLE self{};
    const auto& me = modules[q];
    self.bySlot = me.ownSlot;
    self.byPort = me.ownPort;
    self.lpNMMIPAddress = me.address;
    // The index spread over two bytes gives each module its own MAC, the same in its own table and
    // in those of the others.
    self.mac[5] = static_cast<std::uint8_t>(q);
    self.mac[4] = static_cast<std::uint8_t>(q >> 8);
    self.byChassisType = me.chassisType;
    self.byBackplaneType = me.backplaneType;
    self.byLocalSegment = 1;
    self.byNumNMMLinks = static_cast<std::uint8_t>(groups.size());
    self.byNMMStatus = 2;
    t.push_back(self);
    for (const auto& [port, members] : groups)
        for (int m : members) {
            stNMMTABLE e{};
            e.bySlot = static_cast<std::uint8_t>(port.first);
            e.byPort = static_cast<std::uint8_t>(port.second);
            e.lpNMMIPAddress = modules[m].address;
            e.mac[5] = static_cast<std::uint8_t>(m);
            e.mac[4] = static_cast<std::uint8_t>(m >> 8);
            e.byChassisType = modules[m].chassisType;
            e.byBackplaneType = modules[m].backplaneType;
            e.byLocalSegment = modules[m].segment == me.segment ? 1 : 0;
            e.byNumberOfNMMSeen = static_cast<std::uint8_t>(members.size());
            // The slot in this entry belongs to the answering module, so the slot type is also
            // taken from it and not from module m.
            e.bySlotType = me.slotType;
            e.byNMMStatus = 2;
            t.push_back(e);
        }
    return t;
}

BridgeTable Network::bridgeTable(int q) const {
    BridgeTable t;
    const auto& me = modules[q];
    for (const auto& b : bridges) {
        // The bridge's near side faces b.module's segment; its far side the modules
        // cabled behind its port.
        bool behind = false;
        for (int x = q; x >= 0; x = modules[x].parent)
            if (modules[x].parent == b.module && modules[x].parentSlot == b.slot &&
                modules[x].parentPort == b.port)
                behind = true;
        int segment = behind ? b.farSegment : modules[b.module].segment;
        if (me.segment != segment) continue;
        stTH_LOCBRIDGETABLE e{};
        e.lpBridgeIPAddress = b.address;
        e.byBridgeMacAddr[5] = b.address.value[3];
        e.byBridgeType = 2;
        e.byBridgeStatus = b.status;
        // The module that holds the bridge hears it on the bridged port itself. One behind it
        // hears it through its own port, and one on the near side through the port that leads to
        // the holder.
        std::pair<std::uint8_t, std::uint8_t> port;
        if (q == b.module)
            port = {b.slot, b.port};
        else if (behind)
            port = {me.ownSlot, me.ownPort};
        else
            port = portToward(q, b.module);
        e.byHeardSlotNumber = port.first;
        e.byHeardPortNumber = port.second;
        e.byHeardSlotModTyp = me.slotType;
        // Hello port 1 faces the holder's side and port 2 the far side.
        e.byHelloPortNumber = behind ? 2 : 1;
        e.byHelloPortType = 2;
        e.byHelloPortStatus = b.status;
        t.push_back(e);
    }
    if (t.empty()) {
        // A module that hears no bridge answers one entry that is ignored.
        stTH_LOCBRIDGETABLE none{};
        none.lpBridgeIPAddress = me.address;
        t.push_back(none);
    }
    return t;
}

Network randomNetwork(unsigned seed, std::size_t n) {
    std::mt19937 rng(seed);
    // Every choice draws from one generator, so adding, removing or reordering draws changes the
    // network that a seed gives. The distribution's algorithm is left to the standard library, so
    // another library may give another network for the same seed.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Network net;
    bool deep = seed % 2 == 0;
    int segments = 1;
    std::map<std::pair<int, int>, int> usedPorts;  // (module, port) -> children
    for (std::size_t i = 0; i < n; ++i) {
        Module m;
        m.address = ipAddress(10, static_cast<std::uint8_t>(1 + i / 250),
                              static_cast<std::uint8_t>(i % 250 / 100),
                              static_cast<std::uint8_t>(1 + i % 100));
        if (i > 0) {
            int parent;
            // A deep network takes the parent from the last three modules, a wide one from all
            // earlier ones. Climbing while the parent is at depth 29 or more keeps modules at
            // depth 29 or less.
            parent = deep ? pick(std::max<int>(0, int(i) - 3), int(i) - 1) : pick(0, int(i) - 1);
            while (net.depth(parent) >= 29) parent = net.modules[parent].parent;
            m.parent = parent;
            m.ownSlot = 1;
            m.ownPort = 1;
            m.parentSlot = static_cast<std::uint8_t>(pick(2, 4));
            int port = 0;
            // Now and then the port of an earlier module on that parent, so that two
            // modules hang behind one port.
            if (pick(0, 5) == 0)
                for (const auto& [key, count] : usedPorts)
                    if (key.first == parent && count == 1) port = key.second;
            // Port 0 means that no port is being shared. The draw repeats until it finds a number
            // unused on this parent, which must have one left among its 199.
            if (port == 0) {
                do port = pick(2, 200);
                while (usedPorts.count({parent, port}));
            }
            // Splits the port number into slot and port without collisions: 137 becomes 3/38 and
            // 200 becomes 4/1.
            m.parentSlot = static_cast<std::uint8_t>(2 + port / 100);
            m.parentPort = static_cast<std::uint8_t>(port % 100 + 1);
            // Holds the count before this module: 0 for the first on the port, 1 for the second.
            // Only ports with a count of 1 are offered for sharing, so a port never gets a third.
            int shared = usedPorts[{parent, port}]++;
            m.segment = net.modules[parent].segment;
            // Only the first module on a port can bring a bridge. Adding one for the second would
            // leave the first on the wrong segment.
            if (shared == 0 && pick(0, 3) == 0 && segments < 200) {
                Bridge b;
                b.address = ipAddress(10, 200, static_cast<std::uint8_t>(net.bridges.size() / 200),
                                      static_cast<std::uint8_t>(1 + net.bridges.size() % 200));
                b.module = parent;
                b.slot = m.parentSlot;
                b.port = m.parentPort;
                b.farSegment = ++segments;
                net.bridges.push_back(b);
                m.segment = b.farSegment;
            } else if (shared > 0) {
                // The second module on a port must lie on the same segment as the first, so it
                // takes the far segment if that port is bridged and otherwise keeps the parent's.
                for (const auto& b : net.bridges)
                    if (b.module == parent && b.slot == m.parentSlot && b.port == m.parentPort)
                        m.segment = b.farSegment;
            }
        }
        net.modules.push_back(m);
    }
    return net;
}

// A root with children modules on its ports, perPort of them behind each port; with
// bridged, every port is bridged to a segment of its own.
Network starNetwork(std::size_t children, std::size_t perPort, bool bridged) {
    Network net;
    net.modules.push_back({.address = ipAddress(10, 1, 0, 1)});
    for (std::size_t i = 0; i < children; ++i) {
        // Consecutive children fill one port before the next, so perPort must not be 0. With
        // perPort 2, child 5 falls on port index 2, which is 2/3; index 24 starts the next slot at
        // 3/1.
        std::size_t port = i / perPort;
        Module m;
        m.address = ipAddress(10, 1, static_cast<std::uint8_t>(1 + i / 200),
                              static_cast<std::uint8_t>(1 + i % 200));
        m.parent = 0;
        m.parentSlot = static_cast<std::uint8_t>(2 + port / 24);
        m.parentPort = static_cast<std::uint8_t>(1 + port % 24);
        if (bridged) {
            m.segment = static_cast<int>(2 + port);
            // The first child of each port adds the bridge, so children sharing a port share one
            // bridge and one far segment.
            if (i % perPort == 0)
                net.bridges.push_back(
                    {.address = ipAddress(10, 200, 0, static_cast<std::uint8_t>(1 + port)),
                     .module = 0,
                     .slot = m.parentSlot,
                     .port = m.parentPort,
                     .farSegment = m.segment});
        }
        net.modules.push_back(m);
    }
    return net;
}

Network chainNetwork(std::size_t n) {
    Network net;
    for (std::size_t i = 0; i < n; ++i) {
        Module m;
        m.address = ipAddress(10, 1, 0, static_cast<std::uint8_t>(1 + i));
        // The first module gets parent -1 and so becomes the root. The last address byte is i + 1,
        // so addresses repeat once the chain is longer than 256.
        m.parent = int(i) - 1;
        m.parentSlot = i ? 2 : 0;
        m.parentPort = i ? 1 : 0;
        net.modules.push_back(m);
    }
    return net;
}

Network sampleNetwork() {
    Network net;
    auto add = [&](std::uint8_t last, int parent, std::uint8_t slot, std::uint8_t port,
                   int segment) {
        Module m;
        m.address = ipAddress(10, 1, 0, last);
        m.parent = parent;
        m.parentSlot = slot;
        m.parentPort = port;
        m.segment = segment;
        net.modules.push_back(m);
    };
    // The position in this list is the index that later parents and the bridges below refer to; a
    // module put in between would shift them.
    add(1, -1, 0, 0, 1);  // 0: the representative
    add(2, 0, 2, 3, 1);   // 1
    add(3, 0, 2, 5, 2);   // 2: behind bridge 10.1.9.1
    add(4, 2, 3, 1, 2);   // 3
    add(5, 2, 3, 1, 2);   // 4: two hubs behind one port of module 2
    add(6, 1, 2, 7, 3);   // 5: behind bridge 10.1.9.2
    net.bridges.push_back({ipAddress(10, 1, 9, 1), 0, 2, 5, 2, 2});
    net.bridges.push_back({ipAddress(10, 1, 9, 3), 0, 2, 5, 2, 3});  // standby beside it
    net.bridges.push_back({ipAddress(10, 1, 9, 2), 1, 2, 7, 3, 2});
    return net;
}

std::vector<std::uint8_t> nmmTableReply(const NMMTable& table) {
    // One zeroed entry follows the table and is not included in the count.
    std::vector<std::uint8_t> r(kNMMTableEntriesOffset + (table.size() + 1) * sizeof(stNMMTABLE));
    LeUint16 count = static_cast<std::uint16_t>(table.size());
    std::memcpy(r.data() + kNMMTableCountOffset, &count, 2);
    std::memcpy(r.data() + kNMMTableEntriesOffset, table.data(), table.size() * sizeof(stNMMTABLE));
    return r;
}

std::vector<std::uint8_t> bridgeTableReply(const BridgeTable& table) {
    std::vector<std::uint8_t> r(kBridgeEntriesOffset +
                                (table.size() + 1) * sizeof(stTH_LOCBRIDGETABLE));
    writeBridgeTable(MutableByteView(r.data(), r.size()), table);
    return r;
}

}  // namespace veltrx::topo::model

#include "services/topology_maps/record_file.h"
#include "translator/request_block.h"

namespace veltrx::topo::model {

namespace {
std::vector<std::uint8_t> replyBlock(std::uint16_t service, const NETADDRESS& agent,
                                     std::vector<std::uint8_t> body) {
    // The resize must come before the pointer is taken, as it may move the storage. The header
    // fields then overlay the start of the body, whose own data therefore has to begin at or after
    // kHeaderSize.
    body.resize(std::max<std::size_t>(body.size(), kHeaderSize) + 52, 0);
    auto* r = reinterpret_cast<xltr::stXLTR_REQUEST*>(body.data());
    r->xr_service = service;
    r->xr_agent = agent;
    r->xr_version = 1;
    r->xr_path = 1;
    r->xr_fixedBuf = 1;
    // The size counts what follows the header, with the 52 added bytes included.
    r->xr_bufSize = static_cast<std::uint16_t>(body.size() - kHeaderSize);
    return body;
}
}  // namespace

std::vector<std::vector<std::uint8_t>> recordedReplies(const Network& net) {
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> oid(kHeaderSize + 2 + 20);
    const std::uint16_t ids[] = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1};
    // The number of identifiers comes first, then from offset 2 each one as two bytes, low byte
    // first: 32473 is 0x7ED9 and is stored as D9 7E.
    oid[kHeaderSize] = 10;
    for (int i = 0; i < 10; ++i) {
        oid[kHeaderSize + 2 + 2 * i] = static_cast<std::uint8_t>(ids[i]);
        oid[kHeaderSize + 3 + 2 * i] = static_cast<std::uint8_t>(ids[i] >> 8);
    }
    out.push_back(replyBlock(SVC_SYS_OBJECT_ID, net.modules[0].address, oid));
    for (std::size_t i = 0; i < net.modules.size(); ++i) {
        // A silent module adds no table replies. The object ID reply above is added for module 0
        // in any case.
        if (net.modules[i].silent) continue;
        out.push_back(
            replyBlock(SVC_NMM_TABLE, net.modules[i].address, nmmTableReply(net.nmmTable(int(i)))));
        out.push_back(replyBlock(SVC_BRIDGE_TABLE, net.modules[i].address,
                                 bridgeTableReply(net.bridgeTable(int(i)))));
    }
    return out;
}

bool writeRecording(const Network& net, const std::string& path) {
    RecordFile f;
    // The first create or append that fails ends the call with false, and later replies are not
    // tried.
    if (!f.create(path)) return false;
    for (const auto& r : recordedReplies(net))
        if (!f.append(r)) return false;
    return true;
}

}  // namespace veltrx::topo::model

namespace veltrx::topo::model {

// Works on its own copy, so the caller's network is unchanged. With net 20 and base 10, modules
// move to 10.20.x.x, bridges to 10.120.x.x and segment 1 becomes 11. The offset of 100 keeps
// bridge addresses apart from module addresses.
Network relocated(Network n, std::uint8_t net, int segmentBase) {
    for (auto& m : n.modules) {
        m.address.value[1] = net;
        m.segment += segmentBase;
    }
    for (auto& b : n.bridges) {
        b.address.value[1] = static_cast<std::uint8_t>(net + 100);
        b.farSegment += segmentBase;
    }
    return n;
}

// The modules of b follow those of a, so its parent and bridge indices move up by the size of a; a
// root keeps -1, and the result has both roots. Addresses and segment numbers are copied
// unchanged, so b needs its own ranges beforehand, as relocated gives, or equal segment numbers
// would count as one segment.
Network joined(const Network& a, const Network& b) {
    Network out = a;
    int base = int(a.modules.size());
    for (auto m : b.modules) {
        if (m.parent >= 0) m.parent += base;
        out.modules.push_back(m);
    }
    for (auto br : b.bridges) {
        br.module += base;
        out.bridges.push_back(br);
    }
    return out;
}

}  // namespace veltrx::topo::model
