// The statistics of the node table: families and collections started in stages, the
// samples of each collection turned into per-value states and a part state, and the
// hub classification. The handlers answer which node to redraw; the frame redraws it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "nodeview/node_table.h"
#include "platform/messaging/handles.h"
#include "services/statistics/collection_records.h"

namespace veltrx::nodeview {

// The collection reply messages (registered once).
struct CollectionMessages {
    unsigned color = 0, frameProto = 0, rmonHost = 0;
};
const CollectionMessages& vRegisterCollectionMessages();

// The rules of one batch of samples on a part's counters (at most N used): the first data
// sets base and latest; later data marks each counter normal, warned or alarmed by its
// reading against its threshold (the reading before) and its base. A reading of 2^31 or
// more is kept modulo 2^32; a counter that the device lacks (NaN) has state 0.
template <std::size_t N>
void vApplySamples(CounterArrays<N>& counters, bool firstData,
                   std::span<const stats::stSAMPLE> samples);
// The part state after a missed answer: the colour part counts two misses, the others one.
std::int16_t missedState(std::int16_t state, bool colorPart);

// What the statistics are started with.
struct StatisticsContext {
    HWND window = kNoWindow;
    NETADDRESS agent{};  // the document's device, or its RMON host-control agent
    long families = 0;
    long collections = 0;
    int pollingSeconds = 20;
    bool pollInactive = false;
    // rmon.ini [HostControl] ADDRESS.Index (default 1).
    std::function<int(const NETADDRESS&)> rmonSequence;
};

// One stage; 0 when all collections are started, nonzero to be called again.
int iStartStatistics(const StatisticsContext& c, CMvNodeTable& table);
void vStartSegmentCollections(const StatisticsContext& c, CMvNodeTable& table);
int iRegisterNodeFamilies(const StatisticsContext& c, CMvNodeTable& table, bool rmon);
int iStartNodeCollections(const StatisticsContext& c, CMvNodeTable& table);
void vStartAllCollections(const CMvNodeTable& table);
void vStopAllCollections(const CMvNodeTable& table);

// The sample handlers: the node to redraw (-1 the segment), nothing when no one changed.
std::optional<int> iOnColorSamples(int collectionId, std::uint16_t event, CMvNodeTable& table);
std::optional<int> iOnTrafficSamples(int collectionId, std::uint16_t event, CMvNodeTable& table);
std::optional<int> iOnRmonHostSamples(int collectionId, std::uint16_t event, CMvNodeTable& table);

void vResetCounters(CMvNodeTable& table);
void vSetPollingTime(int seconds, CMvNodeTable& table);
// Hub families of the management modules, from the descriptions of their agents.
void vClassifyHubModules(long collections, const NETADDRESS& document, std::uint8_t replyByte,
                         CMvNodeTable& table);
// The family of an agent's type and version text (patterns "TYPE:VERSION", "TYPE:*.*").
int iGetHubFamily(const char* agentType, const char* version);

}  // namespace veltrx::nodeview
