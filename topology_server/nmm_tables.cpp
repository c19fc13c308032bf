/*
 * Turns NMM tables out of translator replies into one plain form and works them into the flat
 * network. A reader checks the entry count against the reply block and copies the entries out. The
 * multi-segment form then needs convertBexilMsTable, and vFilterNMMTableEntries drops what must
 * not enter the network. The first usable table builds topology and idTable; later ones only add
 * to those records, so bCreateNMMIDTable must succeed before vMergeNMMTable and vAddNMMTableLinks
 * can find anything. Both of these use the Checked flag in idTable as a visit mark and clear it
 * before they finish their pass.
 */
#include "topology_server/nmm_tables.h"

#include <cstring>
#include <map>

#include "topology_server/far_collections.h"

namespace veltrx::topo {

namespace {

// A zero slot or a null address is the end mark inside a table: the passes that build, merge and
// link stop there even when the vector holds further entries.
bool endsTable(const stNMMTABLE& e) {
    return e.bySlot == 0 || isNull(e.lpNMMIPAddress);
}

// Group sizes recounted over the kept entries, and entry 0's number of groups.
void recountGroups(NMMTable& table) {
    // Entry 0 is written at the end, so an empty table has to leave here.
    if (table.empty()) return;
    CSlotPortCounter groups;
    // Counting is finished before a size is written, because each entry gets the total of its
    // group. With slot and port pairs (2,1), (2,1), (3,1) in entries 1 to 3 the sizes become 2, 2,
    // 1 and entry 0 gets 2 groups.
    for (std::size_t i = 1; i < table.size(); ++i) groups.Add(table[i].bySlot, table[i].byPort);
    for (std::size_t i = 1; i < table.size(); ++i)
        table[i].byNumberOfNMMSeen =
            static_cast<std::uint8_t>(groups.GetCount(table[i].bySlot, table[i].byPort));
    table[0].byNumNMMLinks = static_cast<std::uint8_t>(groups.GetSize());
}

}  // namespace

// A count of 0 gives an empty table, while a missing or oversized count gives nullopt;
// bProcNMMTable treats the two differently, so keep them apart.
std::optional<NMMTable> readNMMTable(ByteView reply) {
    auto count = reply.le16(kNMMTableCountOffset);
    if (!count) return std::nullopt;
    if (!reply.fits(kNMMTableEntriesOffset, std::size_t(*count) * sizeof(stNMMTABLE)))
        return std::nullopt;
    NMMTable table(*count);
    // The fits check above covers all the entries, so each read is dereferenced without a test of
    // its own.
    for (std::size_t i = 0; i < *count; ++i)
        table[i] = *reply.read<stNMMTABLE>(kNMMTableEntriesOffset + i * sizeof(stNMMTABLE));
    return table;
}

// Each entry is an interface address followed by a plain stNMMTABLE. Only entries whose interface
// is agent go into the result, so a reply full of entries can still yield an empty table, which is
// not an error.
std::optional<NMMTable> readBexilNMMTable(ByteView reply, const NETADDRESS& agent,
                                          std::size_t* total, std::vector<ChassisRepEntry>* all,
                                          std::vector<const char*>* trace) {
    auto count = reply.le16(kNMMTableCountOffset);
    if (!count || !reply.fits(kBexilNMMEntriesOffset, std::size_t(*count) * kBexilNMMEntrySize))
        return std::nullopt;
    if (total) *total = *count;
    NMMTable table;
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t at = kBexilNMMEntriesOffset + i * kBexilNMMEntrySize;
        auto ifAddr = reply.read<NETADDRESS>(at);
        auto e = reply.read<stNMMTABLE>(at + sizeof(NETADDRESS));
        // Taken before the interface test, so chassis processing sees the entries of the other
        // interfaces too.
        if (all)
            all->push_back({e->lpNMMIPAddress, *ifAddr, e->byChassisType, e->bySlot, e->byPort});
        bool mine = sameAddress(*ifAddr, agent);
        if (trace)
            trace->push_back(mine ? " entry copied ...\r\n"
                                  : " not the requested IF, NMM table entry not copied !!!\r\n");
        if (mine) table.push_back(*e);
    }
    return table;
}

