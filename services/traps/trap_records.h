// The records of the trap store as its callers see them: a live trap handed to a window,
// a stored trap of a history query, and the query that selects or deletes stored traps.
#pragma once

#include <cstdint>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"
#include "platform/messaging/windows.h"

namespace veltrx::traps {

// Sent to a registered window for each new trap; the low word of lParam is the handle of
// an stBILDORN_TRAP block, which the window gives back with vFreeTrap.
constexpr UINT WM_TRAP_NOTIFY = WM_USER + 22;

constexpr int kSeverityCount = 12;
constexpr std::size_t kTrapTextSize = 256;
constexpr std::size_t kHistoryDescriptionSize = 64;

// One live trap, in a global block.
struct stBILDORN_TRAP {
    NETADDRESS source;
    LeUint16 severity;
    LeInt16 helpContext;
    LeInt16 trapId;
    LeInt32 time;  // seconds since 1970-01-01
    FixedText<kTrapTextSize> typeText;
    FixedText<kTrapTextSize> description;
    LeInt<std::int64_t> row;  // the store's number of the trap: what deletes exactly it
};
static_assert(sizeof(stBILDORN_TRAP) == 541 && alignof(stBILDORN_TRAP) == 1);

// One stored trap, as a history query fills it.
struct TRAPHISTREC {
    std::uint8_t unused0[4];
    LeInt32 time;
    LeInt<std::int64_t> row;  // the store's number of the trap
    std::uint8_t unused16[3];
    LeUint16 trapId;
    LeUint16 severity;
    FixedText<kHistoryDescriptionSize> description;
};
static_assert(sizeof(TRAPHISTREC) == 87 && alignof(TRAPHISTREC) == 1);

enum TrapQueryKind : std::uint16_t {
    kQueryHistory = 1,     // the stored traps of the listed addresses
    kDeleteByIds = 5,      // delete the listed trap ids of the listed addresses
    kDeleteByIdsTime = 7,  // the same, limited to traps of exactly that time
};

// A query handed to the store within this process: the arrays stay the caller's.
struct TRAPQUERY {
    std::uint16_t kind = 0;
    std::uint16_t addressCount = 0;
    const NETADDRESS* addresses = nullptr;
    std::int32_t time = 0;
    std::int32_t time2 = 0;
    std::uint16_t idCount = 0;
    const std::uint16_t* ids = nullptr;
    // A delete limited to these stored traps (the rows that the window shows), when given.
    std::uint32_t rowCount = 0;
    const std::int64_t* rows = nullptr;
};

}  // namespace veltrx::traps
