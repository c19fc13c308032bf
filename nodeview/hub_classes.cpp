// The hub classification: the family of each management module, from what its agent
// described when the topology was read.
#include <algorithm>
#include <cstring>
#include <string>

#include "nodeview/statistics.h"
#include "platform/core/text.h"
#include "services/statistics/rundel.h"

namespace veltrx::nodeview {
namespace {

constexpr std::size_t kPatternLength = 62;
constexpr std::uint16_t kStackModelA = 317;
constexpr std::uint16_t kStackModelB = 318;

struct HubPattern {
    const char* pattern;
    int family;
};
// The suite's own models: the agent's family (the MIB catalogue's) and its version.
constexpr HubPattern kHubPatterns[8] = {
    {"TokenRingHub:2.1", 1}, {"TokenRingHub:3.0", 1}, {"TokenRingHub:*.*", 1}, {"StackHub:*.*", 2},
    {"Switch:1.0", 3},       {"Switch:*.*", 3},       {"RingSwitch:*.*", 1},   {"LabSwitch:*.*", 3},
};

}  // namespace

int iGetHubFamily(const char* agentType, const char* version) {
    std::string exact = std::string(agentType) + ":" + version;
    std::string any = std::string(agentType) + ":*.*";
    for (const std::string& want : {exact, any})
        for (const auto& p : kHubPatterns)
            if (want.size() < kPatternLength && want == p.pattern) return p.family;
    return 0;
}

void vClassifyHubModules(long collections, const NETADDRESS& document, std::uint8_t replyByte,
                         CMvNodeTable& t) {
    t.replyByte = replyByte;
    for (int i = 0; i < t.count(); ++i) {
        const stNODE_RECORD* r = t.peek(i);
        if (!r || r->topo.nodeKind != nodes::kKindAgent) continue;
        auto list = t.addresses(i);
        if (list.empty() || list[0].type != document.type) continue;
        int family = 0;
        const auto& keys = r->topo.queryKey;
        if (keys[0] != 0 && keys[1] != 0 && keys[2] != 0) {
            std::uint8_t bytes[sizeof(stats::stAGENT_QUERY)] = {};
            if (iCollectionQuery(collections, keys[0], bytes) == 0) {
                auto answer = ByteView(bytes, sizeof bytes).read<stats::stAGENT_QUERY>(0);
                family = iGetHubFamily(std::string(textOf(answer->family)).c_str(),
                                       std::string(textOf(answer->version)).c_str());
                if (family == 1 && (r->topo.model == kStackModelA || r->topo.model == kStackModelB))
                    family = 2;
            }
        }
        std::vector<std::uint8_t> buffer(t.recordSize());
        if (t.iReadNode(i, buffer) == 0)
            if (auto* node = MutableByteView(buffer).record<stNODE_RECORD>(0)) {
                node->hubFamily = static_cast<std::int16_t>(family);
                t.iWriteNode(i, buffer);
            }
        if (bIsSameNetAddress(&list[0], &document)) {
            t.hubFamily = static_cast<std::int16_t>(family);
            t.slotByte = r->topo.slot;
            t.byte34 = r->topo.interfaceByte;
            t.interfaceIndex = r->topo.interfaceIndex;
        }
    }
}

}  // namespace veltrx::nodeview
