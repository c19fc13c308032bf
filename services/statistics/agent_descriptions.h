// What the agents of management modules described when the topology was read (their
// family in the MIB catalogue and their version), by a key that the topology record
// carries, for the hub classification's collection query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrx::stats {

struct AgentDescription {
    std::string family;   // "TokenRingHub", "Switch" ...
    std::string version;  // "2.1"
};

// The key of a description (never 0).
std::uint32_t recordAgentDescription(const AgentDescription& d);
std::optional<AgentDescription> findAgentDescription(std::uint32_t key);

}  // namespace veltrx::stats
