#include "topology_server/trace.h"

#include <functional>

#include "platform/core/diagnostics.h"
#include "platform/core/objectid.h"
#include "platform/core/text.h"
#include "topology_server/fn_map.h"
#include "topology_server/hierarchy.h"
#include "topology_server/nmm_tables.h"
#include "topology_server/seg_map.h"

namespace veltrx::topo {

Trace& trace() {
    static Trace t;
    return t;
}

bool Trace::open(const std::filesystem::path& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::size_t Trace::write(std::string_view text) {
    if (!file_ || text.empty()) return 0;
    bool ok =
        std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (!ok) {
        close();
        level = 0;
        messageBox(0, "Disk is full", "Ethernet Topology Server", MB_ICONSTOP);
        return 0;
    }
    return text.size();
}

std::string traceFileName(const NETADDRESS& a, const char* extension, bool byInstance,
                          unsigned instance) {
    if (byInstance) return strprintf("%s%04X.LOG", extension + 1, instance & 0xFFFF);
    std::uint32_t v = a.value[0] | std::uint32_t(a.value[1]) << 8 |
                      std::uint32_t(a.value[2]) << 16 | std::uint32_t(a.value[3]) << 24;
    return strprintf("%08lX%s", static_cast<unsigned long>(v), extension);
}

namespace {

// A transposed dump: entries are columns and fields are rows.
struct Row {
    const char* label;  // "  name" padded to 18, then the format of entry 0
    const char* more;   // the format of further entries
    std::function<unsigned long(std::size_t entry)> value;
};

std::string transposed(std::string title, std::size_t count, const std::vector<Row>& rows) {
    std::string out = std::move(title);
    if (count == 0) return out;
    for (const auto& r : rows) {
        out += strprintf(r.label, r.value(0));
        for (std::size_t i = 1; i < count; ++i) out += strprintf(r.more, r.value(i));
        out += "\r\n";
    }
    return out;
}

unsigned long macTail(const std::uint8_t* mac) {
    return static_cast<unsigned long>(mac[4]) << 8 | mac[5];
}

}  // namespace

#define BYTE_ROW(label, expr)                                               \
    Row {                                                                   \
        "  " label "%#.2lx", " %#.2lx",                                     \
            [&](std::size_t i) { return static_cast<unsigned long>(expr); } \
    }
#define ADDR_ROW(label, expr)                                                          \
    Row {                                                                              \
        "  " label "%4lu", " %4lu",                                                    \
            [&](std::size_t i) { return static_cast<unsigned long>((expr).value[3]); } \
    }
#define MAC_ROW(label, expr)                                                         \
    Row {                                                                            \
        "  " label "%4.4lx", " %4.4lx", [&](std::size_t i) { return macTail(expr); } \
    }

std::string gdhDumpNMMTable(ByteView reply) {
    std::vector<stNMMTABLE> e;
    for (std::size_t i = 0;; ++i) {
        auto x = reply.read<stNMMTABLE>(kNMMTableEntriesOffset + i * sizeof(stNMMTABLE));
        if (!x || (i > 0 && (x->bySlot == 0 || x->byPort == 0))) break;
        e.push_back(*x);
    }
    return gdhDumpNMMTable(e);
}

std::string gdhDumpNMMTable(const std::vector<stNMMTABLE>& e) {
    return transposed(
        "----- stNMMTABLE -----\r\n", e.size(),
        {BYTE_ROW("bySlot            ", e[i].bySlot), BYTE_ROW("byPort            ", e[i].byPort),
         ADDR_ROW("lpNMMIPAddress    ", e[i].lpNMMIPAddress),
         BYTE_ROW("byChassisType     ", e[i].byChassisType),
         BYTE_ROW("byBackplaneType   ", e[i].byBackplaneType),
         BYTE_ROW("byLocalSegment    ", e[i].byLocalSegment),
         BYTE_ROW("byNumberOfNMMSeen ", e[i].byNumberOfNMMSeen),
         BYTE_ROW("bySlotType        ", e[i].bySlotType),
         BYTE_ROW("byNumNMMLinks     ", e[i].byNumNMMLinks),
         BYTE_ROW("byNMMStatus       ", e[i].byNMMStatus)});
}

std::string gdhDumpBexilNMMTable(ByteView reply) {
    struct Entry {
        NETADDRESS naIfAddr;
        stNMMTABLE e;
    };
    static_assert(sizeof(Entry) == kBexilNMMEntrySize && alignof(Entry) == 1);
    std::size_t count = reply.le16(kNMMTableCountOffset).value_or(0);
    if (!reply.fits(kBexilNMMEntriesOffset, count * sizeof(Entry))) return {};
    std::vector<Entry> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = *reply.read<Entry>(kBexilNMMEntriesOffset + i * sizeof(Entry));
    return transposed(strprintf("----- BexilNMMTABLE ----- (%u entries)\r\n", unsigned(count)),
                      count,
                      {ADDR_ROW("naIfAddr          ", x[i].naIfAddr),
                       BYTE_ROW("bySlot            ", x[i].e.bySlot),
                       BYTE_ROW("byPort            ", x[i].e.byPort),
                       ADDR_ROW("lpNMMIPAddress    ", x[i].e.lpNMMIPAddress),
                       BYTE_ROW("byChassisType     ", x[i].e.byChassisType),
                       BYTE_ROW("byBackplaneType   ", x[i].e.byBackplaneType),
                       BYTE_ROW("byLocalSegment    ", x[i].e.byLocalSegment),
                       BYTE_ROW("byNumberOfNMMSeen ", x[i].e.byNumberOfNMMSeen),
                       BYTE_ROW("bySlotType        ", x[i].e.bySlotType),
                       BYTE_ROW("byNumNMMLinks     ", x[i].e.byNumNMMLinks),
                       BYTE_ROW("byNMMStatus       ", x[i].e.byNMMStatus)});
}

std::string gdhDumpBexilMsNMMTable(ByteView reply) {
    std::size_t count = reply.le16(kNMMTableCountOffset).value_or(0);
    if (!reply.fits(kNMMTableEntriesOffset, count * sizeof(MsNMMEntry))) return {};
    std::vector<MsNMMEntry> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = *reply.read<MsNMMEntry>(kNMMTableEntriesOffset + i * sizeof(MsNMMEntry));
    return transposed(
        strprintf("----- Bexil MST NMMTABLE ----- (%u entries)\r\n", unsigned(count)), count,
        {ADDR_ROW("naIfAddr          ", x[i].address), BYTE_ROW("bySlot            ", x[i].slot),
         BYTE_ROW("byPort            ", x[i].port),
         Row{"  bySegId            %4lu", " %4lu",
             [&](std::size_t i) { return static_cast<unsigned long>(x[i].segmentId[0]); }},
         BYTE_ROW("byChassisType     ", x[i].chassisType),
         BYTE_ROW("byBackplaneType   ", x[i].backplaneType),
         BYTE_ROW("byLocalSegment    ", x[i].localSegment),
         BYTE_ROW("byNMMStatus       ", x[i].status)});
}

std::string vDumpOldFNResponse(const std::vector<stFNWORKRECORD>& work) {
    std::string out = "----- Old FN Response -----\r\n";
    out += strprintf("  byNumberOfBridge  %#.2lx\r\n\r\n", static_cast<unsigned long>(work.size()));
    if (work.empty()) return out;
    auto bridgeRow = [&](const char* label, const char* more, auto value) {
        out += strprintf(label, static_cast<unsigned long>(value(work[0])));
        for (std::size_t i = 1; i < work.size(); ++i)
            out += strprintf(more, static_cast<unsigned long>(value(work[i])));
        out += " \r\n";
    };
    auto address = [](const NETADDRESS& a) { return a.value[3]; };
    bridgeRow("  byBridgeNumber    %#.2lx", "       %#.2lx",
              [](const stFNWORKRECORD& w) { return w.head.byBridgeNumber; });
    bridgeRow("  lpIPAddress       %4lu", "       %4lu",
              [&](const stFNWORKRECORD& w) { return address(w.head.lpIPAddress); });
    bridgeRow("  byBridgeType      %#.2lx", "       %#.2lx",
              [](const stFNWORKRECORD& w) { return w.head.byBridgeType; });
    bridgeRow("  byBridgeStatus    %#.2lx", "       %#.2lx",
              [](const stFNWORKRECORD& w) { return w.head.byBridgeStatus; });
    bridgeRow("  byBridgePortCount %#.2lx", "       %#.2lx",
              [](const stFNWORKRECORD& w) { return w.head.byBridgePortCount; });
    // Port rows: port 0 and port 1 of each record.
    auto portRow = [&](const char* label, bool isAddress, auto value) {
        const char* within = isAddress ? " %4lu" : " %#.2lx";
        const char* next = isAddress ? "  %4lu" : "  %#.2lx";
        for (std::size_t i = 0; i < work.size(); ++i) {
            out += strprintf(i == 0 ? label : next,
                             static_cast<unsigned long>(value(work[i].port[0])));
            out += strprintf(within, static_cast<unsigned long>(value(work[i].port[1])));
        }
        out += " \r\n";
    };
    portRow("  byPortNumber      %#.2lx", false,
            [](const stFNBRIDGEPORT& p) { return p.byPortNumber; });
    portRow("  byPortType        %#.2lx", false,
            [](const stFNBRIDGEPORT& p) { return p.byPortType; });
    portRow("  byPortStatus      %#.2lx", false,
            [](const stFNBRIDGEPORT& p) { return p.byPortStatus; });
    portRow("  lpPortSegmentIP   %4lu", true,
            [&](const stFNBRIDGEPORT& p) { return address(p.lpPortSegmentIP); });
    portRow("  lpIntConnIPAddr   %4lu", true,
            [&](const stFNBRIDGEPORT& p) { return address(p.lpIntConnIPAddr); });
    portRow("  byIntConnSlot     %#.2lx", false,
            [](const stFNBRIDGEPORT& p) { return p.byIntConnSlot; });
    portRow("  byIntConnPort     %#.2lx", false,
            [](const stFNBRIDGEPORT& p) { return p.byIntConnPort; });
    portRow("  byIntConnModType  %#.2lx", false,
            [](const stFNBRIDGEPORT& p) { return p.byIntConnModType; });
    out += "\r\n";
    return out;
}

std::string gdhDumpLocBridgeTable(ByteView reply, std::uint8_t addressByte) {
    std::vector<stTH_LOCBRIDGETABLE> e;
    for (std::size_t i = 0;; ++i) {
        auto x =
            reply.read<stTH_LOCBRIDGETABLE>(kBridgeEntriesOffset + i * sizeof(stTH_LOCBRIDGETABLE));
        if (!x || !isValid(x->lpBridgeIPAddress)) break;
        e.push_back(*x);
    }
    return gdhDumpLocBridgeTable(e, addressByte);
}

std::string gdhDumpLocBridgeTable(const std::vector<stTH_LOCBRIDGETABLE>& e,
                                  std::uint8_t addressByte) {
    return transposed(
        strprintf("----- stTH_LOCBRIDGETABLE, from NMM %4u -----\r\n", addressByte), e.size(),
        {Row{"  lpBridgeIPAddress %4lu", "  %4lu",
             [&](std::size_t i) {
                 return static_cast<unsigned long>(e[i].lpBridgeIPAddress.value[3]);
             }},
         Row{"  wBridgeNumber     %4lu", "  %4lu",
             [&](std::size_t i) { return static_cast<unsigned long>(e[i].wBridgeNumber.get()); }},
         MAC_ROW("byBridgeMacAddr   ", e[i].byBridgeMacAddr),
         BYTE_ROW("byBridgeType      ", e[i].byBridgeType),
         BYTE_ROW("byBridgeStatus    ", e[i].byBridgeStatus),
         BYTE_ROW("byHeardSlotNumber ", e[i].byHeardSlotNumber),
         BYTE_ROW("byHeardPortNumber ", e[i].byHeardPortNumber),
         BYTE_ROW("byHeardSlotModTyp ", e[i].byHeardSlotModTyp),
         BYTE_ROW("byHelloPortNumber ", e[i].byHelloPortNumber),
         BYTE_ROW("byHelloPortType   ", e[i].byHelloPortType),
         BYTE_ROW("byHelloPortStatus ", e[i].byHelloPortStatus),
         MAC_ROW("byCompMacAddress1 ", e[i].byCompMacAddress1),
         MAC_ROW("byCompMacAddress2 ", e[i].byCompMacAddress2)});
}

std::string gdhDumpSegmentLink(const FlatNetwork& net) {
    std::vector<const stTH_LINKSIDE*> s;
    std::size_t records = linkRecordCount(net);
    for (std::size_t i = 0; i < records; ++i) {
        s.push_back(&net.segmentLinks[i].a);
        s.push_back(&net.segmentLinks[i].b);
    }
    std::string out = transposed(
        strprintf("----- stTH_SEGMENTLINK ----- TOTSEGLINKCO=%u\r\n", net.fn.segmentLinkEnds),
        s.size(),
        {BYTE_ROW("SegmentNumber     ", s[i]->SegmentNumber),
         ADDR_ROW("BridgeIP          ", s[i]->BridgeIP),
         MAC_ROW("BridgePhysicalAdr ", s[i]->BridgePhysicalAdr),
         BYTE_ROW("BridgeType        ", s[i]->BridgeType),
         BYTE_ROW("BridgeStatus      ", s[i]->BridgeStatus),
         ADDR_ROW("lpConnectNMM      ", s[i]->lpConnectNMM),
         BYTE_ROW("ConnectSlot       ", s[i]->ConnectSlot),
         BYTE_ROW("ConnectPort       ", s[i]->ConnectPort),
         BYTE_ROW("ConnectMod        ", s[i]->ConnectMod),
         BYTE_ROW("BrPortNumber      ", s[i]->BrPortNumber),
         BYTE_ROW("BrPortType        ", s[i]->BrPortType),
         BYTE_ROW("BrPortStatus      ", s[i]->BrPortStatus)});
    if (records == 0) return out;
    const auto& l = net.segmentLinks;
    out += transposed(
        "", records,
        {Row{"  MultiDropPort     %#.2lx", "      %#.2lx",
             [&](std::size_t i) { return static_cast<unsigned long>(l[i].MultiDropPort); }},
         Row{"  ExtendedLink      %#.2lx", "      %#.2lx",
             [&](std::size_t i) { return static_cast<unsigned long>(l[i].ExtendedLink); }}});
    return out;
}

std::string gdhDumpSegmentTable(const FlatNetwork& net, std::size_t records) {
    const auto& t = net.segmentTable;
    return transposed("----- stTH_SEGMENTTABLE -----\r\n", std::min(records, t.size()),
                      {BYTE_ROW("AutoSegmentNumber ", t[i].AutoSegmentNumber),
                       ADDR_ROW("SegConnectNMM     ", t[i].SegConnectNMM),
                       BYTE_ROW("SegConnectSlot    ", t[i].SegConnectSlot),
                       BYTE_ROW("SegConnectPort    ", t[i].SegConnectPort),
                       BYTE_ROW("SegConnectModType ", t[i].SegConnectModType),
                       BYTE_ROW("SegmentTempIP     ", t[i].SegmentTempIP),
                       BYTE_ROW("MultiDropPort     ", t[i].MultiDropPort)});
}

std::string gdhDumpNMMIDTableData(const FlatNetwork& net) {
    if (net.fn.nmmCount == 0) return "gdhDumpNMMIDTableData(): bGetProperty() error\r\n";
    const auto& t = net.idTable;
    return transposed("\r\n----- stTH_NMM_IDTABLE/e_NMMIDTableData -----\r\n", net.fn.nmmCount,
                      {ADDR_ROW("lpIPAddress       ", t[i].lpIPAddress),
                       BYTE_ROW("byNMMIndex        ", t[i].byNMMIndex),
                       BYTE_ROW("byHasSentNMMTable ", t[i].byHasSentNMMTable),
                       BYTE_ROW("byHasNTTimedOut   ", t[i].byHasNTTimedOut),
                       BYTE_ROW("HaveCheckedStatus ", t[i].HaveCheckedStatus),
                       BYTE_ROW("HasSentBridgeTabl ", t[i].HasSentBridgeTabl),
                       BYTE_ROW("HasBTTimedOut     ", t[i].HasBTTimedOut),
                       BYTE_ROW("IsBexil            ", t[i].IsBexil),
                       BYTE_ROW("MultiSegment    ", t[i].MultiSegment)});
}

std::string gdhDumpNMMTopologyData(const FlatNetwork& net) {
    const auto& t = net.topology;
    std::size_t n = 0;
    while (n < t.size() && !isNull(t[n].lpIPAddress)) ++n;
    auto hex = [](const char* label, std::function<unsigned long(std::size_t)> f) {
        return Row{label, " %4lx", std::move(f)};
    };
    return transposed(
        "\r\n----- stTH_NMM_TOPDATA/e_NMMTopologyData -----\r\n", n,
        {ADDR_ROW("lpIPAddress       ", t[i].lpIPAddress),
         hex("  MacAddress        %4lx",
             [&](std::size_t i) { return static_cast<unsigned long>(t[i].MacAddress[5]); }),
         BYTE_ROW("byNMMIndex        ", t[i].byNMMIndex),
         ADDR_ROW("lpParentIPAddress ", t[i].lpParentIPAddress),
         hex("  ParentMacAddress  %4lx",
             [&](std::size_t i) { return static_cast<unsigned long>(t[i].ParentMacAddress[5]); }),
         BYTE_ROW("byLevel           ", t[i].byLevel),
         BYTE_ROW("byOwnSlot         ", t[i].byOwnSlot),
         BYTE_ROW("byOwnPort         ", t[i].byOwnPort),
         BYTE_ROW("byOwnSlotType     ", t[i].byOwnSlotType),
         BYTE_ROW("byParentSlot      ", t[i].byParentSlot),
         BYTE_ROW("byParentPort      ", t[i].byParentPort),
         BYTE_ROW("byParentSlotType  ", t[i].byParentSlotType),
         BYTE_ROW("AutoSegmentNumber ", t[i].AutoSegmentNumber),
         BYTE_ROW("AutoParentSegNumb ", t[i].AutoParentSegNumb),
         BYTE_ROW("ChassisType       ", t[i].ChassisType),
         BYTE_ROW("BackplaneType     ", t[i].BackplaneType),
         BYTE_ROW("NumChildNMM       ", t[i].NumChildNMM),
         hex("  wFirstAncestor    %4lx",
             [&](std::size_t i) { return static_cast<unsigned long>(t[i].wFirstAncestor.get()); }),
         hex("  wCurrentAncestor  %4lx", [&](std::size_t i) {
             return static_cast<unsigned long>(t[i].wCurrentAncestor.get());
         })});
}

std::string gdhDumpNMMAncestData(const FlatNetwork& net) {
    if (net.ancestors.empty()) return "gdhDumpNMMAncestData(): bGetProperty() error\r\n";
    if (net.ancestorsUsed == 0)
        return "\r\n----- stTHNMMANCESTOR/e_NMMAncestorData -----\r\nno Ancestor information "
               "!!!\r\n";
    const auto& a = net.ancestors;
    return transposed(
        "\r\n----- stTHNMMANCESTOR/e_NMMAncestorData -----\r\n", net.ancestorsUsed,
        {ADDR_ROW("lpIPAddress       ", a[i].lpIPAddress),
         BYTE_ROW("bySlot            ", a[i].bySlot), BYTE_ROW("byPort            ", a[i].byPort),
         BYTE_ROW("bySlotType        ", a[i].bySlotType),
         BYTE_ROW("wNextAncestor     ", a[i].wNextAncestor.get())});
}

std::string gdhDumpNMMLinkListData(const FlatNetwork& net) {
    if (net.fn.nmmCount == 0) return "gdhDumpNMMLinkListData(): bGetProperty() error\r\n";
    const auto& l = net.linkList;
    std::size_t levels = 0;
    while (levels < kHubLevels && !isNull(l[levels].lpIPAddress)) ++levels;
    std::size_t pool = kHubLevels;
    while (pool < l.size() && !isNull(l[pool].lpIPAddress)) ++pool;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < levels; ++i) at.push_back(i);
    std::size_t firstPool = at.size();
    for (std::size_t i = kHubLevels; i < pool; ++i) at.push_back(i);
    auto row = [&](const char* label, bool address,
                   std::function<unsigned long(const stTH_NMM_LINKLIST&)> f) {
        std::string out = strprintf(label, at.empty() ? 0ul : f(l[at[0]]));
        for (std::size_t k = 1; k < at.size(); ++k)
            out += strprintf(k == firstPool ? (address ? " | %4lu" : " | %#.2lx")
                                            : (address ? " %4lu" : " %#.2lx"),
                             f(l[at[k]]));
        return out + "\r\n";
    };
    std::string out = "\r\n----- stTH_NMM_LINKLIST/e_NMMLinkListData -----\r\n";
    if (at.empty()) return out;
    auto b = [](auto field) {
        return [field](const stTH_NMM_LINKLIST& e) { return static_cast<unsigned long>(e.*field); };
    };
    out += row("  lpIPAddress       %4lu", true, [](const stTH_NMM_LINKLIST& e) {
        return static_cast<unsigned long>(e.lpIPAddress.value[3]);
    });
    out += row("  byOwnSlot         %#.2lx", false, b(&stTH_NMM_LINKLIST::byOwnSlot));
    out += row("  byOwnPort         %#.2lx", false, b(&stTH_NMM_LINKLIST::byOwnPort));
    out += row("  lpParentIPAddress %4lu", true, [](const stTH_NMM_LINKLIST& e) {
        return static_cast<unsigned long>(e.lpParentIPAddress.value[3]);
    });
    out += row("  byParentSlot      %#.2lx", false, b(&stTH_NMM_LINKLIST::byParentSlot));
    out += row("  byParentPort      %#.2lx", false, b(&stTH_NMM_LINKLIST::byParentPort));
    out += row("  byLinkIndex       %#.2lx", false, b(&stTH_NMM_LINKLIST::byLinkIndex));
    out += row("  byPrevLinkIndex   %#.2lx", false, b(&stTH_NMM_LINKLIST::byPrevLinkIndex));
    out += row("  byNextLinkIndex   %#.2lx", false, b(&stTH_NMM_LINKLIST::byNextLinkIndex));
    out += row("  byDelLevel        %#.2lx", false, b(&stTH_NMM_LINKLIST::byDelLevel));
    out += row("  byHasBoxParent    %#.2lx", false, b(&stTH_NMM_LINKLIST::byHasBoxParent));
    out += row("  byAutoSegNum      %#.2lx", false, b(&stTH_NMM_LINKLIST::byAutoSegNum));
    return out;
}

std::string gdhDumpFNMapResponse(ByteView response) {
    auto map = readFNMap(response);
    std::string out =
        "----- FN Map Response -----\r\n"
        " Bridge Type  : 1=other, 2=local,  3=remote, 99=external\r\n"
        " Bridge Status: 1=other, 2=active, 3=StandBy\r\n"
        " Port   Type  : 1=other, 2=Ether,  3=TR-4,    4=TR-16, 5=FDDI, 6=T1, 7=Non-manageable\r\n"
        " Port   Status: 1=other, 2=active, 3=StandBy\r\n";
    if (!map) return out;
    out += strprintf("  byNumberOfBridge  %#.2x\r\n\r\n", unsigned(map->bridges.size()));
    auto bridgeRow = [&](const char* label, const char* fmt,
                         std::function<unsigned(const FNBridge&)> f) {
        out += label;
        for (const auto& b : map->bridges)
            for (std::size_t k = 0; k < std::max<std::size_t>(b.ports.size(), 1); ++k)
                out += k == 0 ? strprintf(fmt, f(b)) : std::string("     ");
        out += "\r\n";
    };
    auto portRow = [&](const char* label, const char* fmt,
                       std::function<unsigned(const stFNBRIDGEPORT&)> f) {
        out += label;
        for (const auto& b : map->bridges)
            for (const auto& p : b.ports) out += strprintf(fmt, f(p));
        out += "\r\n";
    };
    bridgeRow("  byBridgeNumber    ", "%#.2x ",
              [](const FNBridge& b) { return unsigned(b.head.byBridgeNumber); });
    bridgeRow("  lpIPAddress       ", "%4u ",
              [](const FNBridge& b) { return unsigned(b.head.lpIPAddress.value[3]); });
    bridgeRow("  byBridgeType      ", "%#.2x ",
              [](const FNBridge& b) { return unsigned(b.head.byBridgeType); });
    bridgeRow("  byBridgeStatus    ", "%#.2x ",
              [](const FNBridge& b) { return unsigned(b.head.byBridgeStatus); });
    bridgeRow("  byBridgePortCount ", "%#.2x ",
              [](const FNBridge& b) { return unsigned(b.ports.size()); });
    portRow("  byPortNumber      ", "%#.2x ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.byPortNumber); });
    portRow("  byPortType        ", "%#.2x ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.byPortType); });
    portRow("  byPortStatus      ", "%#.2x ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.byPortStatus); });
    portRow("  lpPortSegmentIP   ", "%4u ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.lpPortSegmentIP.value[3]); });
    portRow("  lpIntConnIPAddr   ", "%4u ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.lpIntConnIPAddr.value[3]); });
    portRow("  byIntConnSlot     ", "%#.2x ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.byIntConnSlot); });
    portRow("  byIntConnPort     ", "%#.2x ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.byIntConnPort); });
    portRow("  byIntConnModType  ", "%#.2x ",
            [](const stFNBRIDGEPORT& p) { return unsigned(p.byIntConnModType); });
    out += strprintf("\r\n  byNumFNNMM        %#.2x\r\n", map->nmmCount);
    out += strprintf("  byNumSegment      %#.2x\r\n\r\n", unsigned(map->segments.size()));
    for (const auto& s : map->segments) {
        out += strprintf("\r\n  Segment Name      %4u\r\n", s.name.value[3]);
        for (const auto& a : s.nmms) out += strprintf("  %4u", a.value[3]);
    }
    return out + "\r\n";
}

std::string gdhDumpSegMapResponse(ByteView response) {
    auto entries = readSegmentMap(response);
    if (!entries) return {};
    const auto& e = *entries;
    auto row = [](const char* l) { return l; };
    std::string out = strprintf("  Number of NMM     %#.2x\r\n", unsigned(e.size()));
    auto b = [&](const char* label, std::function<unsigned(const stSEGMAPENTRY&)> f) {
        out += label;
        for (std::size_t i = 0; i < e.size(); ++i)
            out += strprintf(i == 0 ? "%#.2x" : "   %#.2x", f(e[i]));
        out += "\r\n";
    };
    auto a = [&](const char* label, std::function<const NETADDRESS&(const stSEGMAPENTRY&)> f) {
        out += label;
        for (std::size_t i = 0; i < e.size(); ++i)
            out += strprintf(i == 0 ? "%4u" : "   %4u", f(e[i]).value[3]);
        out += "\r\n";
    };
    b(row("  Level             "), [](const stSEGMAPENTRY& x) { return unsigned(x.Level); });
    a(row("  Net Addr          "),
      [](const stSEGMAPENTRY& x) -> const NETADDRESS& { return x.NetAddr; });
    out += "  Src Indx          ";
    for (std::size_t i = 0; i < e.size(); ++i)
        out +=
            strprintf(i == 0 ? "%6lu" : "   %6lu", static_cast<unsigned long>(e[i].SrcIndx.get()));
    out += "\r\n";
    b("  OwnSlot           ", [](const stSEGMAPENTRY& x) { return unsigned(x.OwnSlot); });
    b("  OwnPort           ", [](const stSEGMAPENTRY& x) { return unsigned(x.OwnPort); });
    b("  OwnSlotType       ", [](const stSEGMAPENTRY& x) { return unsigned(x.OwnSlotType); });
    a("  ParentIPAddress   ",
      [](const stSEGMAPENTRY& x) -> const NETADDRESS& { return x.ParentIPAddress; });
    b("  ParentSlot        ", [](const stSEGMAPENTRY& x) { return unsigned(x.ParentSlot); });
    b("  ParentPort        ", [](const stSEGMAPENTRY& x) { return unsigned(x.ParentPort); });
    b("  ParentSlotType    ", [](const stSEGMAPENTRY& x) { return unsigned(x.ParentSlotType); });
    b("  NMMStatus         ", [](const stSEGMAPENTRY& x) { return unsigned(x.NMMStatus); });
    b("  ChassisType       ", [](const stSEGMAPENTRY& x) { return unsigned(x.ChassisType); });
    b("  BackplaneType     ", [](const stSEGMAPENTRY& x) { return unsigned(x.BackplaneType); });
    b("  DeviceType        ", [](const stSEGMAPENTRY& x) { return unsigned(x.DeviceType); });
    b("  DelLevel          ", [](const stSEGMAPENTRY& x) { return unsigned(x.DelLevel); });
    for (const auto& x : e) {
        std::vector<std::uint32_t> ids;
        for (const auto& w : x.oid) ids.push_back(w.get());
        while (!ids.empty() && ids.back() == 0) ids.pop_back();
        out += "           OidType= " + formatObjectId(ids) + "\r\n";
    }
    return out;
}

}  // namespace veltrx::topo
