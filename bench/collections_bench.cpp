// What the collection service costs. "run N SECONDS PORT": N collections of one lab device
// (each its own interface) at one-second intervals for SECONDS; prints the samples
// expected, those recorded, those without an answer, and the process's CPU share in
// percent of one core. "list SAMPLES": the report store filled with SAMPLES samples over
// ten reports; prints the microseconds of the fastest of many readings of the report list.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/core/home.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "services/collections/nevska.h"
#include "services/collections/service.h"
#include "services/collections/wall_clock.h"
#include "services/collections/zorvat.h"

using namespace veltrx;
using namespace veltrx::collections;

namespace {

constexpr std::int64_t kSlotMs = 1000;  // the collections' interval
constexpr std::uint64_t kSettleMs = 3000;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int run(int count, int seconds, const char* port) {
    std::ofstream(homeFile("VELTRX.INI"))
        << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n\n[Network]\nSnmpPort=" << port
        << "\nTrapPort=0\nTrapAddress=127.0.0.1\n\n[Devices]\nReadCommunity=public\nTimeout=2\n";
    if (prepareHome() || openMessaging()) return 2;
    std::vector<std::uint32_t> ids;
    for (int i = 1; i <= count; ++i) {
        stCOLLECT_PARAMS p{};
        p.szDevice.assign("127.0.60.1");
        p.szDescription.assign("bench " + std::to_string(i));
        p.dwIfIndex = static_cast<std::uint32_t>(i);
        p.wCounters = 0b11;
        p.lInterval = 1;
        p.lDuration = 60;
        int id = iSubmitJob(&p);
        if (id <= 0) return 3;
        ids.push_back(static_cast<std::uint32_t>(id));
    }
    double cpu0 = cpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    std::int64_t from = wallClockMs();
    waitUntil([] { return false; }, currentClock().nowMs() + 1000ull * seconds);
    double cpu = cpuSeconds() - cpu0;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::int64_t to = wallClockMs();
    // The polls of the last slots are answered before the samples are counted.
    waitUntil([] { return false; }, currentClock().nowMs() + kSettleMs);
    Service* s = Service::get();
    s->collector().flush();
    // Only the slots of the measured time count: each job's first poll came at its
    // submission and set its phase, one slot a second since. A slot is answered when a
    // polled sample lies in it; a gap recorded for it is counted as missed.
    long expected = 0, recorded = 0, missed = 0;
    for (std::uint32_t id : ids) {
        std::optional<std::int64_t> phase;
        std::set<std::int64_t> polled, gaps;
        s->store().samples(id, [&](const Sample& sample) {
            if (!phase) phase = sample.timeMs;
            std::int64_t slot = (sample.timeMs - *phase + kSlotMs / 2) / kSlotMs;
            (sample.kind == SampleKind::Missed ? gaps : polled).insert(slot);
        });
        std::int64_t at = phase.value_or(from);
        std::int64_t first = (from - at + kSlotMs - 1) / kSlotMs;
        std::int64_t last = (to - at - 1) / kSlotMs;
        for (std::int64_t slot = first; slot <= last; ++slot) {
            ++expected;
            bool answered = polled.contains(slot);
            recorded += answered || gaps.contains(slot);
            missed += !answered && gaps.contains(slot);
        }
    }
    std::printf("%ld %ld %ld %.2f\n", expected, recorded, missed, 100.0 * cpu / wall);
    vTermCollectionApi();
    return 0;
}

int list(long samples) {
    if (prepareHome() || openMessaging()) return 2;
    Service* s = Service::get();
    if (!s) return 2;
    constexpr int kReports = 10;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < kReports; ++i) {
        Report r;
        r.description = "stored " + std::to_string(i);
        r.device = ipAddress(127, 0, 60, 1);
        r.deviceText = "127.0.60.1";
        r.ifIndex = 1;
        r.counters = 0b11;
        r.interval = 1;
        r.start = 1'800'000'000;
        r.duration = 60;
        r.status = kStopped;
        ids.push_back(*s->store().create(r));
    }
    constexpr long kBatch = 10'000;
    std::vector<PendingSample> batch;
    for (long n = 0; n < samples; ++n) {
        PendingSample p{ids[static_cast<std::size_t>(n % kReports)], {}};
        p.sample.timeMs = 1'800'000'000'000 + n * 100;
        p.sample.upTicks = static_cast<std::uint32_t>(n);
        p.sample.values = {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(2 * n)};
        batch.push_back(p);
        if (static_cast<long>(batch.size()) == kBatch || n + 1 == samples) {
            if (!s->store().append(batch)) return 3;
            batch.clear();
        }
    }
    double best = 1e18;
    for (int i = 0; i < 200; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        {
            HGLOBAL h = kNoBlock;
            int rc = iGetJobList(0, 0, &h);
            OwnedBlock list(h);
            if (rc != 0) return 3;
        }
        best = std::min(
            best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                      .count());
    }
    std::printf("%.1f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 5) return run(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "list" && argc == 3) return list(std::atol(argv[2]));
    std::fprintf(stderr, "usage: collections_bench run N SECONDS PORT | list SAMPLES\n");
    return 1;
}
