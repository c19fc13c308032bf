// Counter samples to rates: the change of each counter between two answered polls, per
// second of the agent's own up time. A counter that passed 2^32 once between two polls
// has wrapped (its change is taken modulo 2^32, so a wrap is no spike); a poll without
// an answer, or a device whose up time went back or jumped ahead of the calendar, is a
// gap: no rate bridges it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "services/collections/report_store.h"

namespace veltrx::collections {

enum class PointKind : std::uint8_t {
    Rate,       // rates hold the change per second since the previous answered poll
    First,      // the first answer of a run: nothing to compare with yet
    NoAnswer,   // the poll was not answered: a gap
    Restarted,  // the device restarted since the previous poll: a gap
};

struct RatePoint {
    std::int64_t timeMs = 0;
    PointKind kind = PointKind::First;
    std::array<double, kMaxSeries> rates{};  // by counter bit; meaningful for Rate only
};

class RateBuilder {
  public:
    // With interval (seconds), answers further apart than kSilentIntervals intervals (the
    // collection was paused or stopped in between) start a new run.
    explicit RateBuilder(std::int32_t intervalSeconds = 0)
        : maxSpanMs_(intervalSeconds > 0 ? kSilentIntervals * 1000LL * intervalSeconds : 0) {}
    RatePoint add(const Sample& sample);

    static constexpr std::int64_t kSilentIntervals = 3;

  private:
    std::int64_t maxSpanMs_;
    std::optional<Sample> previous_;
};

// True when the up time between two answered polls shows a restart of the agent.
bool restartedBetween(const Sample& earlier, const Sample& later);

}  // namespace veltrx::collections
