// Collections against the lab: the life of one from its submission to its deletion,
// counters that wrap, a device that restarts or does not answer, parameters the device
// refuses, and completion and expiry on a clock that the test moves.
#include <gtest/gtest.h>

#include "services/collections/rates.h"
#include "tests/services/collections/collection_fixture.h"
#include "tests/support/lab_fixture.h"
#include "translator/translator.h"

namespace veltrx::testing {
namespace {

using namespace collections;

// ifInOctets of interface 2 counts 194 a tick (19,400 a second) from just below 2^32: it
// wraps 5 s after the lab started.
constexpr std::uint32_t kWrapTicks = 500;
const char* const kNetwork =
    "[Device edge]\nAddress=127.0.40.1\nKind=traffic\nInterfaces=4\nCounterStart=4294870296\n"
    "[Device mute]\nAddress=127.0.40.2\nKind=traffic\nInterfaces=1\n";

constexpr std::uint16_t kOctets = 0b11;  // In and Out Octets
constexpr double kTickSlack = 0.02;      // one tick in a second of ticks, and some

// The machine's clock, moved on at will: the collector's time passes at once, while the
// lab's counters go on in real time.
class JumpingClock : public Clock {
  public:
    std::uint64_t nowMs() const override { return systemClock().nowMs() + offset_; }
    void jump(std::uint64_t ms) { offset_ += ms; }

