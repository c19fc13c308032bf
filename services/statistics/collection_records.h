// The records between the node view and its statistics services: the parameters of a
// collection (where on its agent the node's counters are) and the samples of one poll.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bytes.h"

namespace veltrx::stats {

struct stCOLLECTION_PARAMS {
    LeUint16 rmonSequence;  // +0: the RMON host table's index
    LeUint16 zero2;
    std::uint8_t slot;        // +4
    std::uint8_t port;        // +5
    std::uint8_t mac[6];      // +6
    LeUint32 interfaceIndex;  // +12: the interface of the counters, whole (0 none); the
                              // interface bytes below hold it only when it is below 256
    std::uint8_t zero16[27];
    std::uint8_t interfaceByte2;  // +43
    LeUint16 zero44;
    std::uint8_t interfaceByte;     // +46
    std::uint8_t interfaceByte2b;   // +47
    std::uint8_t segmentByte;       // +48: segment collections only
    std::uint8_t hubInterfaceByte;  // +49
    LeUint16 zero50;
};
static_assert(sizeof(stCOLLECTION_PARAMS) == 52 && alignof(stCOLLECTION_PARAMS) == 1);
static_assert(offsetof(stCOLLECTION_PARAMS, interfaceIndex) == 12 &&
              offsetof(stCOLLECTION_PARAMS, interfaceByte2) == 43 &&
              offsetof(stCOLLECTION_PARAMS, interfaceByte) == 46 &&
              offsetof(stCOLLECTION_PARAMS, hubInterfaceByte) == 49);

// One sample: the counter's reading and, as its threshold, the reading before it (the
// first reading is its own threshold). A counter that the device lacks reads NaN.
struct stSAMPLE {
    LeUint32 elapsedMs;  // since the reading before
    LeDouble value;
    LeDouble threshold;
};
static_assert(sizeof(stSAMPLE) == 20 && alignof(stSAMPLE) == 1);

// Events of a collection's reply message (the low word of lParam).
constexpr std::uint16_t kEventSamples = 0;
constexpr std::uint16_t kEventNoAnswer = 3;
constexpr std::uint16_t kEventEnded = 52;

}  // namespace veltrx::stats
