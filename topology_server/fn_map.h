// The flat-network map: bridges with their ports and segments, then the segments with
// their NMMs, built from the segment links; and the merge of several maps.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/bytes.h"
#include "services/topology_maps/fn_map_reader.h"
#include "topology_server/flat_network.h"
#include "topology_server/hierarchy.h"

namespace veltrx::topo {

// bBuildFNMapResponse: the body from offset 296 (bridges, then the segment list), and
// the bridge count. nullopt with error 219 when a count does not fit its byte.
struct FNMapBody {
    Bytes bytes;
    std::uint8_t bridgeCount = 0;
};
std::optional<FNMapBody> bBuildFNMapResponse(FlatNetwork& net,
                                             const std::vector<NETADDRESS>& knownSegments = {},
                                             const StepTrace& trace = {});
// The work records before merging (exposed for tests and the trace dump).
std::vector<stFNWORKRECORD> buildWorkRecords(FlatNetwork& net,
                                             const std::vector<NETADDRESS>& knownSegments);
// MergeMultiportLinks and vMergeClouds on work records: the bridge records.
std::optional<Bytes> MergeMultiportLinks(const std::vector<stFNWORKRECORD>& work,
                                         std::uint8_t* bridgeCount, const StepTrace& trace = {});
void vMergeClouds(Bytes& bridges, std::uint8_t bridgeCount);
// The segment list behind the last bridge: the NMM and segment counts, each segment's
// name and NMMs, then the modules that never answered.
void vFillFNSegmentList(const FlatNetwork& net, Bytes& out,
                        const std::vector<NETADDRESS>& knownSegments);
NETADDRESS vGetSegmentName(const FlatNetwork& net, std::uint8_t segment,
                           const std::vector<NETADDRESS>& knownSegments);
// The modules whose NMM table or bridge table never came, in topology order.
std::vector<NETADDRESS> unansweredModules(const FlatNetwork& net);
// The size request completion allocates for a FN map response.
std::uint32_t fnMapResponseSize(const FlatNetwork& net);

// bMergeFNMapResponses on two responses: the merged response.
std::optional<Bytes> mergeFNMaps(ByteView accumulated, ByteView next);

}  // namespace veltrx::topo
