// The flat-network map: bridges with their ports and segments, then the segments with
// their NMMs, built from the segment links; and its reading, for the server's segment
// walk, the merge of several maps and the client.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/bytes.h"
#include "topology_server/flat_network.h"
#include "topology_server/hierarchy.h"

namespace veltrx::topo {

using Bytes = std::vector<std::uint8_t>;

// bBuildFNMapResponse: the body from offset 296 (bridges, then the segment list), and
// the bridge count. nullopt with error 219 when a count does not fit its byte.
struct FNMapBody {
    Bytes bytes;
    std::uint8_t bridgeCount = 0;
};
std::optional<FNMapBody> buildFNMapBody(FlatNetwork& net,
                                        const std::vector<NETADDRESS>& knownSegments = {},
                                        const StepTrace& trace = {});
// The work records before merging (exposed for tests and the trace dump).
std::vector<stFNWORKRECORD> buildWorkRecords(FlatNetwork& net,
                                             const std::vector<NETADDRESS>& knownSegments);
// MergeMultiportLinks and vMergeClouds on work records: the bridge records.
std::optional<Bytes> mergeMultiportLinks(const std::vector<stFNWORKRECORD>& work,
                                         std::uint8_t* bridgeCount, const StepTrace& trace = {});
void mergeClouds(Bytes& bridges, std::uint8_t bridgeCount);
NETADDRESS segmentName(const FlatNetwork& net, std::uint8_t segment,
                       const std::vector<NETADDRESS>& knownSegments);
// The modules whose NMM table or bridge table never came, in topology order.
std::vector<NETADDRESS> unansweredModules(const FlatNetwork& net);
// The size request completion allocates for a FN map response.
std::uint32_t fnMapResponseSize(const FlatNetwork& net);

// A FN map read back. Every count is checked against the block.
struct FNPort {
    stFNBRIDGEPORT port;
};
struct FNBridge {
    stFNBRIDGEHEAD head;
    std::vector<stFNBRIDGEPORT> ports;
};
struct FNSegment {
    NETADDRESS name;
    std::vector<NETADDRESS> nmms;
    std::size_t offset;  // of the record within the response
};
struct FNMap {
    std::uint32_t creationTime = 0;
    std::vector<FNBridge> bridges;
    std::uint8_t nmmCount = 0;
    std::vector<FNSegment> segments;
    std::vector<NETADDRESS> unanswered;  // listed by others; their own tables never came
    std::size_t bridgesEnd = 0;          // offset after the last bridge
    std::size_t end = 0;                 // offset after the unanswered list
};
std::optional<FNMap> readFNMap(ByteView response);

// bMergeFNMapResponses on two responses: the merged response.
std::optional<Bytes> mergeFNMaps(ByteView accumulated, ByteView next);

}  // namespace veltrx::topo
