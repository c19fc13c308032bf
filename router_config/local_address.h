// This host's address as the router sees it: the source address that the system picks for
// a datagram to the router, which matters on a host with several.
#pragma once

#include <optional>

#include "agent_server/agent_srv.h"
#include "platform/core/netaddress.h"

namespace veltrx::tolv {

// The agent's local IP address when the system knows no route to the router; nullopt when
// neither gives one (the router would be sent to write to 0.0.0.0).
std::optional<NETADDRESS> addressToward(const NETADDRESS& router, const CAgentSrv& agent);

}  // namespace veltrx::tolv
