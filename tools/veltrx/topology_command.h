// veltrx topology: a client of the topology server, as the suite's programs are.
#pragma once

#include <string>
#include <vector>

#include "services/topology_maps/fn_map_reader.h"

namespace veltrx::cli {

int runTopologyCommand(const std::vector<std::string>& args);

// The --json text of a flat-network map (status 0 or 220), with the segment maps in the
// order of its segments.
std::string topologyJson(const std::string& representative, int status, const topo::FNMap& fn,
                         const std::vector<std::vector<topo::stSEGMAPENTRY>>& segments);

}  // namespace veltrx::cli