std::optional<std::vector<MsNMMEntry>> readBexilMsNMMTable(ByteView reply) {
    auto count = reply.le16(kNMMTableCountOffset);
    if (!count || !reply.fits(kNMMTableEntriesOffset, std::size_t(*count) * sizeof(MsNMMEntry)))
        return std::nullopt;
    std::vector<MsNMMEntry> entries(*count);
    for (std::size_t i = 0; i < *count; ++i)
        entries[i] = *reply.read<MsNMMEntry>(kNMMTableEntriesOffset + i * sizeof(MsNMMEntry));
    return entries;
}

NMMTable convertBexilMsTable(const std::vector<MsNMMEntry>& entries, const std::vector<bool>& keep,
                             std::vector<const char*>* trace) {
    NMMTable table;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An index beyond the end of keep counts as kept, so an empty keep converts the whole
        // table.
        bool kept = i >= keep.size() || keep[i];
        if (trace)
            trace->push_back(kept ? " entry copied ...\r\n"
                                  : " not the default segment attachment, NMM table entry not "
                                    "copied !!!\r\n");
        if (!kept) continue;
        const auto& s = entries[i];
        // Zeroed first, because the multi-segment entry has no slot type to copy; the group sizes
        // and entry 0's link count are filled in after the loop.
        stNMMTABLE e{};
        e.bySlot = s.slot;
        e.byPort = s.port;
        e.lpNMMIPAddress = s.address;
        std::memcpy(e.mac, s.mac, 6);
        e.byChassisType = s.chassisType;
        e.byBackplaneType = s.backplaneType;
        e.byLocalSegment = s.localSegment;
        e.byNMMStatus = s.status;
        table.push_back(e);
    }
    // Runs of one slot and port make the groups; entry 0 counts 1 plus each change.
    std::size_t i = 1;
    // Entry 0 stands outside the groups, so runs start at entry 1. Pairs (1,1), (1,1), (2,1) give
    // sizes 2, 2, 1. The inner scan begins by comparing entry i with itself, so j ends at least
    // one past i and the loop moves on.
    while (i < table.size()) {
        std::size_t j = i;
        while (j < table.size() && table[j].bySlot == table[i].bySlot &&
               table[j].byPort == table[i].byPort)
            ++j;
        for (std::size_t k = i; k < j; ++k)
            table[k].byNumberOfNMMSeen = static_cast<std::uint8_t>(j - i);
        i = j;
    }
    if (!table.empty()) {
        unsigned links = 1;
        for (std::size_t k = 2; k < table.size(); ++k)
            if (table[k].bySlot != table[k - 1].bySlot && table[k].byPort != table[k - 1].byPort)
                ++links;
        table[0].byNumNMMLinks = static_cast<std::uint8_t>(links);
    }
    return table;
}

// The tests run in a fixed order and the first that matches supplies the trace line; an entry that
// passes them all is kept. The table is replaced as a whole at the end, in its old order.
void vFilterNMMTableEntries(NMMTable& table, const ChassisLookups& chassis,
                            std::vector<const char*>* trace) {
    NMMTable kept;
    bool dropped = false;
    for (auto e : table) {
        const char* line = " Primary macaddr, NMM table entry copied \r\n";
        bool drop = true;
        if (chassis.bIsSwitchAgent(e.lpNMMIPAddress))
            line = " Corra IF, NMM table entry not copied \r\n";
        else if (chassis.bIsType16Agent(e.lpNMMIPAddress))
            line = " Pandrel IF, NMM table entry not copied \r\n";
        else if (chassis.bIsType32To35Agent(e.lpNMMIPAddress))
            line = " Amberlith If, NMM Table entry not copied";
        else if (chassis.bIsExtraneousDCE(e.lpNMMIPAddress))
            line = " extra IF, NMM table entry not copied \r\n";
        else if (chassis.bIsPhantomMacEntry(e.lpNMMIPAddress, e.mac))
            line = " phantom macaddr, NMM table entry not copied \r\n";
        else
            drop = false;
        if (trace) trace->push_back(line);
        if (drop)
            dropped = true;
        else
            kept.push_back(e);
    }
    table = std::move(kept);
    // Dropped entries leave the reported group sizes too large, and vAddNMMTableLinks steps
    // through the table by those sizes. With nothing dropped the reported values stand.
    if (dropped) recountGroups(table);
}

