#include "services/collections/rates.h"

#include <cstdlib>

namespace veltrx::collections {
namespace {

// Up time may run ahead of the calendar by this much (agents tick coarsely) before the
// jump counts as a restart whose new up time already exceeds the old.
constexpr std::int64_t kUpTimeSlackMs = 2000;
constexpr std::int64_t kUpTimeSlackPercent = 10;

std::int64_t upTimeMs(const Sample& earlier, const Sample& later) {
    return (static_cast<std::int64_t>(later.upTicks) - earlier.upTicks) * 10;
}

}  // namespace

bool restartedBetween(const Sample& earlier, const Sample& later) {
    if (later.upTicks < earlier.upTicks) return true;
    std::int64_t wall = later.timeMs - earlier.timeMs;
    std::int64_t up = upTimeMs(earlier, later);
    return wall >= 0 && up > wall + kUpTimeSlackMs + wall * kUpTimeSlackPercent / 100;
}

RatePoint RateBuilder::add(const Sample& s) {
    RatePoint p;
    p.timeMs = s.timeMs;
    if (s.kind == SampleKind::Missed) {
        previous_.reset();
        p.kind = PointKind::NoAnswer;
        return p;
    }
    if (!previous_ || (maxSpanMs_ > 0 && s.timeMs - previous_->timeMs > maxSpanMs_)) {
        previous_ = s;
        p.kind = PointKind::First;
        return p;
    }
    const Sample& a = *previous_;
    if (restartedBetween(a, s)) {
        previous_ = s;
        p.kind = PointKind::Restarted;
        return p;
    }
    // The agent's own time between the answers; the calendar's where the agent's did not
    // move (an agent whose up time is coarser than the interval).
    std::int64_t elapsedMs = upTimeMs(a, s);
    if (elapsedMs <= 0) elapsedMs = s.timeMs - a.timeMs;
    if (elapsedMs <= 0) {
        p.kind = PointKind::First;
        previous_ = s;
        return p;
    }
    p.kind = PointKind::Rate;
    for (std::size_t i = 0; i < kMaxSeries; ++i) {
        std::uint32_t change = s.values[i] - a.values[i];  // modulo 2^32: a wrap counts once
        p.rates[i] = static_cast<double>(change) * 1000.0 / static_cast<double>(elapsedMs);
    }
    previous_ = s;
    return p;
}

}  // namespace veltrx::collections
