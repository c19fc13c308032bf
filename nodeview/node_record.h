// One record of the node table: the view's state, the links to its hub, the node's
// statistics and its topology record as WERNOLD delivered it, followed by its n network
// addresses. The statistics block carries the colour, summary, traffic and RMON host parts.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/core/bytes.h"
#include "services/nodes/topo_records.h"

namespace veltrx::nodeview {

using nodes::stTOPO_RECORD;

constexpr std::size_t kColorValues = 16;
constexpr std::size_t kTrafficValues = 25;
constexpr std::size_t kRmonValues = 7;

// Per-value state bytes and the part state word.
constexpr std::uint8_t kValueNone = 0;
constexpr std::uint8_t kValueNormal = 1;
constexpr std::uint8_t kValueWarned = 2;
constexpr std::uint8_t kValueAlarm = 4;
enum PartState : std::int16_t {
    kNoData = 0,
    kData = 1,
    kOneMissed = 2,
    kNeverAnswered = 3,
    kTwoMissed = 4,
};

// A part of counters: the latest reading and the reading at the last reset (the base).
template <std::size_t N>
struct CounterArrays {
    LeInt32 latest[N];
    LeInt32 base[N];
    std::uint8_t states[N];
};

struct stCOLOR_PART {
    LeInt16 familyId;      // -1 none
    LeInt16 collectionId;  // -1 none
    LeDouble value;
    LeInt16 state;  // PartState
    CounterArrays<kColorValues> counters;
};
static_assert(sizeof(stCOLOR_PART) == 158 && alignof(stCOLOR_PART) == 1);

struct stSUMMARY_PART {
    LeInt16 first;     // -1 empty
    LeInt16 familyId;  // -1 none
    LeDouble percent;  // property 22
    LeInt16 last;      // -1 empty
};
static_assert(sizeof(stSUMMARY_PART) == 14 && alignof(stSUMMARY_PART) == 1);
// The percentage before its first reading: no figure is shown for it.
constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();
inline bool bMeasured(const stSUMMARY_PART& s) {
    return !std::isnan(s.percent.get());
}

template <std::size_t N>
struct stSAMPLED_PART {
    LeInt16 familyId;
    LeInt16 collectionId;
    LeInt16 state;  // PartState: "the sample count" of the part
    CounterArrays<N> counters;
};
using stTRAFFIC_PART = stSAMPLED_PART<kTrafficValues>;
using stRMON_PART = stSAMPLED_PART<kRmonValues>;
static_assert(sizeof(stTRAFFIC_PART) == 231 && alignof(stTRAFFIC_PART) == 1);
static_assert(sizeof(stRMON_PART) == 69 && alignof(stRMON_PART) == 1);

struct stSTAT_BLOCK {
    stCOLOR_PART color;
    stSUMMARY_PART summary;
    stTRAFFIC_PART traffic;
    stRMON_PART rmon;
};
static_assert(sizeof(stSTAT_BLOCK) == 472 && alignof(stSTAT_BLOCK) == 1);

// Flags of a record.
constexpr std::uint8_t kFlagHidden = 0x40;      // another record stands for it
constexpr std::uint8_t kFlagSharedPort = 0x80;  // stands for several nodes on one port

constexpr std::uint8_t kNotPlaced = 0;
constexpr std::uint8_t kPlaced = 1;

struct stNODE_RECORD {
    std::uint8_t viewState;
    std::uint8_t flags;
    LeInt16 hubIndex;   // -1 none
    LeInt16 hubFamily;  // a device record's hub family; 0 unknown
    stSTAT_BLOCK stat;
    stTOPO_RECORD topo;
    // followed by n network addresses
};
static_assert(sizeof(stNODE_RECORD) == 786 && alignof(stNODE_RECORD) == 1);
static_assert(offsetof(stNODE_RECORD, stat) == 6 && offsetof(stNODE_RECORD, topo) == 478);

constexpr std::size_t nodeRecordSize(std::size_t n) {
    return sizeof(stNODE_RECORD) + 11 * n;
}
// Every caller's record buffer: a record carries at most 5 addresses.
constexpr std::size_t kNodeBufferSize = 842;
constexpr std::size_t kMostAddresses = 5;
static_assert(nodeRecordSize(kMostAddresses) <= kNodeBufferSize);

// The statistics block of a node or segment that owns nothing yet: every id -1.
void vEmptyStatBlock(stSTAT_BLOCK& s);
// Gives up what the block owns: ids -1, states 0 (values stay).
void vDisownStatBlock(stSTAT_BLOCK& s);

}  // namespace veltrx::nodeview
