/*
 * Turns a network's segment links into the serialised map body, and joins finished maps. Links
 * first become work records of one bridge and two ports; records with the same bridge address are
 * then merged, and surplus clouds between the same two bridges are dropped. The segment list is
 * appended last, because the cloud step parses and rewrites the whole bridge area. Counts are
 * stored as bytes, so a bridge, port or cloud total that does not fit makes the build return
 * nothing. Segment names come from the topology and link tables, which must be filled beforehand.
 */
#include "topology_server/fn_map.h"

#include <cstring>
#include <type_traits>

#include "platform/core/text.h"
#include "topology_server/trace.h"

namespace veltrx::topo {

namespace {

// Appends a record's bytes, as they lie in a block.
template <typename T>
void appendRecord(Bytes& out, const T& record) {
    // An alignment of 1 rules out padding between members, so the bytes appended are the record's
    // fields and nothing else.
    static_assert(alignof(T) == 1 && std::is_trivially_copyable_v<T>);
    ByteView bytes(&record, sizeof record);
    out.insert(out.end(), bytes.data(), bytes.data() + bytes.size());
}

constexpr std::uint8_t kPortOther = 0;
constexpr std::uint8_t kPortEther = 2;
constexpr std::uint8_t kPortNonManageable = 7;
constexpr std::uint8_t kStatusActive = 2;
constexpr std::uint8_t kStatusOther = 1;

bool isChassisModuleType(std::uint8_t t) {
    return t == 24 || t == 25 || t == 32 || t == 33 || t == 90;
}

// Describes a side that has no bridge address. The head's address stays null, which keeps
// MergeMultiportLinks from merging placeholders with one another. A module of type 24 gives number
// 18 and type 97, one of type 11 number 16 and type 99.
void placeholder(stFNBRIDGEHEAD& h, std::uint8_t moduleType) {
    if (moduleType == 18) {
        h.byBridgeNumber = 17;
        h.byBridgeType = 98;
    } else if (isChassisModuleType(moduleType)) {
        h.byBridgeNumber = 18;
        h.byBridgeType = 97;
    } else {
        h.byBridgeNumber = 16;
        h.byBridgeType = 99;
    }
    h.byBridgeStatus = kStatusOther;
}

// Fills the head and one port from the same link side, but neither the port's connection nor the
// port count, which callers must add. A connected module of type 18 overrides the bridge type that
// the side reports.
void bridgeFrom(stFNBRIDGEHEAD& h, stFNBRIDGEPORT& p, const stTH_LINKSIDE& s) {
    h.byBridgeNumber = 0;
    h.lpIPAddress = s.BridgeIP;
    std::memcpy(h.mac, s.BridgePhysicalAdr, 6);
    h.byBridgeType = s.ConnectMod == 18 ? 98 : s.BridgeType;
    h.byBridgeStatus = s.BridgeStatus;
    p.byPortNumber = s.BrPortNumber;
    p.byPortType = s.BrPortType;
    p.byPortStatus = s.BrPortStatus;
}

void plainPort(stFNBRIDGEPORT& p) {
    p.byPortNumber = 0;
    p.byPortType = kPortEther;
    p.byPortStatus = kStatusActive;
}

void connection(stFNBRIDGEPORT& p, const stTH_LINKSIDE& s, const NETADDRESS& name) {
    p.lpPortSegmentIP = name;
    p.lpIntConnIPAddr = s.lpConnectNMM;
    p.byIntConnSlot = s.ConnectSlot;
    p.byIntConnPort = s.ConnectPort;
    p.byIntConnModType = s.ConnectMod;
}

// The number goes into a different byte for the two kinds, so cloud 5 between bridges and a drop
// on segment 5 get different addresses. Between bridges the connection address carries it too:
// samePortConnection compares connections, and without it two clouds of one bridge would count as
// one port. The address type stays 0, which is what isCloud tests.
void cloudPort(stFNBRIDGEPORT& p, std::uint8_t cloud, bool betweenBridges) {
    p = {};
    p.byPortNumber = kPortOther;
    p.byPortType = kPortNonManageable;
    p.byPortStatus = kStatusActive;
    if (betweenBridges) {
        p.lpPortSegmentIP.value[3] = cloud;
        p.lpIntConnIPAddr.value[3] = cloud;
    } else {
        p.lpPortSegmentIP.value[0] = cloud;
    }
}

bool samePortConnection(const stFNBRIDGEPORT& a, const stFNBRIDGEPORT& b) {
    return sameAddress(a.lpIntConnIPAddr, b.lpIntConnIPAddr) &&
           a.byIntConnSlot == b.byIntConnSlot && a.byIntConnPort == b.byIntConnPort;
}

}  // namespace

// The caller's known segments come before the link list, and the first null address ends them.
// After that the levels are searched from 0 upward and the first entry with the segment number
// gives the name. No match yields a null address.
NETADDRESS vGetSegmentName(const FlatNetwork& net, std::uint8_t segment,
                           const std::vector<NETADDRESS>& knownSegments) {
    for (const auto& k : knownSegments) {
        if (isNull(k)) break;
        if (const auto* r = net.record(k); r && r->AutoSegmentNumber == segment) return k;
    }
    for (std::size_t j = 0; j < kHubLevels; ++j)
        for (auto at : levelChain(net, j))
            if (net.linkList[at].byAutoSegNum == segment) return net.linkList[at].lpIPAddress;
    return NETADDRESS{};
}

std::vector<stFNWORKRECORD> buildWorkRecords(FlatNetwork& net,
                                             const std::vector<NETADDRESS>& known) {
    std::vector<stFNWORKRECORD> work;
    const std::size_t ends = net.fn.segmentLinkEnds;
    auto name = [&](std::uint8_t s) { return vGetSegmentName(net, s, known); };
    // Makes one half of a link that is split by a cloud: port 0 leads to the module's segment,
    // port 1 to the cloud. The other half gets the same cloud number, which ties the two together.
    auto fromSide = [&](const stTH_LINKSIDE& s, std::uint8_t cloud) {
        stFNWORKRECORD w{};
        if (!isNull(s.BridgeIP)) {
            bridgeFrom(w.head, w.port[0], s);
        } else {
            placeholder(w.head, s.ConnectMod);
            plainPort(w.port[0]);
        }
        connection(w.port[0], s, name(s.SegmentNumber));
        cloudPort(w.port[1], cloud, true);
        w.head.byBridgePortCount = 2;
        work.push_back(w);
    };
    for (std::size_t i = 0; i < linkRecordCount(net); ++i) {
        const auto& l = net.segmentLinks[i];
        // A multi-drop link is described by its b side; the a side lends just its segment number,
        // as the cloud. With no more than one link end there is no cloud port, and port 1 stays
        // zeroed but is still counted.
        if (l.MultiDropPort) {
            stFNWORKRECORD w{};
            bool bridge = !isNull(l.b.BridgeIP);
            if (bridge)
                bridgeFrom(w.head, w.port[0], l.b);
            else if (ends > 1)
                placeholder(w.head, l.b.ConnectMod);
            if (!bridge) plainPort(w.port[0]);
            connection(w.port[0], l.b, name(l.b.SegmentNumber));
            if (ends > 1) cloudPort(w.port[1], l.a.SegmentNumber, false);
            w.head.byBridgePortCount = 2;
            work.push_back(w);
            continue;
        }
        bool aBridge = !isNull(l.a.BridgeIP), bBridge = !isNull(l.b.BridgeIP);
        // Both sides name the same bridge, so the link becomes that bridge with one port per side.
        // The head is taken from side a; the one filled from side b is dropped.
        if (aBridge && bBridge && sameAddress(l.a.BridgeIP, l.b.BridgeIP)) {
            stFNWORKRECORD w{};
            bridgeFrom(w.head, w.port[0], l.a);
            connection(w.port[0], l.a, name(l.a.SegmentNumber));
            stFNBRIDGEHEAD ignored{};
            bridgeFrom(ignored, w.port[1], l.b);
            connection(w.port[1], l.b, name(l.b.SegmentNumber));
            w.head.byBridgePortCount = 2;
            work.push_back(w);
            continue;
        }
        // No bridge is known and at least one module does not bridge, so a single placeholder
        // stands between the two segments. One chassis module is enough for the chassis values:
        // types 24 and 40 give number 18 and type 97.
        if (!aBridge && !bBridge &&
            (!isBridgingModuleType(l.a.ConnectMod) || !isBridgingModuleType(l.b.ConnectMod))) {
            stFNWORKRECORD w{};
            bool chassis =
                isChassisModuleType(l.a.ConnectMod) || isChassisModuleType(l.b.ConnectMod);
            w.head.byBridgeNumber = chassis ? 18 : 16;
            w.head.byBridgeType = chassis ? 97 : 99;
            w.head.byBridgeStatus = kStatusOther;
            plainPort(w.port[0]);
            connection(w.port[0], l.a, name(l.a.SegmentNumber));
            plainPort(w.port[1]);
            connection(w.port[1], l.b, name(l.b.SegmentNumber));
            w.head.byBridgePortCount = 2;
            work.push_back(w);
            continue;
        }
        // The counter is a byte and would wrap to 0 after 255. The link is skipped, and
        // bBuildFNMapResponse turns the error into no map at all.
        if (net.fn.nextTempSegment == 255) {
            net.error = TOPO_ERR_TABLE_OVERFLOW;
            continue;
        }
        // What is left are two devices joined by a cloud with a fresh number. With t = 1, side a
        // becomes a bridge with its own segment and cloud 1, side b another with its segment and
        // cloud 1. A b side on segment 0 gets no record.
        std::uint8_t t = ++net.fn.nextTempSegment;
        fromSide(l.a, t);
        if (l.b.SegmentNumber != 0) fromSide(l.b, t);
    }
    return work;
}

// Bridges keep the order of their first appearance. If one bridge has a record with port P and
// cloud 1 and another with P and cloud 2, the result is one bridge with P, cloud 1 and cloud 2,
// because P's connection is already present. The bridge count is written on success only.
std::optional<Bytes> MergeMultiportLinks(const std::vector<stFNWORKRECORD>& work,
                                         std::uint8_t* bridgeCount, const StepTrace& trace) {
    std::vector<bool> taken(work.size(), false);
    Bytes out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        FNBridge b{work[i].head, {work[i].port[0], work[i].port[1]}};
        if (trace)
            trace(4,
                  formatAddress(b.head.lpIPAddress) + strprintf(", New Br Count =%zu", count + 1));
        // A null address names no bridge, so two such records cannot be known to mean the same
        // device and stay apart.
        if (!isNull(b.head.lpIPAddress) && work.size() > 1)
            for (std::size_t k = i + 1; k < work.size(); ++k) {
                if (taken[k] || !sameAddress(work[k].head.lpIPAddress, b.head.lpIPAddress))
                    continue;
                taken[k] = true;
                if (trace)
                    trace(4, strprintf(", merging w/ %zu th Br ", count + 1) +
                                 formatAddress(work[k].head.lpIPAddress));
                for (const auto& p : work[k].port) {
                    bool present = false;
                    for (const auto& q : b.ports) present = present || samePortConnection(p, q);
                    if (!present) b.ports.push_back(p);
                }
            }
        if (b.ports.size() > 255 || ++count > 255) return std::nullopt;
        b.head.byBridgePortCount = static_cast<std::uint8_t>(b.ports.size());
        for (auto& p : b.ports) std::memset(p.reserved, 0, sizeof p.reserved);
        appendRecord(out, b.head);
        for (const auto& p : b.ports) appendRecord(out, p);
    }
    *bridgeCount = static_cast<std::uint8_t>(count);
    return out;
}

