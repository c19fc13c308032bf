#include "topology_server/bridges.h"

#include <cstring>

#include "topology_server/hierarchy.h"

namespace veltrx::topo {

namespace {

constexpr std::size_t kBexilBridgeCountOffset = 310;
constexpr std::size_t kBexilBridgeEntriesOffset = 340;
constexpr std::size_t kBexilBridgeEntrySize = 50;
constexpr std::size_t kMsBridgeCountOffset = 301;
constexpr std::size_t kMsBridgeEntriesOffset = 330;
constexpr std::size_t kMsBridgeEntrySize = 40;

struct BexilBridgeEntry {
    NETADDRESS ifAddr;
    NETADDRESS bridge;
    LeUint16 number;
    std::uint8_t mac[6];
    std::uint8_t type, unused, status, heardSlot, heardPort, helloNumber, helloType, helloStatus;
    std::uint8_t comp1[6], comp2[6];
};
static_assert(sizeof(BexilBridgeEntry) == 50 && alignof(BexilBridgeEntry) == 1);

struct MsBridgeEntry {
    std::uint8_t heardSlot, heardPort;
    NETADDRESS bridge;
    LeUint16 number;
    std::uint8_t mac[6];
    std::uint8_t type, status, unused, helloNumber, helloType, helloStatus;
    std::uint8_t comp1[6], comp2[6];
    std::uint8_t unused2;
};
static_assert(sizeof(MsBridgeEntry) == 40 && alignof(MsBridgeEntry) == 1);

template <typename Entry>
stTH_LOCBRIDGETABLE plain(const Entry& s) {
    stTH_LOCBRIDGETABLE e{};
    e.lpBridgeIPAddress = s.bridge;
    e.wBridgeNumber = s.number.get();
    std::memcpy(e.byBridgeMacAddr, s.mac, 6);
    e.byBridgeType = s.type;
    e.byBridgeStatus = s.status;
    e.byHeardSlotNumber = s.heardSlot;
    e.byHeardPortNumber = s.heardPort;
    e.byHeardSlotModTyp = 0;
    e.byHelloPortNumber = s.helloNumber;
    e.byHelloPortType = s.helloType;
    e.byHelloPortStatus = s.helloStatus;
    std::memcpy(e.byCompMacAddress1, s.comp1, 6);
    std::memcpy(e.byCompMacAddress2, s.comp2, 6);
    return e;
}

void setBridge(stTH_LINKSIDE& s, const stTH_LOCBRIDGETABLE& e, bool withMac) {
    s.BridgeIP = e.lpBridgeIPAddress;
    if (withMac) std::memcpy(s.BridgePhysicalAdr, e.byBridgeMacAddr, 6);
    s.BridgeType = e.byBridgeType;
    s.BridgeStatus = e.byBridgeStatus;
    s.BrPortNumber = e.byHelloPortNumber;
    s.BrPortType = e.byHelloPortType;
    s.BrPortStatus = e.byHelloPortStatus;
}

}  // namespace

std::optional<BridgeTable> readBridgeTable(ByteView reply) {
    auto count = reply.le16(kBridgeCountOffset);
    if (!count) return std::nullopt;
    if (!reply.fits(kBridgeEntriesOffset, std::size_t(*count) * sizeof(stTH_LOCBRIDGETABLE)))
        return std::nullopt;
    BridgeTable table;
    for (std::size_t i = 0; i < *count; ++i) {
        auto e = *reply.read<stTH_LOCBRIDGETABLE>(kBridgeEntriesOffset +
                                                  i * sizeof(stTH_LOCBRIDGETABLE));
        if (!isValid(e.lpBridgeIPAddress)) break;
        table.push_back(e);
    }
    return table;
}

std::optional<BridgeTable> iConvertBexilBridgeTable(ByteView reply, const NETADDRESS& agent) {
    auto count = reply.le16(kBexilBridgeCountOffset);
    if (!count ||
        !reply.fits(kBexilBridgeEntriesOffset, std::size_t(*count) * kBexilBridgeEntrySize))
        return std::nullopt;
    BridgeTable table;
    for (std::size_t i = 0; i < *count; ++i) {
        auto s =
            *reply.read<BexilBridgeEntry>(kBexilBridgeEntriesOffset + i * kBexilBridgeEntrySize);
        if (sameAddress(s.ifAddr, agent)) table.push_back(plain(s));
    }
    return table;
}

std::optional<BridgeTable> iConvertBexilMsBridgeTable(ByteView reply) {
    auto count = reply.le16(kMsBridgeCountOffset);
    if (!count || !reply.fits(kMsBridgeEntriesOffset, std::size_t(*count) * kMsBridgeEntrySize))
        return std::nullopt;
    BridgeTable table;
    for (std::size_t i = 0; i < *count; ++i)
        table.push_back(
            plain(*reply.read<MsBridgeEntry>(kMsBridgeEntriesOffset + i * kMsBridgeEntrySize)));
    return table;
}

bool writeBridgeTable(MutableByteView reply, const BridgeTable& table) {
    std::size_t need = kBridgeEntriesOffset + (table.size() + 1) * sizeof(stTH_LOCBRIDGETABLE);
    if (reply.size() < need || table.size() > 0xFFFF) return false;
    auto* count = reply.record<LeUint16>(kBridgeCountOffset);
    *count = static_cast<std::uint16_t>(table.size());
    for (std::size_t i = 0; i <= table.size(); ++i) {
        auto* e = reply.record<stTH_LOCBRIDGETABLE>(kBridgeEntriesOffset +
                                                    i * sizeof(stTH_LOCBRIDGETABLE));
        *e = i < table.size() ? table[i] : stTH_LOCBRIDGETABLE{};
    }
    return true;
}

void vUpdateBridgeData(FlatNetwork& net, const BridgeTable& table, std::uint8_t segment,
                       const NETADDRESS& agent) {
    for (const auto& e : table) {
        if (!isValid(e.lpBridgeIPAddress)) break;
        if (e.byHeardSlotNumber == 0) continue;
        if (e.byBridgeStatus == kBridgeStandby)
            vAddExtendedLink(net, e, segment, agent);
        else
            vMatchBridgeToLink(net, e, segment, agent);
    }
}

void vMatchBridgeToLink(FlatNetwork& net, const stTH_LOCBRIDGETABLE& e, std::uint8_t segment,
                        const NETADDRESS& agent) {
    bool matched = false;
    auto matches = [&](const stTH_LINKSIDE& s) {
        return s.SegmentNumber == segment && sameAddress(s.lpConnectNMM, agent) &&
               s.ConnectSlot == e.byHeardSlotNumber && s.ConnectPort == e.byHeardPortNumber &&
               isNull(s.BridgeIP);
    };
    for (auto& l : net.segmentLinks) {
        if (l.a.SegmentNumber == 0) break;
        if (matches(l.a)) {
            setBridge(l.a, e, true);
            matched = true;
        } else if (matches(l.b)) {
            setBridge(l.b, e, true);
            matched = true;
        }
    }
    if (matched) return;
    if (bFindPortInLinkList(net, agent, e.byHeardSlotNumber, e.byHeardPortNumber) &&
        !isBridgingModuleType(e.byHeardSlotModTyp))
        return;
    vAddExtendedLink(net, e, segment, agent);
}

void vAddExtendedLink(FlatNetwork& net, const stTH_LOCBRIDGETABLE& e, std::uint8_t segment,
                      const NETADDRESS& agent) {
    bool linkPortOnly = bFindPortInLinkList(net, agent, e.byHeardSlotNumber, e.byHeardPortNumber) &&
                        !isBridgingModuleType(e.byHeardSlotModTyp);
    auto connect = [&](stTH_LINKSIDE& s) {
        s.lpConnectNMM = agent;
        s.ConnectSlot = e.byHeardSlotNumber;
        s.ConnectPort = e.byHeardPortNumber;
        s.ConnectMod = e.byHeardSlotModTyp;
    };
    auto takeSide = [&](stTH_LINKSIDE& s) {
        s.SegmentNumber = segment;
        setBridge(s, e, false);
    };
    std::size_t records = linkRecordCount(net);
    for (std::size_t i = 0; i < records; ++i) {
        auto& l = net.segmentLinks[i];
        if (!l.ExtendedLink || !sameAddress(l.a.BridgeIP, e.lpBridgeIPAddress)) continue;
        if (linkPortOnly) return;
        bool bCarries = sameAddress(l.b.BridgeIP, e.lpBridgeIPAddress);
        if (bCarries && l.a.SegmentNumber == segment)
            connect(l.a);
        else if (bCarries && l.b.SegmentNumber == segment)
            connect(l.b);
        else if (l.a.SegmentNumber == segment)
            connect(l.a);
        else {
            takeSide(l.b);
            connect(l.b);
        }
        return;
    }
    if (net.fn.segmentLinkEnds == 1 && isNull(net.segmentLinks[0].a.BridgeIP)) {
        if (linkPortOnly) return;
        net.fn.segmentLinkEnds = 2;
        takeSide(net.segmentLinks[0].b);
        connect(net.segmentLinks[0].b);
        return;
    }
    if (records >= net.segmentLinks.size()) {
        net.error = TOPO_ERR_TABLE_OVERFLOW;
        return;
    }
    auto& l = net.segmentLinks[records];
    l = {};
    takeSide(l.a);
    if (!linkPortOnly) connect(l.a);
    l.ExtendedLink = 1;
    net.fn.segmentLinkEnds = static_cast<std::uint16_t>(net.fn.segmentLinkEnds + 2);
}

}  // namespace veltrx::topo
