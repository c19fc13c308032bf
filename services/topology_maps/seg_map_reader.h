// A segment map response read back, and the segment of a flat-network map that it shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "services/topology_maps/fn_map_reader.h"
#include "services/topology_maps/records.h"

namespace veltrx::topo {

// The entries of a segment map response; the count is checked against the block.
std::optional<std::vector<stSEGMAPENTRY>> readSegmentMap(ByteView response);

// The map, among a reply's segment maps, of one segment of the FN map: the one whose
// NMMs belong to it (null: none). The reply leaves out unnamed and failed segments, so
// its maps do not follow the FN map's segments one for one.
const std::vector<stSEGMAPENTRY>* segmentMapOf(const FNSegment& segment,
                                               const std::vector<std::vector<stSEGMAPENTRY>>& maps);

// A box's made-up address as text: its three value bytes, dotted ("3.5.1").
std::string boxAddressText(const NETADDRESS& box);

}  // namespace veltrx::topo
