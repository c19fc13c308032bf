#include "services/collections/wall_clock.h"

#include <chrono>

#include "platform/messaging/clock.h"

namespace veltrx::collections {

std::int64_t wallClockMs() {
    // The calendar time when the clock was first seen, moved on by the clock since.
    static const Clock* seen = nullptr;
    static std::int64_t baseWall = 0;
    static std::uint64_t baseTick = 0;
    Clock& clock = currentClock();
    if (&clock != seen) {
        seen = &clock;
        baseWall = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
        baseTick = clock.nowMs();
    }
    return baseWall + static_cast<std::int64_t>(clock.nowMs() - baseTick);
}

}  // namespace veltrx::collections