bool bCreateNMMIDTable(FlatNetwork& net, const NMMTable& table) {
    std::size_t m = 0;
    // Fills position m of topology and idTable together, both carrying m as byNMMIndex, which ties
    // the two records to each other once idTable is sorted. The caller must have checked the
    // capacity.
    auto addRecord = [&](const stNMMTABLE& e, bool local) {
        auto& r = net.topology[m];
        r = {};
        r.lpIPAddress = e.lpNMMIPAddress;
        std::memcpy(r.MacAddress, e.mac, 6);
        r.byNMMIndex = static_cast<std::uint8_t>(m);
        r.ChassisType = e.byChassisType;
        r.BackplaneType = e.byBackplaneType;
        // 1 is the segment of the table's sender; 0 means no number yet, which vMergeNMMTable may
        // replace later.
        r.AutoSegmentNumber = local ? 1 : 0;
        auto& id = net.idTable[m];
        id = {};
        id.lpIPAddress = e.lpNMMIPAddress;
        id.byNMMIndex = static_cast<std::uint8_t>(m);
        id.IsBexil = e.byChassisType == 12 ? 1 : 0;
        ++m;
    };
    if (table.empty() || net.fn.capacity == 0) return false;
    // An empty entry 0 starts the table with no record; the entries after it still count.
    if (!isNull(table[0].lpNMMIPAddress)) {
        addRecord(table[0], true);
        // Entry 0 loses the mark whatever its chassis type; bProcNMMTable sets it again for the
        // representative when fn.kind is 1.
        net.idTable[0].IsBexil = 0;
    }
    for (std::size_t i = 1; i < table.size() && !endsTable(table[i]); ++i) {
        bool known = false;
        // One NMM can be listed more than once, so each address is looked up among the records
        // made so far and gets a single record.
        for (std::size_t k = 0; k < m && !known; ++k)
            known = sameAddress(net.idTable[k].lpIPAddress, table[i].lpNMMIPAddress);
        if (known) continue;
        if (m >= net.fn.capacity) {
            net.error = TOPO_ERR_INTERNAL;
            return false;
        }
        addRecord(table[i], table[i].byLocalSegment == 1);
    }
    if (m == 0) return false;
    // Set only on success: after the capacity error above, nmmCount is untouched although some
    // records were already written.
    net.fn.nmmCount = static_cast<std::uint8_t>(m);
    net.vSortNMMIDTable();
    // The root must be one of the modules in the table; a null or unlisted one is replaced by the
    // reference address.
    if (isNull(net.fn.root) || !net.byFindNMMIndex(net.fn.root)) net.fn.root = net.fn.reference;
    return true;
}

void vMergeNMMTable(FlatNetwork& net, const NETADDRESS& agent, const NMMTable& table) {
    auto* a = net.record(agent);
    if (!a || table.empty()) return;
    if (a->AutoSegmentNumber == 0) {
        // Segment numbers are bytes and 0 means none, so 255 is the last one that can be given
        // out.
        if (net.fn.segmentCount == 255) {
            net.error = TOPO_ERR_TABLE_OVERFLOW;
            return;
        }
        a->AutoSegmentNumber = ++net.fn.segmentCount;
    }
    a->ChassisType = table[0].byChassisType;
    a->BackplaneType = table[0].byBackplaneType;
    for (std::size_t i = 1; i < table.size() && !endsTable(table[i]); ++i) {
        auto found = net.byFindNMMIndex(table[i].lpNMMIPAddress);
        if (!found) break;
        auto& id = net.idTable[found->entry];
        // The mark makes an address that is listed twice count once in this pass.
        if (id.HaveCheckedStatus) continue;
        auto& r = net.topology[found->index];
        // Only a record without a number takes over the agent's; one numbered through an earlier
        // table keeps its own.
        if (table[i].byLocalSegment == 1 && r.AutoSegmentNumber == 0)
            r.AutoSegmentNumber = a->AutoSegmentNumber;
        id.HaveCheckedStatus = 1;
    }
    net.vResetNMMIDFlags(FlatNetwork::ResetKind::Checked);
}

