/*
 * Keeps two views of a network's modules: topology records in the order they were stored, and an
 * ID table sorted by address that points back to them by index. Lookups are a binary search over
 * the ID table, so it has to be built and sorted before an address or a flag can be found. Poll
 * marks and checked marks live in the ID table, segment numbers in the topology records. The
 * ancestor table is separate: it is sized from the module count, filled by appending, and cleared
 * again.
 */
#include "topology_server/flat_network.h"

#include <algorithm>

namespace veltrx::topo {

const ChassisLookups& noChassis() {
    static const ChassisLookups none;
    return none;
}

bool isBridgingModuleType(std::uint8_t type) {
    switch (type) {
        case 11:
        case 12:
        case 18:
        case 24:
        case 25:
        case 32:
        case 33:
        case 35:
        case 36:
        case 87:
        case 90:
            return true;
        default:
            return false;
    }
}

// The chassis lookups are kept as a pointer, so the object passed in must outlive the network; the
// default from noChassis() is static and does. The link list is capped at 255 entries because its
// indices are bytes.
FlatNetwork::FlatNetwork(std::uint8_t capacity, const NETADDRESS& reference,
                         const ChassisLookups& chassisLookups)
    : idTable(capacity),
      topology(std::size_t(capacity) + 1),
      linkList(std::min<std::size_t>(std::size_t(capacity) + kHubLevels, 255)),
      chassis(&chassisLookups) {
    fn.capacity = capacity;
    fn.reference = reference;
}

// The ID entries keep their addresses, but with nmmCount at 0 byFindNMMIndex finds none of them
// until bBuildNMMIDTable has run again.
void FlatNetwork::vInitTHTables() {
    vResetNMMIDFlags(ResetKind::PollMarks);
    std::fill(topology.begin(), topology.end(), stTH_NMM_TOPDATA{});
    std::fill(linkList.begin(), linkList.end(), stTH_NMM_LINKLIST{});
    linkHead = {};
    // The segment tables serve the FN map only: a segment map request goes without them.
    segmentTable.assign(kSegmentRecordsPerNMM * std::max<std::size_t>(fn.capacity, 1), {});
    segmentLinks.assign(kSegmentRecordsPerNMM * std::max<std::size_t>(fn.capacity, 1), {});
    fn.nmmCount = 0;
    fn.segmentCount = 1;
    fn.segmentLinkEnds = 0;
    fn.bridges = 0;
}

std::optional<FoundNMM> FlatNetwork::byFindNMMIndex(const NETADDRESS& address) const {
    if (isNull(address) || fn.nmmCount == 0) return std::nullopt;
    // Unsigned bounds: hi is one past the last candidate, so nothing underflows.
    std::size_t lo = 0, hi = std::min<std::size_t>(fn.nmmCount, idTable.size());
    unsigned probes = 0;
    while (lo < hi) {
        ++probes;
        // With five entries the first probe is entry 2; a smaller address leaves entries 0 and 1,
        // a larger one 3 and 4. The result carries both the ID table entry, which holds the flags,
        // and the topology index, since sorting makes the two differ.
        std::size_t mid = lo + (hi - lo) / 2;
        int c = iCompareNetAddress(&address, &idTable[mid].lpIPAddress);
        if (c < 0)
            hi = mid;
        else if (c > 0)
            lo = mid + 1;
        else
            return FoundNMM{mid, idTable[mid].byNMMIndex, probes};
    }
    return std::nullopt;
}

stTH_NMM_TOPDATA* FlatNetwork::record(const NETADDRESS& address) {
    auto f = byFindNMMIndex(address);
    if (!f || f->index >= topology.size()) return nullptr;
    return &topology[f->index];
}
const stTH_NMM_TOPDATA* FlatNetwork::record(const NETADDRESS& address) const {
    return const_cast<FlatNetwork*>(this)->record(address);
}

// Rebuilding wipes the flags of the entries it writes, so marks set earlier are lost. The index is
// stored before the sort, because afterwards an entry's place no longer tells its record.
void FlatNetwork::bBuildNMMIDTable(std::size_t count) {
    for (std::size_t i = 0; i < count && i < idTable.size(); ++i) {
        idTable[i] = {};
        idTable[i].lpIPAddress = topology[i].lpIPAddress;
        idTable[i].byNMMIndex = static_cast<std::uint8_t>(i);
    }
    fn.nmmCount = static_cast<std::uint8_t>(count);
    vSortNMMIDTable();
}

void FlatNetwork::vSortNMMIDTable() {
    // Shell sort with halving gaps, as the table always was sorted.
    std::size_t n = std::min<std::size_t>(fn.nmmCount, idTable.size());
    // Ten entries are sorted with gaps 5, 2 and 1. The last pass is a plain insertion sort, so the
    // order is complete whatever the wider gaps left.
    for (std::size_t gap = n / 2; gap > 0; gap /= 2)
        for (std::size_t i = gap; i < n; ++i)
            for (std::size_t j = i; j >= gap; j -= gap) {
                auto& lower = idTable[j - gap];
                auto& upper = idTable[j];
                if (iCompareNetAddress(&lower.lpIPAddress, &upper.lpIPAddress) < 0) break;
                std::swap(lower, upper);
            }
}

std::uint8_t& idFlagByte(stTH_NMM_IDTABLE& e, IdFlag f) {
    switch (f) {
        case IdFlag::NMMTableReceived:
            return e.byHasSentNMMTable;
        case IdFlag::BridgeTableReceived:
            return e.HasSentBridgeTabl;
        case IdFlag::Checked:
            return e.HaveCheckedStatus;
        case IdFlag::NMMTimedOut:
            return e.byHasNTTimedOut;
        case IdFlag::BridgeTimedOut:
            return e.HasBTTimedOut;
        case IdFlag::IsBexil:
            return e.IsBexil;
        case IdFlag::MultiSegment:
            return e.MultiSegment;
    }
    // A value outside the enum lands on the checked byte, so the function still has a reference to
    // return.
    return e.HaveCheckedStatus;
}
std::uint8_t idFlagByte(const stTH_NMM_IDTABLE& e, IdFlag f) {
    return idFlagByte(const_cast<stTH_NMM_IDTABLE&>(e), f);
}

bool FlatNetwork::bGetNMMIDFlag(const NETADDRESS& address, IdFlag f) const {
    auto found = byFindNMMIndex(address);
    return found && idFlagByte(idTable[found->entry], f) != 0;
}

bool FlatNetwork::bSetNMMIDFlag(const NETADDRESS& address, IdFlag f, bool value) {
    auto found = byFindNMMIndex(address);
    if (!found) return false;
    idFlagByte(idTable[found->entry], f) = value ? 1 : 0;
    return true;
}

// IsBexil and MultiSegment are in neither list, so a reset of either kind leaves them as they are.
void FlatNetwork::vResetNMMIDFlags(ResetKind kind) {
    if (kind == ResetKind::PollMarks)
        clearFlags({IdFlag::NMMTableReceived, IdFlag::NMMTimedOut, IdFlag::BridgeTableReceived,
                    IdFlag::BridgeTimedOut});
    else
        clearFlags({IdFlag::Checked});
}

void FlatNetwork::clearFlags(std::initializer_list<IdFlag> flags) {
    for (auto& e : idTable)
        for (IdFlag f : flags) idFlagByte(e, f) = 0;
}

std::uint8_t FlatNetwork::byGetAutoSegmentNumber(const NETADDRESS& address) const {
    const auto* r = record(address);
    return r ? r->AutoSegmentNumber : 0;
}

bool FlatNetwork::bCreateAncestorTable() {
    ancestors.assign(kAncestorsPerNMM * std::max<std::size_t>(fn.nmmCount, 1), {});
    for (std::size_t i = 0; i < ancestors.size(); ++i)
        ancestors[i].wNextAncestor = static_cast<std::uint16_t>(i);
    ancestorsUsed = 0;
    return true;
}

void FlatNetwork::bDestroyAncestorTable() {
    ancestors.clear();
    ancestorsUsed = 0;
}

std::optional<std::uint16_t> FlatNetwork::bAddAncestor(const stTHNMMANCESTOR& a,
                                                       std::optional<std::uint16_t> previous) {
    // The last entry stays unused: a table of 8 entries takes seven ancestors and refuses the
    // eighth. A table that was not created fails in the same way.
    if (ancestors.empty() || ancestorsUsed + 1 >= ancestors.size()) {
        error = TOPO_ERR_TABLE_OVERFLOW;
        return std::nullopt;
    }
    auto index = static_cast<std::uint16_t>(ancestorsUsed);
    // The predecessor is linked forward here; the new entry's own next link is 0 until a later
    // call names it as previous.
    if (previous && *previous < ancestors.size()) ancestors[*previous].wNextAncestor = index;
    ancestors[index] = a;
    ancestors[index].wNextAncestor = 0;
    ++ancestorsUsed;
    return index;
}

}  // namespace veltrx::topo
