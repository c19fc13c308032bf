// RUNDEL, the node data collections: each collection polls one node's counters on its
// agent through the agent server, spread over its interval, and posts each batch of
// samples (or a missed answer) to its window as the collection's reply message, wParam
// the collection id and the low word of lParam the event.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "services/statistics/collection_records.h"

namespace veltrx::stats {
// At most this many polls wait for their answers at once: the translator keeps 100
// requests, and the rest of the program needs room too.
constexpr int kMostPollsInFlight = 48;
constexpr std::size_t kAgentQueryBytes = 118;
// The answer of iCollectionQuery, written into the caller's buffer.
struct stAGENT_QUERY {
    std::uint8_t unused[4];
    char version[80];  // NUL-terminated
    char family[34];   // NUL-terminated
};
static_assert(sizeof(stAGENT_QUERY) == kAgentQueryBytes && alignof(stAGENT_QUERY) == 1);
}  // namespace veltrx::stats

long lOpenCollectionSet(veltrx::HWND window);
void vCloseCollectionSet(long collectionSet);
// Starts (not yet polling: vStartCollections) a collection. community empty: the device
// database's for the agent. Negative on failure, the id then stays -1.
int iStartCollection(long collectionSet, std::int32_t key, veltrx::HWND window,
                     const NETADDRESS* agent, const veltrx::stats::stCOLLECTION_PARAMS* params,
                     long familyHandle, int intervalSeconds, int timeoutSeconds,
                     const char* community, unsigned replyMessage, int reserved,
                     std::int16_t* collectionId);
// The samples of the last batch, locked until vUnlockSamples; null when there are none.
const veltrx::stats::stSAMPLE* lpLockSamples(int collectionId, int* count);
void vUnlockSamples(int collectionId);
// Stores a batch as a poll of the collection would have (for tests and the benchmark).
void vStoreSamples(int collectionId, const veltrx::stats::stSAMPLE* samples, int count);
void vStartCollections(std::initializer_list<int> collectionIds);
void vStopCollections(std::initializer_list<int> collectionIds);
void vSetPollInterval(int collectionId, int seconds);
void vReleaseCollection(int kind, int collectionId);
// What the agent of a device record described when the topology was read: 118 bytes,
// the version at +4 and the agent's family at +84. 0 when answered.
int iCollectionQuery(long collectionSet, std::uint32_t queryKey, std::uint8_t* out);
void vCloseCollectionView(veltrx::HWND frame);
