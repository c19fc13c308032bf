// Bridge tables: the chassis forms brought to the plain form, and each heard bridge put
// on the side of the segment link that it serves, or on an extended link.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/bytes.h"
#include "topology_server/flat_network.h"

namespace veltrx::topo {

using BridgeTable = std::vector<stTH_LOCBRIDGETABLE>;

// The plain form (count at 310, entries at 312, ended by an entry without a valid
// address). nullopt when the count does not fit the block.
std::optional<BridgeTable> readBridgeTable(ByteView reply);
// iConvertBexilBridgeTable: the entries of interface agent only.
std::optional<BridgeTable> iConvertBexilBridgeTable(ByteView reply, const NETADDRESS& agent);
// iConvertBexilMsBridgeTable.
std::optional<BridgeTable> iConvertBexilMsBridgeTable(ByteView reply);
// Writes a table back in the plain form (what the converters leave in the block).
bool writeBridgeTable(MutableByteView reply, const BridgeTable& table);

// vUpdateBridgeData for the table of NMM agent, whose segment is segment.
void vUpdateBridgeData(FlatNetwork& net, const BridgeTable& table, std::uint8_t segment,
                       const NETADDRESS& agent);
void vMatchBridgeToLink(FlatNetwork& net, const stTH_LOCBRIDGETABLE& e, std::uint8_t segment,
                        const NETADDRESS& agent);
void vAddExtendedLink(FlatNetwork& net, const stTH_LOCBRIDGETABLE& e, std::uint8_t segment,
                      const NETADDRESS& agent);

}  // namespace veltrx::topo
