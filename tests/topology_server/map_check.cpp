/*
 * Compares the maps of a topology run with the network description behind them, and can make such
 * maps in process from the tables that description yields. checkMaps turns addresses back into
 * module indices and gathers differences as text, going on after each one; only an unreadable FN
 * map ends it at once. runInProcess passes one FlatNetwork through linking, hierarchy, bridge data
 * and map building. Each stage reads what the earlier ones left in it, so their order matters, and
 * the first failure returns with the error set.
 */
#include "tests/topology_server/map_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/text.h"
#include "topology_server/seg_map.h"

namespace veltrx::topo::model {

namespace {

std::string text(const NETADDRESS& a) {
    return formatAddress(a);
}

// A linear search giving the index of the first module with this address, or -1. Callers must test
// for -1 before they index with it.
int moduleOf(const Network& net, const NETADDRESS& a) {
    for (std::size_t i = 0; i < net.modules.size(); ++i)
        if (sameAddress(net.modules[i].address, a)) return int(i);
    return -1;
}

// Puts a header in front of a map body so that it has the layout of a finished map. The buffer
// starts zeroed, so header bytes other than the two set here stay 0.
Bytes withHeader(const Bytes& body, std::uint8_t count) {
    Bytes r(kMapBodyOffset + body.size());
    r[kMapHeadOffset + 4] = 2;
    r[kMapHeadOffset + 7] = count;
    std::copy(body.begin(), body.end(), r.begin() + kMapBodyOffset);
    return r;
}

}  // namespace

std::vector<std::string> checkMaps(const Network& net, ByteView fnBytes,
                                   const std::vector<ByteView>& segmentMaps) {
    std::vector<std::string> diffs;
    auto fn = readFNMap(fnBytes);
    if (!fn) return {"the FN map does not read"};
    // Segments: the same partition of the modules that answered.
    std::map<int, std::set<int>> expected;
    for (std::size_t i = 0; i < net.modules.size(); ++i)
        expected[net.modules[i].segment].insert(int(i));
    // Sets of member sets are compared, so segment numbers and their order play no part: {0,1} and
    // {2} match whichever of them the map lists first.
    std::set<std::set<int>> want, got;
    for (auto& [s, members] : expected) want.insert(members);
    for (const auto& seg : fn->segments) {
        std::set<int> members;
        // An address the description lacks goes in as -1, which no expected set holds, so a stray
        // module shows up as a difference in the segments.
        for (const auto& a : seg.nmms) members.insert(moduleOf(net, a));
        if (!members.empty()) got.insert(members);
    }
    if (want != got)
        diffs.push_back(strprintf("segments: %zu expected, %zu found", want.size(), got.size()));
    // Bridges: each active bridge joins the port it sits on and the port of the first
    // module behind it.
    for (const auto& b : net.bridges) {
        // A standby bridge only has to be present in the map; its ports are not compared.
        if (b.status == kBridgeStandby) {
            bool found = false;
            for (const auto& r : fn->bridges)
                found = found || sameAddress(r.head.lpIPAddress, b.address);
            if (!found) diffs.push_back("standby bridge " + text(b.address) + " missing");
            continue;
        }
        // The modules cabled directly to the bridged port. Those deeper down are left out, as they
        // reach the bridge through one of these.
        std::vector<int> behind;
        for (std::size_t i = 0; i < net.modules.size(); ++i)
            if (net.modules[i].parent == b.module && net.modules[i].parentSlot == b.slot &&
                net.modules[i].parentPort == b.port)
                behind.push_back(int(i));
        const FNBridge* record = nullptr;
        for (const auto& r : fn->bridges)
            if (sameAddress(r.head.lpIPAddress, b.address)) record = &r;
        if (!record) {
            diffs.push_back("bridge " + text(b.address) + " missing");
            continue;
        }
        // Slot and port numbers mean something only together with the module they belong to, so
        // all three must match in one port record.
        auto hasPort = [&](const NETADDRESS& nmm, std::uint8_t slot, std::uint8_t port) {
            for (const auto& p : record->ports)
                if (sameAddress(p.lpIntConnIPAddr, nmm) && p.byIntConnSlot == slot &&
                    p.byIntConnPort == port)
                    return true;
            return false;
        };
        if (!hasPort(net.modules[b.module].address, b.slot, b.port))
            diffs.push_back("bridge " + text(b.address) + " lacks its near port");
        // With nothing cabled behind the port there is no far side to find. With several modules
        // there, the port of any one of them is enough.
        bool far = behind.empty();
        for (int m : behind)
            far = far ||
                  hasPort(net.modules[m].address, net.modules[m].ownSlot, net.modules[m].ownPort);
        if (!far) diffs.push_back("bridge " + text(b.address) + " lacks its far port");
    }
    // Parents and ports, from the segment maps: an entry under a box names the box,
    // whose parent is the module.
    std::set<int> seen;
    for (auto bytes : segmentMaps) {
        auto entries = readSegmentMap(bytes);
        if (!entries) {
            diffs.push_back("a segment map does not read");
            continue;
        }
        // Boxes are told apart by the first 11 bytes of their address field, taken as a name.
        // Entries under a box find it by that field, so a name used twice in one map would be
        // ambiguous.
        std::set<std::string> boxNames;
        for (const auto& e : *entries)
            if (e.DeviceType == 1 &&
                !boxNames.insert(std::string(reinterpret_cast<const char*>(&e.NetAddr), 11)).second)
                diffs.push_back("two boxes named alike");
        for (const auto& e : *entries) {
            if (e.DeviceType == 1) continue;
            int m = moduleOf(net, e.NetAddr);
            if (m < 0) {
                diffs.push_back("unknown module " + text(e.NetAddr));
                continue;
            }
            seen.insert(m);
            const auto& mod = net.modules[m];
            if (e.Level == 0) continue;  // the segment's top: its parent is across a bridge
            NETADDRESS parent = e.ParentIPAddress;
            std::uint8_t slot = e.ParentSlot, port = e.ParentPort;
            // A parent address of type 0 may name a box in the same map. The box's own parent,
            // slot and port then take the entry's place, so that the comparison is with the module
            // the box hangs on. When the box is at level 0 that module lies outside this segment,
            // and neither the parent nor the own port is compared.
            bool boxOnTop = false;
            if (parent.type == 0)
                for (const auto& box : *entries)
                    if (box.DeviceType == 1 && sameAddress(box.NetAddr, parent)) {
                        parent = box.ParentIPAddress;
                        slot = box.ParentSlot;
                        port = box.ParentPort;
                        boxOnTop = box.Level == 0;
                    }
            if (boxOnTop) continue;  // the box is the segment's top
            // The test for a negative parent comes first: it reports a root found below the top
            // level and keeps -1 from being used as an index.
            if (mod.parent < 0 || !sameAddress(parent, net.modules[mod.parent].address) ||
                slot != mod.parentSlot || port != mod.parentPort)
                diffs.push_back("parent of " + text(mod.address) + " is " + text(parent) +
                                strprintf(" %u/%u", slot, port));
            if (e.OwnSlot != mod.ownSlot || e.OwnPort != mod.ownPort)
                diffs.push_back("own port of " + text(mod.address));
        }
    }
    // The set counts a module once, however many maps list it. Silent modules are expected too,
    // since the tables of the others name them.
    if (seen.size() != net.modules.size())
        diffs.push_back(
            strprintf("%zu of %zu modules in the segment maps", seen.size(), net.modules.size()));
    return diffs;
}

// Needs at least one module, and module 0 must answer: its table creates the ID table into which
// the others are merged.
Maps runInProcess(const Network& net, const StepTrace& trace) {
    Maps maps;
    const auto& rep = net.modules[0].address;
    FlatNetwork fn(255, rep);
    fn.vInitTHTables();
    auto first = net.nmmTable(0);
    if (!bCreateNMMIDTable(fn, first)) {
        // A failure that left no error code still has to be told from success, where error is 0.
        maps.error = fn.error ? fn.error : TOPO_ERR_NO_TOPOLOGY;
        return maps;
    }
    fn.bCreateAncestorTable();
    bool linked = vAddNMMTableLinks(fn, rep, first);
    // A silent module gives no table, so it is known only through the tables of the others.
    for (std::size_t i = 1; i < net.modules.size() && linked; ++i) {
        if (net.modules[i].silent) continue;
        auto t = net.nmmTable(int(i));
        vMergeNMMTable(fn, net.modules[i].address, t);
        linked = vAddNMMTableLinks(fn, net.modules[i].address, t);
    }
    if (!linked) {
        maps.error = fn.error;
        return maps;
    }
    if (!buildHierarchy(fn, trace)) {
        maps.error = fn.error;
        return maps;
    }
    for (std::size_t i = 0; i < net.modules.size(); ++i) {
        if (net.modules[i].silent) continue;
        const auto& a = net.modules[i].address;
        vUpdateBridgeData(fn, net.bridgeTable(int(i)), fn.byGetAutoSegmentNumber(a), a);
        // As the polling marks the modules that answered both tables.
        fn.bSetNMMIDFlag(a, IdFlag::NMMTableReceived, true);
        fn.bSetNMMIDFlag(a, IdFlag::BridgeTableReceived, true);
    }
    auto body = bBuildFNMapResponse(fn);
    if (!body) {
        maps.error = fn.error;
        return maps;
    }
    maps.fn = withHeader(body->bytes, body->bridgeCount);
    std::uint8_t boxes = 2;
    // The counter is wider than the segment number passed on, so the loop still ends when there
    // are 255 segments.
    for (unsigned s = 1; s <= fn.fn.segmentCount; ++s) {
        auto built = bCreateOrvikMap(fn, static_cast<std::uint8_t>(s), boxes, trace);
        if (!built) {
            maps.error = fn.error;
            return maps;
        }
        const auto& entries = *built;
        Bytes b(entries.size() * sizeof(stSEGMAPENTRY));
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!entries.empty()) std::memcpy(b.data(), entries.data(), b.size());
        maps.segments.push_back(withHeader(b, static_cast<std::uint8_t>(entries.size())));
    }
    return maps;
}

}  // namespace veltrx::topo::model
