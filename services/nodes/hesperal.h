// HESPERAL, the service agents: which agent serves a service (RMON statistics, host
// control ...) for a device, and on which slot and interface. The topology service tells
// it which devices have RMON.
#pragma once

#include <cstdint>

#include "platform/core/netaddress.h"

namespace veltrx::nodes {
// A device that has RMON, and the interface its statistics are on.
void vRecordRmonAgent(const NETADDRESS& device, std::uint8_t slot, std::uint32_t interfaceIndex);
}  // namespace veltrx::nodes

// 0 or more when an agent serves the service for the device: agent receives its address,
// out1 the slot and out2 the interface (0 when it does not fit 16 bits), and interface
// (when given) the whole interface index; negative when none does.
int iSelectServiceAgent(std::uint16_t segmentType, const char* service, NETADDRESS* agent,
                        std::uint16_t* out1, std::uint16_t* out2,
                        std::uint32_t* interface = nullptr);