namespace {

Bytes serialise(const std::vector<FNBridge>& bridges) {
    Bytes out;
    // Working on a copy lets the port count be taken afresh from the ports, which vMergeClouds
    // needs after dropping some, without changing the caller's bridges.
    for (auto b : bridges) {
        b.head.byBridgePortCount = static_cast<std::uint8_t>(b.ports.size());
        appendRecord(out, b.head);
        for (const auto& p : b.ports) appendRecord(out, p);
    }
    return out;
}

bool isCloud(const stFNBRIDGEPORT& p) {
    return p.lpPortSegmentIP.type == 0;
}

}  // namespace

// If bridges A and B are joined by clouds 1 and 2, cloud 1 of A leads to B, cloud 2 does as well,
// and cloud 2 is marked at both ends, leaving one cloud between them. Ports are removed but never
// bridges, so the caller's bridge count stays right.
void vMergeClouds(Bytes& area, std::uint8_t bridgeCount) {
    auto bridges = parseBridges(ByteView(area.data(), area.size()), bridgeCount, nullptr);
    std::vector<std::vector<bool>> marked(bridges.size());
    for (std::size_t i = 0; i < bridges.size(); ++i)
        marked[i].assign(bridges[i].ports.size(), false);
    // Looking at the bridges after i is enough, since a pair is handled when the earlier of the
    // two is at i.
    auto findAfter =
        [&](std::size_t i,
            const NETADDRESS& cloud) -> std::optional<std::pair<std::size_t, std::size_t>> {
        for (std::size_t x = i + 1; x < bridges.size(); ++x)
            for (std::size_t k = 0; k < bridges[x].ports.size(); ++k)
                if (sameAddress(bridges[x].ports[k].lpPortSegmentIP, cloud)) return std::pair{x, k};
        return std::nullopt;
    };
    for (std::size_t i = 0; i + 1 < bridges.size(); ++i) {
        auto& ports = bridges[i].ports;
        for (std::size_t j = 0; j + 1 < ports.size(); ++j) {
            if (!isCloud(ports[j]) || marked[i][j]) continue;
            auto first = findAfter(i, ports[j].lpPortSegmentIP);
            if (!first) continue;
            const auto& x = bridges[first->first].head.lpIPAddress;
            for (std::size_t k = j + 1; k < ports.size(); ++k) {
                if (!isCloud(ports[k]) || marked[i][k]) continue;
                auto other = findAfter(i, ports[k].lpPortSegmentIP);
                if (!other || !sameAddress(bridges[other->first].head.lpIPAddress, x)) continue;
                marked[i][k] = true;
                marked[other->first][other->second] = true;
            }
        }
    }
    // Ports are removed once the search is over, because the marks go by port position and an
    // earlier removal would shift them.
    for (std::size_t i = 0; i < bridges.size(); ++i) {
        std::vector<stFNBRIDGEPORT> keep;
        for (std::size_t k = 0; k < bridges[i].ports.size(); ++k)
            if (!marked[i][k]) keep.push_back(bridges[i].ports[k]);
        bridges[i].ports = std::move(keep);
    }
    area = serialise(bridges);
}

