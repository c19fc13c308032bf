// A physical description of a flat network (which module is cabled to which port of
// which, where a bridge sits) and the tables its modules would answer, derived from it
// as a real module derives them: by the port through which it reaches each other one.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"
#include "topology_server/bridges.h"
#include "topology_server/nmm_tables.h"

namespace veltrx::topo::model {

struct Module {
    NETADDRESS address{};
    int parent = -1;                        // index of the module it is cabled to; -1 for the root
    std::uint8_t ownSlot = 1, ownPort = 1;  // its port toward the parent
    std::uint8_t parentSlot = 0, parentPort = 0;  // the parent's port
    int segment = 1;
    bool silent = false;
    std::uint8_t chassisType = 5, backplaneType = 1, slotType = 5;
};

// A bridge on a port of a module: everything cabled behind that port lies on its far
// segment.
struct Bridge {
    NETADDRESS address{};
    int module = 0;
    std::uint8_t slot = 0, port = 0;
    int farSegment = 0;
    std::uint8_t status = 2;  // 3: standby, beside an active bridge on the same port
};

struct Network {
    std::vector<Module> modules;  // module 0 is the representative and root
    std::vector<Bridge> bridges;

    bool inSubtree(int m, int top) const;  // m is top or below it
    // The port of q through which it reaches module m (q != m).
    std::pair<std::uint8_t, std::uint8_t> portToward(int q, int m) const;
    NMMTable nmmTable(int q) const;
    BridgeTable bridgeTable(int q) const;
    int depth(int m) const;
};

// A seeded random network: n modules, deep or wide, some ports shared by two modules,
// some bridged to a new segment.
Network randomNetwork(unsigned seed, std::size_t n);
// A root with children modules on its ports, perPort of them behind each port; with
// bridged, every port is bridged to a segment of its own.
Network starNetwork(std::size_t children, std::size_t perPort, bool bridged);
// A chain of n modules on one segment, each on port 2/1 of the one before.
Network chainNetwork(std::size_t n);
// The shipped shape: several segments, a standby bridge, two hubs behind one port.
Network sampleNetwork();

// The tables in the reply layouts that the templates fill.
std::vector<std::uint8_t> nmmTableReply(const NMMTable& table);
std::vector<std::uint8_t> bridgeTableReply(const BridgeTable& table);

}  // namespace veltrx::topo::model

namespace veltrx::topo::model {
// The translator replies the network's modules would give, as a record file holds them:
// the representative's sysObjectID, and each answering module's NMM and bridge tables.
std::vector<std::vector<std::uint8_t>> recordedReplies(const Network& net);
bool writeRecording(const Network& net, const std::string& path);
}  // namespace veltrx::topo::model

namespace veltrx::topo::model {
// The same network with every address's second byte set to net (modules and bridges),
// and its segments numbered from segmentBase on.
Network relocated(Network n, std::uint8_t net, int segmentBase);
// Two networks side by side, as one description of what a merged map holds.
Network joined(const Network& a, const Network& b);
}  // namespace veltrx::topo::model
