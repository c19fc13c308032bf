#include "topology_server/hierarchy.h"

#include <algorithm>
#include <cstring>

#include "platform/core/text.h"
#include "topology_server/trace.h"

namespace veltrx::topo {

namespace {

void say(const StepTrace& trace, int level, const std::string& text) {
    if (trace) trace(level, text);
}

// A text and the dump that follows it, made only when there is a trace to take them.
void say(const StepTrace& trace, int level, const std::string& text,
         const std::function<std::string()>& dump) {
    if (trace) trace(level, text + dump());
}

// The entries of the two work tables of segment linking: the boundaries made, and the
// level where each segment was last seen.
struct stSEGPAIR {
    std::uint8_t bySegment = 0, byParSegment = 0;
};
struct stSEGLEVEL {
    std::uint8_t bySegment = 0, byLastLevel = 0;
};

// A work table of 105 entries: an entry with segment 0 is free and an addition to a full
// table is refused.
template <typename Entry>
struct SegWorkTable {
    static constexpr std::size_t kSize = 105;
    std::array<Entry, kSize> e{};
    std::size_t used = 0;
    bool add(const Entry& entry) {
        if (used >= kSize) return false;
        e[used++] = entry;
        return true;
    }
    Entry* findFirst(std::uint8_t segment) {
        for (std::size_t i = 0; i < used; ++i)
            if (e[i].bySegment == segment) return &e[i];
        return nullptr;
    }
    bool has(const stSEGPAIR& pair) const {
        for (std::size_t i = 0; i < used; ++i)
            if (e[i].bySegment == pair.bySegment && e[i].byParSegment == pair.byParSegment)
                return true;
        return false;
    }
};

}  // namespace

void vCompactNMMTables(FlatNetwork& net) {
    auto& ids = net.idTable;
    std::size_t n = net.fn.nmmCount;
    for (std::size_t i = 0; i < n; ++i) ids[i].byNMMIndex = 255;
    auto extraneous = [&](const NETADDRESS& a) { return net.chassis->bIsExtraneousDCE(a); };
    auto idEnd = std::remove_if(ids.begin(), ids.begin() + n, [&](const stTH_NMM_IDTABLE& e) {
        return extraneous(e.lpIPAddress);
    });
    std::fill(idEnd, ids.begin() + n, stTH_NMM_IDTABLE{});
    auto topEnd =
        std::remove_if(net.topology.begin(), net.topology.begin() + n,
                       [&](const stTH_NMM_TOPDATA& r) { return extraneous(r.lpIPAddress); });
    std::size_t left = topEnd - net.topology.begin();
    std::fill(topEnd, net.topology.begin() + n, stTH_NMM_TOPDATA{});
    net.fn.nmmCount = static_cast<std::uint8_t>(left);
    for (std::size_t i = 0; i < left; ++i) {
        net.topology[i].byNMMIndex = static_cast<std::uint8_t>(i);
        for (std::size_t k = 0; k < left; ++k)
            if (sameAddress(ids[k].lpIPAddress, net.topology[i].lpIPAddress))
                ids[k].byNMMIndex = static_cast<std::uint8_t>(i);
    }
}

bool bResolveAncestors(FlatNetwork& net) {
    net.error = 0;
    std::size_t n = net.fn.nmmCount;
    std::size_t roots = 0;
    for (std::size_t i = 0; i < n; ++i) roots += net.topology[i].byLevel == 0;
    if (roots > 1) {
        net.error = TOPO_ERR_INTERNAL;
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto& t = net.topology[i];
        if (t.byLevel == 0) continue;
        bool found = false;
        std::size_t at = t.wFirstAncestor;
        for (std::size_t step = 0; step < t.byLevel && at < net.ancestors.size(); ++step) {
            const auto& an = net.ancestors[at];
            const auto* p = net.record(an.lpIPAddress);
            if (p && p->byLevel + 1 == t.byLevel) {
                t.lpParentIPAddress = an.lpIPAddress;
                std::memcpy(t.ParentMacAddress, p->MacAddress, 6);
                t.byParentSlot = an.bySlot;
                t.byParentPort = an.byPort;
                t.byParentSlotType = an.bySlotType;
                found = true;
                break;
            }
            at = an.wNextAncestor;
        }
        if (!found) {
            net.error = TOPO_ERR_INTERNAL;
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> levelChain(const FlatNetwork& net, std::size_t level) {
    std::vector<std::uint8_t> chain;
    if (level >= kHubLevels) return chain;
    const auto& head = net.linkHead.level[level];
    std::uint8_t at = head.first;
    for (std::size_t k = 0; k < head.count && at < net.linkList.size(); ++k) {
        chain.push_back(at);
        at = net.linkList[at].byNextLinkIndex;
    }
    return chain;
}

namespace {

// Every entry chained to its neighbours, each level's first entry alone and empty, the
// entries after the levels free: the first free index.
std::size_t vInitNMMLinkList(FlatNetwork& net, std::size_t total) {
    auto& list = net.linkList;
    std::fill(list.begin(), list.end(), stTH_NMM_LINKLIST{});
    for (std::size_t k = 0; k < total; ++k) {
        list[k].byLinkIndex = static_cast<std::uint8_t>(k);
        list[k].byPrevLinkIndex = static_cast<std::uint8_t>(k == 0 ? 0 : k - 1);
        list[k].byNextLinkIndex = static_cast<std::uint8_t>(k + 1 == total ? 0 : k + 1);
    }
    for (std::size_t j = 0; j < kHubLevels; ++j) {
        list[j].byPrevLinkIndex = list[j].byNextLinkIndex = 0;
        net.linkHead.level[j] = {0, static_cast<std::uint8_t>(j)};
    }
    return kHubLevels;
}

}  // namespace

bool bCreateNMMLinkList(FlatNetwork& net) {
    std::size_t n = net.fn.nmmCount;
    if (n > FlatNetwork::kMaxLinkedNMMs || n + kHubLevels > net.linkList.size()) {
        net.error = TOPO_ERR_TABLE_OVERFLOW;
        return false;
    }
    auto& list = net.linkList;
    std::size_t total = n + kHubLevels;
    std::size_t freeIndex = vInitNMMLinkList(net, total);

    // The position of each NMM in the chain of the level above, taken once per level: that
    // chain is complete before the level below is filled.
    std::vector<std::pair<NETADDRESS, int>> above;
    std::vector<int> parentPosition(total, -1);  // by link index
    auto positionAbove = [&](const NETADDRESS& a) -> int {
        for (const auto& [address, position] : above)
            if (sameAddress(address, a)) return position;
        return -1;
    };
    auto vInsertNMMLink = [&](const stTH_NMM_TOPDATA& t, std::size_t j) {
        auto& head = net.linkHead.level[j];
        std::size_t e;
        if (head.count == 0) {
            e = j;
        } else {
            if (freeIndex >= total) return;
            e = freeIndex;
            freeIndex = list[e].byNextLinkIndex ? list[e].byNextLinkIndex : total;
        }
        auto& l = list[e];
        l.lpIPAddress = t.lpIPAddress;
        l.byOwnSlot = t.byOwnSlot;
        l.byOwnPort = t.byOwnPort;
        l.lpParentIPAddress = t.lpParentIPAddress;
        l.byParentSlot = t.byParentSlot;
        l.byParentPort = t.byParentPort;
        l.byAutoSegNum = t.AutoSegmentNumber;
        l.byDelLevel = l.byHasBoxParent = 0;
        int p = j > 0 ? positionAbove(t.lpParentIPAddress) : -1;
        parentPosition[e] = p;
        if (head.count == 0) {
            l.byPrevLinkIndex = l.byNextLinkIndex = 0;
            head = {1, static_cast<std::uint8_t>(e)};
            return;
        }
        auto chain = levelChain(net, j);
        std::size_t before = chain.size();
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const auto& x = list[chain[k]];
            int px = parentPosition[chain[k]];
            if (px > p || (px == p && iCompareNetAddress(&x.lpIPAddress, &t.lpIPAddress) > 0)) {
                before = k;
                break;
            }
        }
        if (before == chain.size()) {
            auto last = chain.back();
            list[last].byNextLinkIndex = static_cast<std::uint8_t>(e);
            l.byPrevLinkIndex = last;
            l.byNextLinkIndex = 0;
        } else {
            auto next = chain[before];
            l.byNextLinkIndex = next;
            l.byPrevLinkIndex = before == 0 ? 0 : chain[before - 1];
            if (before == 0)
                head.first = static_cast<std::uint8_t>(e);
            else
                list[chain[before - 1]].byNextLinkIndex = static_cast<std::uint8_t>(e);
            list[next].byPrevLinkIndex = static_cast<std::uint8_t>(e);
        }
        ++head.count;
    };

    std::size_t placed = 0;
    for (std::size_t j = 0; j < kHubLevels && placed < n; ++j) {
        above.clear();
        if (j > 0) {
            auto chain = levelChain(net, j - 1);
            for (std::size_t k = 0; k < chain.size(); ++k)
                above.emplace_back(list[chain[k]].lpIPAddress, int(k));
        }
        for (std::size_t i = 0; i < n && placed < n; ++i) {
            const auto& id = net.idTable[i];
            if (id.byNMMIndex >= n) continue;
            const auto& t = net.topology[id.byNMMIndex];
            if (t.byLevel != j) continue;
            vInsertNMMLink(t, j);
            ++placed;
        }
    }
    return true;
}

std::size_t linkRecordCount(const FlatNetwork& net) {
    return std::min<std::size_t>((net.fn.segmentLinkEnds + 1) / 2, net.segmentLinks.size());
}

bool vCreateSegmentLink(FlatNetwork& net, const StepTrace& trace) {
    say(trace, 4, "\r\nvCreateSegmentLink()/e_seglin -Entry-\r\n");
    SegWorkTable<stSEGPAIR> pairs;
    SegWorkTable<stSEGLEVEL> levels;
    if (net.segmentTable.empty()) {
        std::size_t records =
            FlatNetwork::kSegmentRecordsPerNMM * std::max<std::size_t>(net.fn.capacity, 1);
        net.segmentTable.assign(records, {});
        net.segmentLinks.assign(records, {});
    }
    const auto& root = net.linkList[0];
    auto* rootRecord = net.record(root.lpIPAddress);
    std::uint8_t current = rootRecord ? rootRecord->AutoSegmentNumber : 0;
    std::uint8_t currentParent = 0;
    std::size_t records = 0;
    unsigned nextTemp = net.fn.segmentCount + 1u;
    levels.add({current, 0});
    auto& table = net.segmentTable;

    for (std::size_t j = 1; j < kHubLevels; ++j) {
        auto chain = levelChain(net, j);
        if (chain.empty()) break;
        say(trace, 4, strprintf("--Level=%#.2x\r\n", unsigned(j)));
        for (auto at : chain) {
            const auto& link = net.linkList[at];
            auto* t = net.record(link.lpIPAddress);
            if (!t || t->AutoSegmentNumber == 0) continue;
            say(trace, 4,
                strprintf("--  NMM %4u, AutoSegNum=%#.2x\r\n--  byCurrentSegmentNumber=%#.2x, "
                          "byCurrentParentSegmentNumber=%#.2x, wTotalSegmentLinkInFN=%4zx\r\n"
                          "--  byOwnSlot=%#.2x, byOwnPort=%#.2x, byOwnSlotType=%4x\r\n",
                          link.lpIPAddress.value[3], t->AutoSegmentNumber, current, currentParent,
                          records, t->byOwnSlot, t->byOwnPort, t->byOwnSlotType));
            auto sameAsCurrent = [&] {
                t->AutoParentSegNumb = currentParent;
                if (auto* seen = levels.findFirst(t->AutoSegmentNumber))
                    seen->byLastLevel = t->byLevel;
            };
            if (t->AutoSegmentNumber == current) {
                say(trace, 4, "vCreateSegmentLink() - not segment boundary\r\n");
                sameAsCurrent();
                continue;
            }
            say(trace, 4, "vCreateSegmentLink() - segment number diff from Current\r\n");
            auto* p = net.record(link.lpParentIPAddress);
            if (!p) continue;
            if (p->AutoSegmentNumber == t->AutoSegmentNumber) {
                say(trace, 4, "vCreateSegmentLink() - but no segment boundary\r\n");
                t->AutoParentSegNumb = p->AutoParentSegNumb;
                current = t->AutoSegmentNumber;
                currentParent = t->AutoParentSegNumb;
                continue;
            }
            say(trace, 4, "vCreateSegmentLink() - at segment boundary\r\n");
            if (pairs.has({t->AutoSegmentNumber, p->AutoSegmentNumber})) continue;
            const auto* seen = levels.findFirst(t->AutoSegmentNumber);
            say(trace, 4,
                strprintf("  bSuccess=%2u, byLastLevel=%#.2x, \r\n", seen ? 1u : 0u,
                          seen ? unsigned(seen->byLastLevel) : 0u));
            if (seen && int(t->byLevel) - int(seen->byLastLevel) > 1) {
                say(trace, 1, "vCreateSegmentLink() - Incorrect Seg Identified\r\n");
                t->AutoSegmentNumber = current;
                sameAsCurrent();
                continue;
            }
            // A boundary that its tables or the temporary segment numbers cannot hold
            // would leave a wrong map behind.
            if (records + 2 > table.size() || nextTemp > 255 || pairs.used >= pairs.kSize ||
                levels.used >= levels.kSize) {
                net.error = TOPO_ERR_TABLE_OVERFLOW;
                return false;
            }
            t->AutoParentSegNumb = p->AutoSegmentNumber;
            current = t->AutoSegmentNumber;
            currentParent = p->AutoSegmentNumber;
            auto& mine = table[records++];
            mine = {};
            mine.AutoSegmentNumber = t->AutoSegmentNumber;
            mine.SegConnectNMM = t->lpIPAddress;
            mine.SegConnectSlot = t->byOwnSlot;
            mine.SegConnectPort = t->byOwnPort;
            mine.SegConnectModType = t->byOwnSlotType;
            mine.SegmentTempIP = static_cast<std::uint8_t>(nextTemp);
            auto& theirs = table[records++];
            theirs = {};
            theirs.AutoSegmentNumber = p->AutoSegmentNumber;
            theirs.SegConnectNMM = t->lpParentIPAddress;
            theirs.SegConnectSlot = t->byParentSlot;
            theirs.SegConnectPort = t->byParentPort;
            theirs.SegConnectModType = t->byParentSlotType;
            theirs.SegmentTempIP = static_cast<std::uint8_t>(nextTemp);
            ++nextTemp;
            pairs.add({t->AutoSegmentNumber, p->AutoSegmentNumber});
            levels.add({t->AutoSegmentNumber, t->byLevel});
            say(trace, 4, "vCreateSegmentLink() - segment links updated\r\n",
                [&] { return gdhDumpSegmentTable(net, records); });
        }
    }
    if (records == 0) {
        table[0] = {};
        table[0].AutoSegmentNumber = 1;
        table[0].SegmentTempIP = static_cast<std::uint8_t>(net.fn.segmentCount + 1u);
        table[0].MultiDropPort = 1;
        records = 1;
    }
    net.fn.nextTempSegment = static_cast<std::uint8_t>(std::min(nextTemp, 255u));
    net.fn.segmentLinkEnds = static_cast<std::uint16_t>(records);
    net.fn.segmentRecords = static_cast<std::uint16_t>(records);
    say(trace, 4, "vCreateSegmentLink() - after stTH_SEGMENTTABLE created\r\n",
        [&] { return gdhDumpSegmentTable(net, records); });
    vCollapseNonMDLinks(net, records);
    say(trace, 4, "vCreateSegmentLink() - after vCollapseNonMDLinks()\r\n");
    return true;
}

void vCollapseNonMDLinks(FlatNetwork& net, std::size_t records) {
    auto& table = net.segmentTable;
    auto& links = net.segmentLinks;
    std::fill(links.begin(), links.end(), stTH_SEGMENTLINK{});
    std::size_t out = 0, ends = 0;
    auto side = [](stTH_LINKSIDE& s, const stTH_SEGMENTTABLE& r) {
        s.SegmentNumber = r.AutoSegmentNumber;
        s.lpConnectNMM = r.SegConnectNMM;
        s.ConnectSlot = r.SegConnectSlot;
        s.ConnectPort = r.SegConnectPort;
        s.ConnectMod = r.SegConnectModType;
    };
    for (std::size_t i = 0; i < records && out < links.size(); ++i) {
        auto& r = table[i];
        if (r.AutoSegmentNumber == 0) continue;
        if (r.MultiDropPort) {
            auto& l = links[out++];
            l.a.SegmentNumber = r.SegmentTempIP;
            side(l.b, r);
            l.MultiDropPort = 1;
            ends += 1;
            continue;
        }
        for (std::size_t k = i + 1; k < records; ++k) {
            auto& partner = table[k];
            if (partner.AutoSegmentNumber == 0 || partner.SegmentTempIP != r.SegmentTempIP)
                continue;
            auto& l = links[out++];
            side(l.a, r);
            side(l.b, partner);
            partner.AutoSegmentNumber = 0;
            ends += 2;
            break;
        }
    }
    net.fn.segmentLinkEnds = static_cast<std::uint16_t>(ends);
}

bool bFindPortInLinkList(const FlatNetwork& net, const NETADDRESS& nmm, std::uint8_t slot,
                         std::uint8_t port) {
    for (std::size_t j = 1; j < kHubLevels; ++j) {
        auto chain = levelChain(net, j);
        if (chain.empty()) break;
        for (auto at : chain) {
            const auto& l = net.linkList[at];
            if (sameAddress(l.lpParentIPAddress, nmm) && l.byParentSlot == slot &&
                l.byParentPort == port)
                return true;
            if (sameAddress(l.lpIPAddress, nmm) && l.byOwnSlot == slot && l.byOwnPort == port)
                return true;
        }
    }
    return false;
}

bool buildHierarchy(FlatNetwork& net, const StepTrace& trace) {
    vCompactNMMTables(net);
    std::size_t n = net.fn.nmmCount;
    if (n > FlatNetwork::kMaxLinkedNMMs) {
        net.error = TOPO_ERR_TABLE_OVERFLOW;
        return false;
    }
    bool resolved = bResolveAncestors(net);
    if (n > 1) net.bDestroyAncestorTable();
    bool hasRoot = false;
    for (std::size_t i = 0; i < n; ++i) hasRoot = hasRoot || net.topology[i].byLevel == 0;
    if (resolved && !hasRoot) {
        net.error = TOPO_ERR_INTERNAL;
        resolved = false;
    }
    if (!resolved) {
        say(trace, 1, "Cannot resolved ancestor/bBuildFNMapTask()\r\n");
        return false;
    }
    say(trace, 2, "\r\nprocessed ancestor/bBuildFNMapTask()\r\n",
        [&] { return gdhDumpNMMTopologyData(net); });
    // The link list holds hub levels 0 to 30: a module deeper than that would drop out of
    // every map.
    for (std::size_t i = 0; i < n; ++i)
        if (net.topology[i].byLevel >= kHubLevels) {
            net.error = TOPO_ERR_TABLE_OVERFLOW;
            say(trace, 1,
                "Hub level above 30: " + formatAddress(net.topology[i].lpIPAddress) + "\r\n");
            return false;
        }
    if (!bCreateNMMLinkList(net)) return false;
    say(trace, 2, "\r\ncreated NMM link list/bBuildFNMapTask()\r\n",
        [&] { return gdhDumpNMMLinkListData(net); });
    if (!vCreateSegmentLink(net, trace)) return false;
    say(trace, 2, "----- bBuildFNMapTask()/e_compto ----- exit ---\r\n",
        [&] { return gdhDumpSegmentTable(net, net.fn.segmentRecords) + gdhDumpSegmentLink(net); });
    return true;
}

}  // namespace veltrx::topo
