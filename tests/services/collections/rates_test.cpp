// Rates from counter samples: a wrap is one step past 2^32, a restart and a poll without
// an answer are gaps, and the agent's up time is the measure of time.
#include <gtest/gtest.h>

#include "services/collections/rates.h"

namespace veltrx::collections {
namespace {

Sample polled(std::int64_t ms, std::uint32_t ticks, std::uint32_t value) {
    Sample s;
    s.timeMs = ms;
    s.upTicks = ticks;
    s.values[0] = value;
    return s;
}

Sample missed(std::int64_t ms) {
    Sample s;
    s.timeMs = ms;
    s.kind = SampleKind::Missed;
    return s;
}

struct Step {
    Sample sample;
    PointKind kind;
    double rate;  // of series 0, for Rate points
};

TEST(Rates, WrapsGapsAndRestartsGiveNoSpikes) {
    const std::vector<Step> steps{
        {polled(0, 1000, 4294967000u), PointKind::First, 0},
        {polled(1000, 1100, 200), PointKind::Rate, 496},  // passed 2^32 once
        {polled(2000, 1200, 700), PointKind::Rate, 500},
        {missed(3000), PointKind::NoAnswer, 0},
        {polled(4000, 1400, 1700), PointKind::First, 0},  // no rate across the gap
        {polled(5000, 1500, 2200), PointKind::Rate, 500},
        {polled(6000, 50, 100), PointKind::Restarted, 0},  // up time went back
        {polled(7000, 150, 600), PointKind::Rate, 500},
        // Up time 10 minutes on after 1 s of calendar: restarted long ago and counted
        // up since; its counter is lower than before, which is no wrap.
        {polled(8000, 60150, 50), PointKind::Restarted, 0},
        // The agent's time, not the calendar's: 2 s of up time in a late answer.
        {polled(8500, 60350, 1050), PointKind::Rate, 500},
        // An agent whose up time did not move: the calendar measures.
        {polled(9500, 60350, 1550), PointKind::Rate, 500},
    };
    RateBuilder b;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        RatePoint p = b.add(steps[i].sample);
        EXPECT_EQ(p.kind, steps[i].kind) << "step " << i;
        EXPECT_EQ(p.timeMs, steps[i].sample.timeMs);
        if (steps[i].kind == PointKind::Rate) {
            EXPECT_DOUBLE_EQ(p.rates[0], steps[i].rate) << i;
        }
    }
}

TEST(Rates, AnswersFarApartStartANewRun) {
    RateBuilder b(10);  // polls every 10 s
    EXPECT_EQ(b.add(polled(0, 0, 0)).kind, PointKind::First);
    EXPECT_EQ(b.add(polled(10'000, 1000, 100)).kind, PointKind::Rate);
    // Paused for five minutes: the counter moved on meanwhile, but no rate spans the pause.
    EXPECT_EQ(b.add(polled(310'000, 31000, 90000)).kind, PointKind::First);
    EXPECT_EQ(b.add(polled(320'000, 32000, 90100)).kind, PointKind::Rate);
}

}  // namespace
}  // namespace veltrx::collections