std::optional<FNMapBody> bBuildFNMapResponse(FlatNetwork& net, const std::vector<NETADDRESS>& known,
                                             const StepTrace& trace) {
    auto work = buildWorkRecords(net, known);
    if (net.error == TOPO_ERR_TABLE_OVERFLOW) return std::nullopt;
    if (trace)
        trace(2, strprintf("----- MergeMultiportLinks() entry, Br Count = %zu\r\n", work.size()) +
                     vDumpOldFNResponse(work));
    FNMapBody body;
    auto bridges = MergeMultiportLinks(work, &body.bridgeCount, trace);
    if (!bridges) {
        net.error = TOPO_ERR_TABLE_OVERFLOW;
        return std::nullopt;
    }
    if (trace)
        trace(4,
              strprintf("\r\nMergeMultiportLinks() done, new Br Count = %u\r\n", body.bridgeCount));
    if (body.bridgeCount > 1) {
        if (trace) trace(2, "----- vMergeClouds() entry -----\r\n");
        vMergeClouds(*bridges, body.bridgeCount);
        if (trace) trace(4, "----- vMergeClouds() exit -----\r\n");
    }
    net.fn.bridges = body.bridgeCount;
    body.bytes = std::move(*bridges);
    vFillFNSegmentList(net, body.bytes, known);
    return body;
}