  private:
    std::uint64_t offset_ = 0;
};

class CollectionLab : public CollectionTest {
  protected:
    void SetUp() override {
        CollectionTest::SetUp();
        ASSERT_TRUE(lab.start(home_.path() / "lab", kNetwork));
        useAgentPort(lab.port());
    }
    // The rates of every answered poll after the first, and the kinds of all points.
    static std::vector<RatePoint> ratesOf(const std::vector<Sample>& samples) {
        RateBuilder b;
        std::vector<RatePoint> out;
        for (const Sample& s : samples) out.push_back(b.add(s));
        return out;
    }
    LabProcess lab;
    JumpingClock jumping;  // outlives the fixture's TearDown, which restores the clock
};

TEST_F(CollectionLab, ACollectionRunsPausesResumesStopsAndIsSubmittedAgain) {
    setClock(&jumping);
    stCOLLECT_PARAMS p = params("127.0.40.1", 2, kOctets, 1, 10, "edge uplink");
    int id = iSubmitJob(&p);
    ASSERT_GT(id, 0);
    auto report = static_cast<std::uint32_t>(id);
    EXPECT_EQ(p.dwReportId, report);
    EXPECT_EQ(iGetJobState(0, report, 0), kInProgress);
    ASSERT_TRUE(waitUntil(
        [&] {
            std::vector<Sample> s = samplesOf(report);
            return s.size() >= 4 && s.back().upTicks > kWrapTicks + 100;
        },
        in(20000), 50));

    std::vector<Sample> samples = samplesOf(report);
    bool wrapped = false;
    for (std::size_t i = 1; i < samples.size(); ++i)
        wrapped |= samples[i].values[0] < samples[i - 1].values[0];
    if (samples.front().upTicks < kWrapTicks) {
        EXPECT_TRUE(wrapped) << "the counter passed 2^32 while it was collected";
    }
    for (const RatePoint& r : ratesOf(samples)) {
        if (r.kind != PointKind::Rate) continue;
        // The lab reads its clock for each value of an answer: they may differ by a tick.
        EXPECT_NEAR(r.rates[0], 19400, 19400 * kTickSlack) << "a wrap gives no spike";
        EXPECT_NEAR(r.rates[1], 12200, 12200 * kTickSlack);
    }

    EXPECT_EQ(iJobOperationB(0, report, 0), 0);
    EXPECT_EQ(iGetJobState(0, report, 0), kPaused);
    EXPECT_NE(iJobOperationB(0, report, 0), 0) << "pausing a paused collection does nothing";
    EXPECT_NE(iJobOperationA(0, 12345, 0), 0);
    std::uint32_t paused = static_cast<std::uint32_t>(samplesOf(report).size());
    jumping.jump(3500);                                       // three polls' time
    waitUntil([] { return false; }, currentClock().nowMs());  // what came due runs
    EXPECT_EQ(collector().awaiting(), 0u);
    EXPECT_EQ(samplesOf(report).size(), paused) << "no polls while paused";
    EXPECT_EQ(iJobOperationD(0, report, 0), 0);
    EXPECT_EQ(iGetJobState(0, report, 0), kInProgress);
    ASSERT_TRUE(waitForSamples(report, paused + 2));

    EXPECT_EQ(iJobOperationA(0, report, 0), 0);
    EXPECT_EQ(iGetJobState(0, report, 0), kStopped);
    std::uint32_t stopped = store().find(report)->samples;
    // A stopped collection no longer runs here: it is submitted again, keeping its samples.
    EXPECT_EQ(iJobOperationD(0, report, 0), kResubmitNeeded);
    stCOLLECT_PARAMS again{};
    ASSERT_EQ(bGetJobRecord(report, &again), 0);
    EXPECT_EQ(std::string(again.szDescription.view()), "edge uplink");
    EXPECT_EQ(iSubmitJob(&again), id);
    EXPECT_EQ(iGetJobState(0, report, 0), kInProgress);
    ASSERT_TRUE(waitForSamples(report, stopped + 1));

    {
        HGLOBAL h = kNoBlock;
        int rc = iGetJobList(0, 0, &h);
        OwnedBlock list(h);
        ASSERT_EQ(rc, 0);
        BlockLock b(list);
        ASSERT_EQ(b.view().le16(0), 1);
        auto e = b.view().read<stJOBENTRY>(0);
        EXPECT_EQ(e->dwReportId, report);
        EXPECT_EQ(e->wStatus, kInProgress);
        EXPECT_EQ(e->lEnd - e->lStart, 600);
        char device[60], target[40];
        vFormatJobField(b.data() + 4, device, sizeof device, target, sizeof target);
        EXPECT_STREQ(device, "127.0.40.1");
        EXPECT_STREQ(target, "Interface 2");
    }

    EXPECT_EQ(iJobOperationC(report, 0, 0), 0);
    EXPECT_LE(iGetJobState(0, report, 0), 0);
    EXPECT_FALSE(store().find(report));
    EXPECT_TRUE(samplesOf(report).empty());
}

TEST_F(CollectionLab, DevicesThatCannotBeIdentifiedAndParametersTheyRefuse) {
    ASSERT_EQ(lab.command("fault mute drop"), "ok");
    struct Case {
        const char* device;
        std::uint32_t ifIndex;
        int expected;
    } cases[] = {
        {"no-such-device", 1, kDeviceNotIdentified},
        {"127.0.40.2", 1, kDeviceNotIdentified},    // does not answer
        {"127.0.40.1", 99, kCollectionNotStarted},  // no such interface
    };
    for (const Case& c : cases) {
        stCOLLECT_PARAMS p = params(c.device, c.ifIndex, kOctets, 1, 5);
        EXPECT_EQ(iSubmitJob(&p), c.expected) << c.device;
    }
    HGLOBAL h = kNoBlock;
    int rc = iGetJobList(0, 0, &h);
    OwnedBlock list(h);
    ASSERT_EQ(rc, 0);
    BlockLock b(list);
    EXPECT_EQ(b.view().le16(0), 0) << "nothing was stored";
}

TEST_F(CollectionLab, ARestartAndPollsWithoutAnswerAreGaps) {
    stCOLLECT_PARAMS p = params("127.0.40.1", 1, kOctets, 1, 10);
    int id = iSubmitJob(&p);
    ASSERT_GT(id, 0);
    auto report = static_cast<std::uint32_t>(id);
    ASSERT_TRUE(waitForSamples(report, 2));
    ASSERT_EQ(lab.command("restart edge"), "ok");
    ASSERT_TRUE(waitForSamples(report, 5));
    ASSERT_EQ(lab.command("fault edge drop 3"), "ok");
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Sample& s : samplesOf(report))
                if (s.kind == SampleKind::Missed) return true;
            return false;
        },
        in(20000), 100));
    std::uint32_t now = store().find(report)->samples;
    ASSERT_TRUE(waitForSamples(report, now + 3));
    std::vector<RatePoint> points = ratesOf(samplesOf(report));
    int gaps = 0, restarts = 0;
    for (const RatePoint& r : points) {
        gaps += r.kind == PointKind::NoAnswer;
        restarts += r.kind == PointKind::Restarted;
        if (r.kind == PointKind::Rate) {
            EXPECT_NEAR(r.rates[0], 9700, 9700 * kTickSlack);
        }
    }
    EXPECT_GE(gaps, 1);
    EXPECT_EQ(restarts, 1);
}

