// reports.db in the home: one row a report with its parameters and status, and the
// samples of every report, appended in batches. A report's sample count is kept in its
// row, so that listing the reports never reads the samples.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/store/sqlite_store.h"
#include "services/collections/records.h"

namespace veltrx::collections {

struct Report {
    std::uint32_t id = 0;
    std::string description;
    NETADDRESS device{};
    std::string deviceText;  // as the user wrote it
    std::uint32_t ifIndex = 0;
    std::uint16_t counters = 0;
    std::int32_t interval = 0;  // seconds
    std::int64_t start = 0;     // seconds since 1970-01-01
    std::int32_t duration = 0;  // minutes
    std::int64_t created = 0;
    std::int64_t ended = 0;  // when it stopped, completed or expired; else its planned end
    std::uint16_t status = kInProgress;
    std::uint32_t samples = 0;

    std::int64_t plannedEnd() const { return start + 60 * static_cast<std::int64_t>(duration); }
};

enum class SampleKind : std::uint8_t {
    Polled = 0,  // the agent answered: values hold the counters
    Missed = 1,  // no answer in time: a gap
};

struct Sample {
    std::int64_t timeMs = 0;    // since 1970-01-01
    std::uint32_t upTicks = 0;  // the agent's sysUpTime, in 1/100 s
    SampleKind kind = SampleKind::Polled;
    std::array<std::uint32_t, kMaxSeries> values{};  // by counter bit, as collected
};

struct PendingSample {
    std::uint32_t report = 0;
    Sample sample;
};

class ReportStore {
  public:
    explicit ReportStore(const std::filesystem::path& path);
    static std::filesystem::path homeStorePath();
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    // A new report; its id, or nullopt.
    std::optional<std::uint32_t> create(const Report& report);
    // Parameters again (a resubmission); the samples stay.
    bool update(const Report& report);
    std::optional<std::vector<Report>> list();
    std::optional<Report> find(std::uint32_t id);
    bool setStatus(std::uint32_t id, std::uint16_t status, std::int64_t ended);
    // Appends the samples in one transaction and counts them into their reports.
    bool append(std::span<const PendingSample> samples);
    // The samples of a report in order; false when the store failed.
    bool samples(std::uint32_t id, const std::function<void(const Sample&)>& each);
    bool remove(std::uint32_t id);
    // Reports left In Progress or Paused by a process that ended without stopping them
    // become Stopped (resumable). The number changed.
    std::optional<int> stopInterrupted(std::int64_t now);

  private:
    bool fail(const char* what);
    bool exec(const char* sql);
    store::Database db_;
    std::string error_;
};

}  // namespace veltrx::collections
