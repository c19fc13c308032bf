// The collections that run in this process: each polls its device's interface counters
// through the agent server at its interval, from its start to its planned end, and hands
// every answer, or the lack of one, to the store in batches. Pause, resume, stop,
// completion and expiry follow the clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messaging/handles.h"
#include "services/collections/report_store.h"

class CAgentSrv;

namespace veltrx::agent {
class MibQuery;
struct MibResult;
}  // namespace veltrx::agent

namespace veltrx::collections {

// How the device is reached, as its identification found it.
struct AgentAccess {
    std::string readCommunity;
    std::int16_t timeoutSeconds = 5;
    std::uint32_t profileCode = 0, familyId = 0, profileId = 0;
};

class Collector {
  public:
    static constexpr std::uint32_t kTickMs = 100;
    static constexpr std::uint32_t kFlushMs = 1000;

    explicit Collector(ReportStore& store);
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // The window that the collections' agents belong to.
    HWND window() const { return window_; }

    // Runs the report from now (its status In Progress); false when it cannot.
    bool start(const Report& report, const AgentAccess& access);
    bool pause(std::uint32_t id);
    bool resume(std::uint32_t id);
    bool stop(std::uint32_t id);
    // Forgets a report that is being deleted (its pending samples go with it).
    void forget(std::uint32_t id);
    // The live status of a report of this process.
    std::optional<std::uint16_t> state(std::uint32_t id) const;
    std::vector<std::uint32_t> running() const;
    void stopAll();
    // Commits the samples gathered so far.
    bool flush();
    // Does what came due: polls, completion and expiry, and the batch commit.
    void tick();

    // Polls sent and not answered yet.
    std::size_t awaiting() const;
    std::uint64_t polls() const { return polls_; }
    std::uint64_t missed() const { return missed_; }

  private:
    struct Device;
    struct Job {
        Report report;
        Device* device = nullptr;
        std::int64_t nextDueMs = 0;  // the calendar time of the next poll
        std::uint64_t pollSeq = 0;   // of the poll awaiting its answer, 0 for none
        std::int64_t pollTimeMs = 0;
    };
    Device* deviceFor(const Report& report, const AgentAccess& access);
    void release(Job& job);
    void poll(Job& job, std::int64_t nowMs);
    void answered(std::uint32_t id, std::uint64_t seq, const agent::MibResult& result);
    void record(Job& job, const Sample& sample);
    void missedAt(Job& job, std::int64_t timeMs);
    void finish(std::uint32_t id, std::uint16_t status, std::int64_t endedSeconds);

    ReportStore& store_;
    HWND window_ = kNoWindow;
    std::map<std::string, std::unique_ptr<Device>> devices_;  // by address text
    std::map<std::uint32_t, Job> jobs_;
    std::vector<PendingSample> pending_;
    std::int64_t lastFlushMs_ = 0;
    std::uint64_t nextSeq_ = 1;
    std::uint64_t polls_ = 0;
    std::uint64_t missed_ = 0;
};

}  // namespace veltrx::collections