void vFillFNSegmentList(const FlatNetwork& net, Bytes& out,
                        const std::vector<NETADDRESS>& knownSegments) {
    out.push_back(net.fn.nmmCount);
    out.push_back(net.fn.segmentCount);
    // The counter is wider than a byte: with 255 segments a byte would wrap to 0 and the loop
    // would not end.
    for (unsigned s = 1; s <= net.fn.segmentCount; ++s) {
        appendRecord(out, vGetSegmentName(net, static_cast<std::uint8_t>(s), knownSegments));
        // The place of the count is kept as an index, because later appends may move the buffer.
        std::size_t countAt = out.size();
        out.push_back(0);
        unsigned k = 0;
        for (std::size_t i = 0; i < net.fn.nmmCount; ++i) {
            const auto& r = net.topology[i];
            if (r.AutoSegmentNumber != s) continue;
            appendRecord(out, r.lpIPAddress);
            ++k;
        }
        out[countAt] = static_cast<std::uint8_t>(k);
    }
    // After the segments, the modules whose own tables never came: the map shows them
    // where the others list them, and the client can say so.
    auto silent = unansweredModules(net);
    out.push_back(static_cast<std::uint8_t>(silent.size()));
    for (const auto& a : silent) appendRecord(out, a);
}

std::vector<NETADDRESS> unansweredModules(const FlatNetwork& net) {
    std::vector<NETADDRESS> out;
    for (std::size_t i = 0; i < net.fn.nmmCount; ++i) {
        const auto& a = net.topology[i].lpIPAddress;
        // One missing table of the two is enough to list a module, and it is listed once even if
        // both are missing.
        if (!net.bGetNMMIDFlag(a, IdFlag::NMMTableReceived) ||
            !net.bGetNMMIDFlag(a, IdFlag::BridgeTableReceived))
            out.push_back(a);
    }
    return out;
}

