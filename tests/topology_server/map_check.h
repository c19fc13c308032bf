// Compares the maps a topology run produced with the physical description they came
// from: parents and ports, segments, bridges. The expectation comes from the description.
#pragma once

#include <string>
#include <vector>

#include "tests/topology_server/network_model.h"
#include "topology_server/fn_map.h"

namespace veltrx::topo::model {

// An empty result when the maps equal the description; otherwise what differs.
std::vector<std::string> checkMaps(const Network& net, ByteView fnMap,
                                   const std::vector<ByteView>& segmentMaps);

// Runs the steps from tables to maps in process, as a handler window does when every
// module answers: the FN map response and one segment map response per segment.
struct Maps {
    Bytes fn;
    std::vector<Bytes> segments;
    int error = 0;
};
Maps runInProcess(const Network& net, const StepTrace& trace = {});

}  // namespace veltrx::topo::model
