// The server's records live with the map readers that its clients link.
#pragma once

#include "services/topology_maps/records.h"