// Four link ends, two segments and ten NMMs give 299 + 498 + 24 + 220 = 1041 bytes.
// bFillFNMapResponse allocates more when the real body is larger.
std::uint32_t fnMapResponseSize(const FlatNetwork& net) {
    return 299u + 83u * (net.fn.segmentLinkEnds + 2u) + 12u * net.fn.segmentCount +
           22u * net.fn.nmmCount;
}

std::optional<Bytes> mergeFNMaps(ByteView accumulated, ByteView next) {
    auto a = readFNMap(accumulated), b = readFNMap(next);
    if (!a || !b) return std::nullopt;
    // The sums are made in a type wider than the bytes they are stored in, so 200 and 100 modules
    // show as 300 and are refused instead of wrapping to 44.
    if (a->bridges.size() + b->bridges.size() > 255 || a->nmmCount + b->nmmCount > 255 ||
        a->segments.size() + b->segments.size() > 255 ||
        a->unanswered.size() + b->unanswered.size() > 255)
        return std::nullopt;
    for (auto* m : {&*a, &*b})
        if (!m->bridges.empty()) {
            m->bridges[0].head.byBridgeType = 2;
            m->bridges[0].head.byBridgeStatus = 2;
        }
    // The copied head still holds the bridge count of the accumulated map; the sum is written over
    // it at the end.
    Bytes out(accumulated.data(), accumulated.data() + kMapBodyOffset);
    auto all = a->bridges;
    all.insert(all.end(), b->bridges.begin(), b->bridges.end());
    auto area = serialise(all);
    out.insert(out.end(), area.begin(), area.end());
    out.push_back(static_cast<std::uint8_t>(a->nmmCount + b->nmmCount));
    out.push_back(static_cast<std::uint8_t>(a->segments.size() + b->segments.size()));
    for (const auto* m : {&*a, &*b})
        for (const auto& s : m->segments) {
            appendRecord(out, s.name);
            out.push_back(static_cast<std::uint8_t>(s.nmms.size()));
            for (std::size_t i = 0; i < s.nmms.size(); ++i) {
                // A named segment lists its own name first. It replaces the NMM in that place
                // instead of adding one, so the count written above still holds.
                const NETADDRESS& x = i == 0 && !isNull(s.name) ? s.name : s.nmms[i];
                appendRecord(out, x);
            }
        }
    out.push_back(static_cast<std::uint8_t>(a->unanswered.size() + b->unanswered.size()));
    for (const auto* m : {&*a, &*b})
        for (const auto& x : m->unanswered) {
            appendRecord(out, x);
        }
    out[kMapHeadOffset + offsetof(stMAPHEAD, count)] = static_cast<std::uint8_t>(all.size());
    return out;
}

}  // namespace veltrx::topo
