// The segment map: the NMMs of one segment as a tree of hub levels, every group of NMMs
// on one parent port placed under a made-up box, levels relative to the segment's top.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "services/topology_maps/seg_map_reader.h"
#include "topology_server/flat_network.h"
#include "topology_server/fn_map.h"
#include "topology_server/hierarchy.h"

namespace veltrx::topo {

// The entry count of a segment map is a byte.
inline constexpr std::size_t kMaxSegMapEntries = 255;

// bCreateOrvikMap for segment (0: all): the entries, boxes included, in their final
// order. boxCounter is the program's box counter (starts at 2). Nothing, with error 219,
// when the NMMs and their boxes do not fit the count.
std::optional<std::vector<stSEGMAPENTRY>> bCreateOrvikMap(FlatNetwork& net, std::uint8_t segment,
                                                          std::uint8_t& boxCounter,
                                                          const StepTrace& trace = {});
// The steps, exposed for tests.
void vModifyLevel(std::vector<stSEGMAPENTRY>& entries);
void vAddSortBoxResponse(const FlatNetwork& net, std::vector<stSEGMAPENTRY>& entries,
                         std::size_t nmms, std::size_t boxes, std::uint8_t& boxCounter,
                         const StepTrace& trace = {});
void vSortByNumOfChildNMM(std::vector<stSEGMAPENTRY>& entries);

// vFillSegmentMapOidTypes: the object identifier of each entry's device type. chassisOid
// gives a chassis agent's chassis identifier (null: not known).
void vFillSegmentMapOidTypes(
    MutableByteView response,
    const std::function<bool(const NETADDRESS&, std::uint8_t* oid80)>& chassisOid);

}  // namespace veltrx::topo
