// A flat-network map response read back: its bridges with their ports, its segments with
// their NMMs, and the modules that never answered. Every count is checked against the
// block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/bytes.h"
#include "services/topology_maps/records.h"

namespace veltrx::topo {

using Bytes = std::vector<std::uint8_t>;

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

// The first count bridges of a bridge area, as far as the area holds them whole; end (when
// given) takes the offset after the last bridge read.
std::vector<FNBridge> parseBridges(ByteView area, std::size_t count, std::size_t* end);

}  // namespace veltrx::topo
