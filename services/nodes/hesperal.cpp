#include "services/nodes/hesperal.h"

#include <map>
#include <utility>

namespace veltrx::nodes {
namespace {

std::map<std::uint32_t, std::pair<std::uint8_t, std::uint32_t>>& rmonAgents() {
    static std::map<std::uint32_t, std::pair<std::uint8_t, std::uint32_t>> agents;
    return agents;
}

std::uint32_t keyOf(const NETADDRESS& a) {
    return a.type == 1 ? ipv4HostOrder(a) : 0;
}

}  // namespace

void vRecordRmonAgent(const NETADDRESS& device, std::uint8_t slot, std::uint32_t interfaceIndex) {
    if (std::uint32_t key = keyOf(device)) rmonAgents()[key] = {slot, interfaceIndex};
}

}  // namespace veltrx::nodes

// Every RMON service of a device is served by the device itself when it has RMON.
int iSelectServiceAgent(std::uint16_t, const char* service, NETADDRESS* agent, std::uint16_t* out1,
                        std::uint16_t* out2, std::uint32_t* interface) {
    if (!service || !agent) return -1;
    auto& all = veltrx::nodes::rmonAgents();
    auto it = all.find(veltrx::nodes::keyOf(*agent));
    if (it == all.end()) return -1;
    if (out1) *out1 = it->second.first;
    std::uint32_t index = it->second.second;
    if (out2) *out2 = index <= 0xFFFF ? static_cast<std::uint16_t>(index) : std::uint16_t{0};
    if (interface) *interface = index;
    return 0;
}
