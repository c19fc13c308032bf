// The data-collection service in a private home, with the lab (or another agent) as the
// device, and helpers to make collection parameters and wait for samples.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/core/home.h"
#include "services/collections/nevska.h"
#include "services/collections/service.h"
#include "services/collections/zorvat.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::testing {

class CollectionTest : public MessagingTest {
  protected:
    void useAgentPort(std::uint16_t port) {
        std::ofstream(home_.path() / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n\n[Network]\nSnmpPort=" << port
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n\n[Devices]\nReadCommunity=public\n"
               "Timeout=1\n";
        ASSERT_FALSE(prepareHome());
    }
    void TearDown() override {
        collections::Service::close();
        MessagingTest::TearDown();  // the system clock again
        manual_.reset();
    }
    // A clock that the test moves, from now on.
    ManualClock& manualClock() {
        manual_ = std::make_unique<ManualClock>(1000);
        setClock(manual_.get());
        return *manual_;
    }
    static collections::stCOLLECT_PARAMS params(const std::string& device, std::uint32_t ifIndex,
                                                std::uint16_t counters, int interval, int minutes,
                                                const std::string& text = "test") {
        collections::stCOLLECT_PARAMS p{};
        p.szDevice.assign(device);
        p.dwIfIndex = ifIndex;
        p.wCounters = counters;
        p.lInterval = interval;
        p.lDuration = minutes;
        p.szDescription.assign(text);
        return p;
    }
    collections::Collector& collector() { return collections::Service::get()->collector(); }
    collections::ReportStore& store() { return collections::Service::get()->store(); }
    // Waits until the report has n samples stored.
    bool waitForSamples(std::uint32_t id, std::uint32_t n, std::uint64_t ms = 20000) {
        return waitUntil(
            [&] {
                collector().flush();
                auto r = store().find(id);
                return r && r->samples >= n;
            },
            in(ms), 50);
    }
    std::vector<collections::Sample> samplesOf(std::uint32_t id) {
        std::vector<collections::Sample> out;
        collector().flush();
        store().samples(id, [&](const collections::Sample& s) { out.push_back(s); });
        return out;
    }
    std::unique_ptr<ManualClock> manual_;
};

}  // namespace veltrx::testing
