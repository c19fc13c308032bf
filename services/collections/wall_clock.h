// Calendar time that follows the one clock of timers: real time with the system clock,
// and a manual clock's moves in tests, so that starts, ends and expiry are tested without
// waiting.
#pragma once

#include <cstdint>

namespace veltrx::collections {

// Milliseconds since 1970-01-01.
std::int64_t wallClockMs();
inline std::int64_t wallClockSeconds() {
    return wallClockMs() / 1000;
}

}  // namespace veltrx::collections
