/*
 * Writes a model network as sectioned key=value text, a Device section for each module and a
 * Bridge section for each bridge. Addresses are printed as they stand, so a network meant for
 * loopback goes through forLab first.
 */
#include "tests/topology_server/lab_description.h"

#include "platform/core/text.h"

namespace veltrx::topo::model {

Network forLab(Network net) {
    for (auto& m : net.modules) m.address.value[0] = 127;
    for (auto& b : net.bridges) b.address.value[0] = 127;
    return net;
}

std::string labDescription(const Network& net) {
    std::string out;
    for (std::size_t i = 0; i < net.modules.size(); ++i) {
        const auto& m = net.modules[i];
        out += strprintf("[Device m%zu]\nKind=hub\nAddress=%s\nSegment=%d\nOwnPort=%u/%u\n", i,
                         formatAddress(m.address).c_str(), m.segment, m.ownSlot, m.ownPort);
        // The parent is an index into net.modules, the same number the section names carry; a
        // negative one writes no Parent lines.
        if (m.parent >= 0)
            out +=
                strprintf("Parent=m%d\nParentPort=%u/%u\n", m.parent, m.parentSlot, m.parentPort);
        out += "\n";
    }
    for (std::size_t i = 0; i < net.bridges.size(); ++i) {
        const auto& b = net.bridges[i];
        out += strprintf("[Bridge b%zu]\nAddress=%s\nOn=m%d %u/%u\nFarSegment=%d\nStatus=%s\n\n", i,
                         formatAddress(b.address).c_str(), b.module, b.slot, b.port, b.farSegment,
                         b.status == 3 ? "standby" : "active");
    }
    return out;
}

}  // namespace veltrx::topo::model
