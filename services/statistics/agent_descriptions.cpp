#include "services/statistics/agent_descriptions.h"

#include <map>

namespace veltrx::stats {
namespace {

std::map<std::uint32_t, AgentDescription>& descriptions() {
    static std::map<std::uint32_t, AgentDescription> d;
    return d;
}

}  // namespace

std::uint32_t recordAgentDescription(const AgentDescription& d) {
    auto& all = descriptions();
    // One key a distinct description: the same agent read again keeps its key.
    for (const auto& [key, known] : all)
        if (known.family == d.family && known.version == d.version) return key;
    auto key = static_cast<std::uint32_t>(all.size() + 1);
    all[key] = d;
    return key;
}

std::optional<AgentDescription> findAgentDescription(std::uint32_t key) {
    auto it = descriptions().find(key);
    if (it == descriptions().end()) return std::nullopt;
    return it->second;
}

}  // namespace veltrx::stats