// The group that holds the root tells the agent's own slot and port, the way up. The modules of
// the other groups get the agent as a further ancestor. An agent without a record, or an empty
// table, counts as success.
bool vAddNMMTableLinks(FlatNetwork& net, const NETADDRESS& agent, const NMMTable& table) {
    auto* a = net.record(agent);
    if (!a || table.empty()) return true;
    const NETADDRESS root = net.fn.root;
    bool isRoot = sameAddress(agent, root);
    // A module with a single link sees everything through it, the root included, so it has no
    // children to record and entry 1 gives its own slot and port.
    if (!isRoot && table[0].byNumNMMLinks == 1) {
        if (table.size() > 1) {
            a->byOwnSlot = table[1].bySlot;
            a->byOwnPort = table[1].byPort;
            a->byOwnSlotType = table[1].bySlotType;
        }
        return true;
    }
    bool ok = true;
    // Marks the agent itself, so that a group starting with its own address is not hung below it.
    net.bSetNMMIDFlag(agent, IdFlag::Checked, true);
    std::size_t i = 1;
    while (i < table.size() && !endsTable(table[i])) {
        // A size of 0 is taken as 1, so the loop advances. The reported size is only an upper
        // limit: with a size of 3 and the third entry on another port, end is cut back to cover
        // two entries.
        std::size_t size = std::max<std::size_t>(table[i].byNumberOfNMMSeen, 1);
        std::size_t end = std::min(i + size, table.size());
        for (std::size_t k = i + 1; k < end; ++k)
            if (table[k].bySlot != table[i].bySlot || table[k].byPort != table[i].byPort ||
                endsTable(table[k])) {
                end = k;
                break;
            }
        bool holdsRoot = false;
        for (std::size_t k = i; k < end; ++k)
            holdsRoot = holdsRoot || sameAddress(table[k].lpNMMIPAddress, root);
        if (holdsRoot && !isRoot) {
            a->byOwnSlot = table[i].bySlot;
            a->byOwnPort = table[i].byPort;
            a->byOwnSlotType = table[i].bySlotType;
        } else {
            auto first = net.byFindNMMIndex(table[i].lpNMMIPAddress);
            if (!first) break;
            // The mark on a group's first module stands for the whole group, so a group met again
            // in this table is not linked twice.
            if (!net.idTable[first->entry].HaveCheckedStatus) {
                for (std::size_t k = i; k < end && ok; ++k) {
                    auto* r = net.record(table[k].lpNMMIPAddress);
                    if (!r) break;
                    stTHNMMANCESTOR an{};
                    an.lpIPAddress = agent;
                    an.bySlot = table[k].bySlot;
                    an.byPort = table[k].byPort;
                    an.bySlotType = table[k].bySlotType;
                    std::optional<std::uint16_t> previous;
                    // Ancestors form a chain per module. The first one has no predecessor and
                    // becomes wFirstAncestor; each later one is added behind wCurrentAncestor,
                    // which then moves to it.
                    if (r->byLevel > 0) previous = r->wCurrentAncestor.get();
                    auto index = net.bAddAncestor(an, previous);
                    if (!index) {
                        ok = false;
                        break;
                    }
                    // byLevel must still hold the old number of ancestors here, so the increment
                    // comes after this test. It stops at 255 instead of wrapping to 0, which would
                    // restart the chain.
                    if (r->byLevel == 0) r->wFirstAncestor = *index;
                    r->wCurrentAncestor = *index;
                    if (r->byLevel < 255) ++r->byLevel;
                    if (a->NumChildNMM < 255) ++a->NumChildNMM;
                }
                net.idTable[first->entry].HaveCheckedStatus = 1;
            }
        }
        // Leaves the loop rather than the function, so that the marks are cleared on a full
        // ancestor table as well.
        if (!ok) break;
        i = end;
    }
    net.vResetNMMIDFlags(FlatNetwork::ResetKind::Checked);
    return ok;
}

}  // namespace veltrx::topo
