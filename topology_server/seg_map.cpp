/*
 * Builds the segment map as a flat vector of entries and later writes object ids into a finished
 * response. bCreateOrvikMap first marks NMMs that share a parent port, then turns each link with a
 * topology record into an entry, shifts levels to make room for boxes, adds the boxes and sorts.
 * The steps hand data on through DelLevel, which is in turn a level shift, a sort key and 0, and
 * through DeviceType, which first asks for a box and later denotes one. Their order therefore
 * matters.
 */
#include "topology_server/seg_map.h"

#include <algorithm>
#include <cstring>

#include "platform/core/objectid.h"
#include "platform/core/text.h"
#include "topology_server/agent_oids.h"
#include "topology_server/hierarchy.h"
#include "topology_server/trace.h"

namespace veltrx::topo {

namespace {

bool sameParentPort(const stTH_NMM_LINKLIST& a, const stTH_NMM_LINKLIST& b) {
    return sameAddress(a.lpParentIPAddress, b.lpParentIPAddress) &&
           a.byParentSlot == b.byParentSlot && a.byParentPort == b.byParentPort;
}

// One NMM's entry, from its topology record and its link entry at level j; the link
// entry's box marks pass into the entry.
stSEGMAPENTRY vFillSegmentMapEntry(const stTH_NMM_TOPDATA& r, stTH_NMM_LINKLIST& l, std::size_t j) {
    stSEGMAPENTRY e{};
    e.Level = static_cast<std::uint8_t>(j);
    std::memcpy(e.mac, r.MacAddress, 6);
    e.NetAddr = l.lpIPAddress;
    e.OwnSlot = l.byOwnSlot;
    e.OwnPort = l.byOwnPort;
    e.OwnSlotType = r.byOwnSlotType;
    std::memcpy(e.parentMac, r.ParentMacAddress, 6);
    e.ParentIPAddress = l.lpParentIPAddress;
    e.ParentSlot = l.byParentSlot;
    e.ParentPort = l.byParentPort;
    e.ParentSlotType = r.byParentSlotType;
    e.NMMStatus = 2;
    e.ChassisType = r.ChassisType;
    e.BackplaneType = r.BackplaneType;
    e.DeviceType = l.byHasBoxParent;
    e.DelLevel = l.byDelLevel;
    // The marks live in the network's link list, and bCreateOrvikMap skips links already marked,
    // so they are cleared once copied to keep them out of the next map.
    l.byHasBoxParent = l.byDelLevel = 0;
    return e;
}

// The box of NMM entry x among the boxes after the n NMM entries: the one on x's parent
// port, else a new one in the first empty place. Every other box passed counts on the box
// counter. Null when the counted boxes are all made.
const stSEGMAPENTRY* vAddBlackBoxEntry(std::vector<stSEGMAPENTRY>& entries, std::size_t n,
                                       const stSEGMAPENTRY& x, std::uint8_t& boxCounter,
                                       const StepTrace& trace) {
    std::size_t k = n;
    for (; k < entries.size() && !isNull(entries[k].NetAddr); ++k) {
        const auto& box = entries[k];
        if (sameAddress(box.ParentIPAddress, x.ParentIPAddress) && box.ParentSlot == x.ParentSlot &&
            box.ParentPort == x.ParentPort)
            return &box;
        ++boxCounter;
    }
    if (k == entries.size()) return nullptr;
    auto& box = entries[k];
    box = {};
    box.NetAddr.type = 0;
    box.NetAddr.value[0] = x.ParentIPAddress.value[2];
    box.NetAddr.value[1] = x.ParentIPAddress.value[3];
    // The counter is a byte: a name it gives twice in one map is passed over.
    for (int tries = 0; tries < 256; ++tries) {
        // For a parent whose address bytes are 10, 1, 2, 3 and a counter of 1, the box is named 2,
        // 3, 0 and the counter becomes 2.
        box.NetAddr.value[2] = static_cast<std::uint8_t>(boxCounter - 1);
        ++boxCounter;
        bool taken = false;
        for (std::size_t o = n; o < k && !taken; ++o)
            taken = sameAddress(entries[o].NetAddr, box.NetAddr);
        if (!taken) break;
    }
    if (trace) trace(4, "+++ Black Box: IP=" + boxAddressText(box.NetAddr) + "\r\n");
    box.ParentIPAddress = x.ParentIPAddress;
    std::memcpy(box.parentMac, x.parentMac, 6);
    box.ParentSlot = x.ParentSlot;
    box.ParentPort = x.ParentPort;
    box.ParentSlotType = x.ParentSlotType;
    // vModifyLevel has already pushed x down, so the box takes the level x left: an NMM found at
    // level 2 with a shift of 1 is now at 3, and its box goes to 2.
    box.Level = static_cast<std::uint8_t>(x.Level - 1);
    box.DeviceType = 1;
    return &box;
}

// Sorts the half-open range from..to; later(a, b) is true when a must come before b. Equal entries
// may change order: levels 0, 2, 1, 1 become 0, 1, 1, 2 at gap 2, with the last 1 now ahead of the
// other. Fewer than two entries give a gap of 0 and no work.
template <typename Less>
void shellSort(std::vector<stSEGMAPENTRY>& v, std::size_t from, std::size_t to, Less later) {
    std::size_t n = to - from;
    for (std::size_t gap = n / 2; gap > 0; gap /= 2)
        for (std::size_t i = gap; i < n; ++i)
            for (std::size_t j = i; j >= gap && later(v[from + j], v[from + j - gap]); j -= gap)
                std::swap(v[from + j], v[from + j - gap]);
}

}  // namespace

// Passes each entry's shift on to its children, which needs parents ahead of children and entries
// in level order. Levels are changed only at the end, because the loop compares the old ones. With
// a chain at levels 1, 2, 3 and shifts 1, 0, 1, the shifts add up to 1, 1, 2 and the levels become
// 2, 3, 5.
void vModifyLevel(std::vector<stSEGMAPENTRY>& entries) {
    for (std::size_t i = 0; i < entries.size() && !isNull(entries[i].NetAddr); ++i)
        for (std::size_t k = i + 1; k < entries.size(); ++k) {
            if (isNull(entries[k].NetAddr) || entries[k].Level > entries[i].Level + 1) break;
            if (entries[k].Level == entries[i].Level + 1 &&
                sameAddress(entries[k].ParentIPAddress, entries[i].NetAddr))
                entries[k].DelLevel =
                    static_cast<std::uint8_t>(entries[k].DelLevel + entries[i].DelLevel);
        }
    for (auto& e : entries) e.Level = static_cast<std::uint8_t>(e.Level + e.DelLevel);
}

void vAddSortBoxResponse(const FlatNetwork& net, std::vector<stSEGMAPENTRY>& entries, std::size_t n,
                         std::size_t b, std::uint8_t& boxCounter, const StepTrace& trace) {
    // The boxes' places are made up front: vAddBlackBoxEntry finds them by their null address, and
    // the pointers it returns would not survive a reallocation.
    entries.resize(n + b);
    for (std::size_t i = 0; i < n; ++i) {
        auto& x = entries[i];
        if (x.DeviceType != 1) continue;
        const auto* box = vAddBlackBoxEntry(entries, n, x, boxCounter, trace);
        if (!box) continue;
        // The box has copied x's old parent port by now, so x can be hung under the box instead.
        x.ParentIPAddress = box->NetAddr;
        x.ParentSlot = x.ParentPort = x.ParentSlotType = 0;
        std::memset(x.parentMac, 0, 6);
        x.DeviceType = 0;
    }
    if (n + b > 1)
        shellSort(entries, 0, entries.size(),
                  [](const stSEGMAPENTRY& a, const stSEGMAPENTRY& z) { return a.Level < z.Level; });
    if (!entries.empty() && entries[0].Level != 0) {
        // Copied first, since the loop also changes entries[0]. Levels 2, 3, 3 become 0, 1, 1, and
        // the first entry becomes the root with no parent.
        std::uint8_t top = entries[0].Level;
        for (auto& e : entries) e.Level = static_cast<std::uint8_t>(e.Level - top);
        auto& f = entries[0];
        f.OwnSlot = f.OwnPort = f.OwnSlotType = 0;
        f.ParentIPAddress = {};
        std::memset(f.parentMac, 0, 6);
        f.ParentSlot = f.ParentPort = f.ParentSlotType = 0;
    }
    for (auto& e : entries) {
        if (e.DeviceType == 1) {
            // From here DelLevel is the sort key for vSortByNumOfChildNMM; 255 puts boxes ahead of
            // NMMs with fewer children on the same level.
            e.DelLevel = 255;
        } else {
            const auto* r = net.record(e.NetAddr);
            e.DelLevel = r ? r->NumChildNMM : 0;
        }
    }
}

// Sorts each run of equal levels by falling DelLevel, so the entries must already be in level
// order. The first entry keeps its place as the root.
void vSortByNumOfChildNMM(std::vector<stSEGMAPENTRY>& entries) {
    std::size_t i = 1;
    while (i < entries.size() && !isNull(entries[i].NetAddr)) {
        std::size_t j = i;
        while (j < entries.size() && !isNull(entries[j].NetAddr) &&
               entries[j].Level == entries[i].Level)
            ++j;
        shellSort(entries, i, j, [](const stSEGMAPENTRY& a, const stSEGMAPENTRY& z) {
            return a.DelLevel > z.DelLevel;
        });
        i = j;
    }
    for (auto& e : entries) e.DelLevel = 0;
}

std::optional<std::vector<stSEGMAPENTRY>> bCreateOrvikMap(FlatNetwork& net, std::uint8_t s,
                                                          std::uint8_t& boxCounter,
                                                          const StepTrace& trace) {
    if (trace)
        trace(4, "----- bCreateOrvikMap() - at entry -----\r\n" + gdhDumpNMMLinkListData(net) +
                     gdhDumpNMMTopologyData(net));
    auto ofSegment = [&](const stTH_NMM_LINKLIST& l) { return s == 0 || l.byAutoSegNum == s; };
    std::size_t nmms = 0, boxes = 0;
    for (std::size_t j = 0; j < kHubLevels; ++j) {
        auto chain = levelChain(net, j);
        if (chain.empty()) break;
        for (std::size_t a = 0; a < chain.size(); ++a) {
            auto& x = net.linkList[chain[a]];
            if (!ofSegment(x)) continue;
            ++nmms;
            // An earlier NMM on the same port has already marked this one. Of three NMMs on one
            // port, the first marks all three and counts one box; the other two stop here.
            if (x.byHasBoxParent) continue;
            bool first = true;
            for (std::size_t c = 0; c < chain.size(); ++c) {
                auto& y = net.linkList[chain[c]];
                if (c == a || !ofSegment(y) || !sameParentPort(x, y)) continue;
                y.byDelLevel = y.byHasBoxParent = 1;
                if (first) {
                    x.byDelLevel = x.byHasBoxParent = 1;
                    ++boxes;
                    first = false;
                }
            }
        }
    }
    std::vector<stSEGMAPENTRY> entries;
    bool produced = false;
    for (std::size_t j = 0; j < kHubLevels; ++j) {
        auto chain = levelChain(net, j);
        bool here = false;
        for (auto at : chain) {
            auto& l = net.linkList[at];
            if (!ofSegment(l)) continue;
            auto found = net.byFindNMMIndex(l.lpIPAddress);
            if (!found || found->index >= net.topology.size()) continue;
            entries.push_back(vFillSegmentMapEntry(net.topology[found->index], l, j));
            here = true;
        }
        if (here) produced = true;
        // Levels before the segment's first entry are passed over, but the first level without an
        // entry after that ends the map.
        if (produced && !here) break;
    }
    if (trace) trace(4, "----- bCreateOrvikMap() - after checking for boxes\r\n");
    // nmms also counts links that have no topology record and so got no entry.
    std::size_t n = std::min(entries.size(), nmms);
    if (n + boxes > kMaxSegMapEntries) {  // the count is a byte
        net.error = TOPO_ERR_TABLE_OVERFLOW;
        return std::nullopt;
    }
    vModifyLevel(entries);
    vAddSortBoxResponse(net, entries, n, boxes, boxCounter, trace);
    vSortByNumOfChildNMM(entries);
    return entries;
}

void vFillSegmentMapOidTypes(
    MutableByteView response,
    const std::function<bool(const NETADDRESS&, std::uint8_t*)>& chassisOid) {
    auto* head = response.record<stMAPHEAD>(kMapHeadOffset);
    auto* header = response.record<stAPPREQUEST>(0);
    if (!head || !header || header->status != 0) return;
    for (std::size_t i = 0; i < head->count; ++i) {
        auto* e = response.record<stSEGMAPENTRY>(kMapBodyOffset + i * sizeof(stSEGMAPENTRY));
        if (!e) return;
        // Zeroed for each entry, so that an id chassisOid does not fill in goes out as zeros and
        // not as the previous entry's id.
        std::uint8_t oid[80] = {};
        if (chassisOid && bIsChassisAgentType(e->ChassisType)) {
            chassisOid(e->NetAddr, oid);
        } else {
            vGetDefaultObjectId(e->ChassisType, e->BackplaneType, oid);
        }
        std::memcpy(e->oid, oid, sizeof oid);
    }
}

}  // namespace veltrx::topo
