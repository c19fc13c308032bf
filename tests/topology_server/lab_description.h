// A described network as the lab's network file: one hub section a module, one bridge
// section a bridge.
#pragma once

#include <string>

#include "tests/topology_server/network_model.h"

namespace veltrx::topo::model {

// The same network on loopback addresses (127.x.y.z), as the lab serves it.
Network forLab(Network net);
std::string labDescription(const Network& net);

}  // namespace veltrx::topo::model
