// The records of the data-collection service as its callers see them: the collection
// parameters exchanged with the service's dialog and its submit call, one entry of the
// report list block, the report data block, the statuses and the counters a collection
// can sample.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"

namespace veltrx::collections {

// Status of a report, as stored and as the list shows it.
enum JobStatus : std::uint16_t {
    kCompleted = 0,  // ran to its end (any value the list does not know reads the same)
    kInProgress = 1,
    kPaused = 2,
    kStopped = 3,
    kExpired = 4,  // its end passed while it was paused
};

// Answers of the service calls.
constexpr int kDeviceNotIdentified = -96;
constexpr int kCollectionNotStarted = -93;
constexpr int kResubmitNeeded = 3;

constexpr std::size_t kDescriptionSize = 116;  // with its NUL
constexpr std::size_t kDeviceTextSize = 64;    // with its NUL
constexpr int kMaxSeries = 6;

// What a collection can sample: interface counters of MIB-II, one series each.
struct CounterKind {
    const char* object;  // catalogue name
    const char* label;   // as the dialog, the export and the plot show it
};
constexpr std::array<CounterKind, kMaxSeries> kCounters{{
    {"ifInOctets", "In Octets"},
    {"ifOutOctets", "Out Octets"},
    {"ifInUcastPkts", "In Packets"},
    {"ifOutUcastPkts", "Out Packets"},
    {"ifInErrors", "In Errors"},
    {"ifOutErrors", "Out Errors"},
}};
constexpr std::uint16_t kAllCounters = (1u << kMaxSeries) - 1;

// The parameters of one collection (503 bytes, zero-filled before use). The owner
// window, device address, duration, start and the time at 131 are the fields the
// report manager touches; the rest is the service's.
struct stCOLLECT_PARAMS {
    LeUint16 hwndOwner;
    NETADDRESS naDevice;
    FixedText<kDeviceTextSize> szDevice;  // as the user wrote it: a name or an address
    LeUint32 dwIfIndex;
    LeUint16 wCounters;  // bit i: kCounters[i]
    LeInt32 lInterval;   // seconds between samples
    LeUint32 dwReportId;
    std::uint8_t reserved91[26];
    LeInt32 lDuration;  // minutes
    LeInt32 lStart;     // seconds since 1970-01-01
    LeUint16 wStatus;
    LeInt32 lCreated;  // seconds since 1970-01-01
    // Stored: the time the collection ended (its planned end while it runs). The report
    // manager shows it relative to the planned end: 0, or the seconds it ended early.
    LeInt32 lEndTime;
    FixedText<kDescriptionSize> szDescription;
    std::uint8_t reserved251[252];
};
static_assert(sizeof(stCOLLECT_PARAMS) == 503 && alignof(stCOLLECT_PARAMS) == 1);
static_assert(offsetof(stCOLLECT_PARAMS, lDuration) == 117);
static_assert(offsetof(stCOLLECT_PARAMS, lStart) == 121);
static_assert(offsetof(stCOLLECT_PARAMS, lEndTime) == 131);

// One report of the list block. The block's count (16-bit) lies in the first two bytes
// of entry 0, which no entry uses.
struct stJOBENTRY {
    std::uint8_t reserved0[4];
    std::uint8_t byKind;  // 1: an interface of the device (the start of the field part)
    LeUint32 dwReportId;
    NETADDRESS naDevice;
    FixedText<kDescriptionSize> szDescription;
    LeInt32 lStart;
    LeInt32 lEnd;
    LeUint16 wStatus;
    LeUint32 dwIfIndex;
    LeUint16 wCounters;
    LeInt32 lInterval;
    LeUint32 dwSamples;
    FixedText<24> szDeviceName;  // the device database's name when it had one
};
static_assert(sizeof(stJOBENTRY) == 184 && alignof(stJOBENTRY) == 1);
static_assert(offsetof(stJOBENTRY, dwReportId) == 5 && offsetof(stJOBENTRY, szDescription) == 20);
static_assert(offsetof(stJOBENTRY, lStart) == 136 && offsetof(stJOBENTRY, wStatus) == 144);

constexpr std::uint8_t kTargetInterface = 1;

// The part of an entry from its kind byte on, as vFormatJobField reads it.
struct stJOBFIELDS {
    std::uint8_t byKind;
    LeUint32 dwReportId;
    NETADDRESS naDevice;
    FixedText<kDescriptionSize> szDescription;
    LeInt32 lStart;
    LeInt32 lEnd;
    LeUint16 wStatus;
    LeUint32 dwIfIndex;
    LeUint16 wCounters;
    LeInt32 lInterval;
    LeUint32 dwSamples;
    FixedText<24> szDeviceName;
};
static_assert(sizeof(stJOBFIELDS) == 180 && alignof(stJOBFIELDS) == 1);

// The report data block of iOpenReportData: what a reader needs to find, export and
// plot the samples, which stay in the store.
struct stREPORT_DATA {
    LeUint32 dwReportId;
    stCOLLECT_PARAMS params;
    FixedText<kDeviceTextSize> szDeviceText;
    std::uint8_t reserved571[1601];
    LeUint32 dwSampleCount;
};
static_assert(sizeof(stREPORT_DATA) == 2176 && alignof(stREPORT_DATA) == 1);
static_assert(offsetof(stREPORT_DATA, dwSampleCount) == 2172);

}  // namespace veltrx::collections
