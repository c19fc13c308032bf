// NMM tables: reading them from a reply, the chassis-hub forms brought to the plain
// form, the filter, and the first and later tables merged into the flat network.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/bytes.h"
#include "topology_server/flat_network.h"

namespace veltrx::topo {

using NMMTable = std::vector<stNMMTABLE>;

// The plain table of a reply (count at 314, entries at 316); the count is checked
// against the block. nullopt when the count does not fit the block.
std::optional<NMMTable> readNMMTable(ByteView reply);
// The 37-byte chassis-hub entries: those reported by interface agent, in plain form;
// all receives every entry with its interface, for chassis processing.
// trace receives a line per entry, kept or not.
std::optional<NMMTable> readBexilNMMTable(ByteView reply, const NETADDRESS& agent,
                                          std::size_t* total = nullptr,
                                          std::vector<ChassisRepEntry>* all = nullptr,
                                          std::vector<const char*>* trace = nullptr);
// The multi-segment entries, converted to the plain form; keep decides per entry
// (slot, port) whether it is on the agent's default segment attachment.
struct MsNMMEntry {
    std::uint8_t slot, port;
    NETADDRESS address;
    std::uint8_t segmentId[3];
    std::uint8_t mac[6];
    std::uint8_t chassisType, backplaneType, localSegment, status;
};
static_assert(sizeof(MsNMMEntry) == 26 && alignof(MsNMMEntry) == 1);
std::optional<std::vector<MsNMMEntry>> readBexilMsNMMTable(ByteView reply);
NMMTable convertBexilMsTable(const std::vector<MsNMMEntry>& entries, const std::vector<bool>& keep,
                             std::vector<const char*>* trace = nullptr);

// vFilterNMMTableEntries: drops the entries that are no hub NMMs of the flat network,
// recounting the groups when one was dropped. trace receives one line per entry.
void vFilterNMMTableEntries(NMMTable& table, const ChassisLookups& chassis,
                            std::vector<const char*>* trace = nullptr);

// bCreateNMMIDTable: the representative's first table.
bool bCreateNMMIDTable(FlatNetwork& net, const NMMTable& table);
// vMergeNMMTable: a later table of agent (segment numbers).
void vMergeNMMTable(FlatNetwork& net, const NETADDRESS& agent, const NMMTable& table);
// vAddNMMTableLinks: ancestors from a table of agent. False when the ancestor table is
// full (error 219 set).
bool vAddNMMTableLinks(FlatNetwork& net, const NETADDRESS& agent, const NMMTable& table);

}  // namespace veltrx::topo