TEST_F(CollectionLab, CompletionAndExpiryFollowTheClock) {
    ManualClock& clock = manualClock();
    stCOLLECT_PARAMS a = params("127.0.40.1", 1, 1, 10, 1, "runs to its end");
    stCOLLECT_PARAMS b = params("127.0.40.1", 2, 1, 10, 2, "paused past its end");
    int first = iSubmitJob(&a), second = iSubmitJob(&b);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    auto ra = static_cast<std::uint32_t>(first), rb = static_cast<std::uint32_t>(second);
    auto step = [&](std::uint64_t ms) {
        clock.advance(ms);
        waitUntil([] { return false; }, clock.nowMs());  // what came due runs
        // The answers come over the network: the loop sleeps until they are in.
        waitUntil([&] { return collector().awaiting() == 0; }, clock.nowMs() + 1);
    };
    step(Collector::kTickMs);
    ASSERT_EQ(samplesOf(ra).size(), 1u);
    EXPECT_EQ(iJobOperationB(0, rb, 0), 0);
    for (int s = 0; s < 50; ++s) step(1000);  // 50 s: five more polls of the first
    EXPECT_EQ(iGetJobState(0, ra, 0), kInProgress);
    EXPECT_EQ(iGetJobState(0, rb, 0), kPaused);
    step(11'000);
    EXPECT_EQ(iGetJobState(0, ra, 0), kCompleted);
    EXPECT_EQ(store().find(ra)->status, kCompleted);
    EXPECT_EQ(samplesOf(ra).size(), 6u) << "one poll each 10 s of its minute";
    EXPECT_EQ(iGetJobState(0, rb, 0), kPaused);
    step(60'000);
    EXPECT_EQ(iGetJobState(0, rb, 0), kExpired);
    EXPECT_EQ(iJobOperationD(0, rb, 0), -1) << "an expired collection does not resume";
}

TEST_F(CollectionLab, AProcessHeldUpForSeveralSlotsRecordsAGapForEach) {
    ManualClock& clock = manualClock();
    stCOLLECT_PARAMS p = params("127.0.40.1", 1, 1, 10, 1);
    int id = iSubmitJob(&p);
    ASSERT_GT(id, 0);
    auto report = static_cast<std::uint32_t>(id);
    auto step = [&](std::uint64_t ms) {
        clock.advance(ms);
        waitUntil([] { return false; }, clock.nowMs());
        waitUntil([&] { return collector().awaiting() == 0; }, clock.nowMs() + 1);
    };
    step(Collector::kTickMs);
    ASSERT_EQ(samplesOf(report).size(), 1u);
    std::int64_t first = samplesOf(report)[0].timeMs;
    step(35'000);  // the slots at 10 s and 20 s pass unpolled; the one at 30 s is late
    collector().flush();
    std::vector<Sample> samples = samplesOf(report);
    ASSERT_EQ(samples.size(), 4u);
    // The slots lie on the submission's schedule; the first poll came at the next tick.
    for (std::size_t slot : {1u, 2u}) {
        EXPECT_EQ(samples[slot].kind, SampleKind::Missed) << slot;
        EXPECT_NEAR(static_cast<double>(samples[slot].timeMs - first), 10'000.0 * slot,
                    Collector::kTickMs)
            << slot;
    }
    EXPECT_EQ(samples[3].kind, SampleKind::Polled);
}

}  // namespace
}  // namespace veltrx::testing
