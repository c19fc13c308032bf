#include "services/collections/collector.h"

#include <algorithm>

#include "agent_server/agent_srv.h"
#include "agent_server/mib_query.h"
#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/timers.h"
#include "platform/messaging/windows.h"
#include "services/collections/wall_clock.h"

namespace veltrx::collections {
namespace {

constexpr const char* kClass = "ZorvatCollector";
constexpr UINT kTickTimer = 1;
constexpr const char* kUpTime = "sysUpTime";

}  // namespace

struct Collector::Device {
    std::unique_ptr<CAgentSrv> agent;
    std::unique_ptr<agent::MibQuery> query;
    int users = 0;
};

Collector::Collector(ReportStore& store) : store_(store) {
    RegisterClass({kClass, DefWindowProc});  // a second registration changes nothing
    window_ = CreateWindow(kClass, "Data collections");
    if (window_ != kNoWindow)
        SetTimer(window_, kTickTimer, kTickMs, [this](HWND, UINT, UINT, std::uint32_t) { tick(); });
    lastFlushMs_ = wallClockMs();
}

Collector::~Collector() {
    flush();
    if (window_ != kNoWindow) KillTimer(window_, kTickTimer);
    jobs_.clear();
    devices_.clear();
    if (window_ != kNoWindow) DestroyWindow(window_);
}

Collector::Device* Collector::deviceFor(const Report& report, const AgentAccess& access) {
    std::string key = formatAddress(report.device);
    auto it = devices_.find(key);
    if (it == devices_.end()) {
        auto d = std::make_unique<Device>();
        d->agent = std::make_unique<CAgentSrv>(
            window_, &report.device, access.readCommunity.c_str(), access.readCommunity.c_str(),
            access.timeoutSeconds, access.profileCode, access.familyId, access.profileId, 0,
            nullptr);
        d->query = std::make_unique<agent::MibQuery>(*d->agent);
        it = devices_.emplace(key, std::move(d)).first;
    }
    ++it->second->users;
    return it->second.get();
}

void Collector::release(Job& job) {
    if (job.device) --job.device->users;  // the device goes once its last answer is in
    job.device = nullptr;
}

bool Collector::start(const Report& report, const AgentAccess& access) {
    if (window_ == kNoWindow || report.id == 0 || report.interval <= 0) return false;
    forget(report.id);
    Job job;
    job.report = report;
    job.report.status = kInProgress;
    job.device = deviceFor(report, access);
    job.nextDueMs = std::max<std::int64_t>(report.start * 1000, wallClockMs());
    jobs_.emplace(report.id, std::move(job));
    return true;
}

bool Collector::pause(std::uint32_t id) {
    auto it = jobs_.find(id);
    if (it == jobs_.end() || it->second.report.status != kInProgress) return false;
    Job& job = it->second;
    job.pollSeq = 0;  // an answer still on its way is not kept
    if (!store_.setStatus(id, kPaused, job.report.plannedEnd())) return false;
    job.report.status = kPaused;
    return true;
}

bool Collector::resume(std::uint32_t id) {
    auto it = jobs_.find(id);
    if (it == jobs_.end() || it->second.report.status != kPaused) return false;
    Job& job = it->second;
    if (!store_.setStatus(id, kInProgress, job.report.plannedEnd())) return false;
    job.report.status = kInProgress;
    job.nextDueMs = wallClockMs();
    return true;
}

bool Collector::stop(std::uint32_t id) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return false;
    flush();
    std::int64_t now = wallClockSeconds();
    if (!store_.setStatus(id, kStopped, std::min(now, it->second.report.plannedEnd())))
        return false;
    release(it->second);
    jobs_.erase(it);
    return true;
}

void Collector::forget(std::uint32_t id) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    release(it->second);
    jobs_.erase(it);
    std::erase_if(pending_, [id](const PendingSample& p) { return p.report == id; });
}

std::optional<std::uint16_t> Collector::state(std::uint32_t id) const {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return std::nullopt;
    return it->second.report.status;
}

std::vector<std::uint32_t> Collector::running() const {
    std::vector<std::uint32_t> out;
    for (const auto& [id, job] : jobs_) out.push_back(id);
    return out;
}

std::size_t Collector::awaiting() const {
    std::size_t n = 0;
    for (const auto& [id, job] : jobs_) n += job.pollSeq != 0;
    return n;
}

void Collector::stopAll() {
    for (std::uint32_t id : running()) stop(id);
    flush();
}

bool Collector::flush() {
    lastFlushMs_ = wallClockMs();
    if (pending_.empty()) return true;
    if (!store_.append(pending_)) {
        debugOutput("ZORVAT: samples not stored: " + store_.error() + "\n");
        return false;  // kept for the next commit
    }
    pending_.clear();
    return true;
}

void Collector::record(Job& job, const Sample& sample) {
    pending_.push_back({job.report.id, sample});
    ++job.report.samples;
    if (sample.kind == SampleKind::Missed) ++missed_;
}

void Collector::missedAt(Job& job, std::int64_t timeMs) {
    Sample missed;
    missed.timeMs = timeMs;
    missed.kind = SampleKind::Missed;
    record(job, missed);
}

void Collector::poll(Job& job, std::int64_t nowMs) {
    std::vector<std::string> names{kUpTime};
    for (int i = 0; i < kMaxSeries; ++i)
        if (job.report.counters & (1u << i))
            names.emplace_back(kCounters[static_cast<std::size_t>(i)].object);
    INSTANCEBLOCK instance{};
    instance.integer = job.report.ifIndex;
    std::uint64_t seq = nextSeq_++;
    job.pollSeq = seq;
    job.pollTimeMs = nowMs;
    ++polls_;
    std::uint32_t id = job.report.id;
    int rc = job.device->query->get(
        names, &instance, [this, id, seq](const agent::MibResult& r) { answered(id, seq, r); });
    if (rc != 0) {
        job.pollSeq = 0;
        missedAt(job, nowMs);
    }
}

void Collector::answered(std::uint32_t id, std::uint64_t seq, const agent::MibResult& result) {
    auto it = jobs_.find(id);
    if (it == jobs_.end() || it->second.pollSeq != seq) return;  // a poll given up on
    Job& job = it->second;
    job.pollSeq = 0;
    Sample s;
    s.timeMs = job.pollTimeMs;
    s.kind = SampleKind::Missed;
    if (result.status == 0 && result.rows.size() == 1) {
        const auto& values = result.rows[0].values;
        auto number = [&](const char* name) -> std::optional<std::int64_t> {
            auto v = values.find(name);
            return v == values.end() ? std::nullopt : v->second.number;
        };
        bool whole = true;
        if (auto up = number(kUpTime))
            s.upTicks = static_cast<std::uint32_t>(*up);
        else
            whole = false;
        for (int i = 0; i < kMaxSeries; ++i) {
            if (!(job.report.counters & (1u << i))) continue;
            auto v = number(kCounters[static_cast<std::size_t>(i)].object);
            if (!v) whole = false;
            s.values[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(v.value_or(0));
        }
        if (whole) s.kind = SampleKind::Polled;
    }
    record(job, s);
}

void Collector::finish(std::uint32_t id, std::uint16_t status, std::int64_t endedSeconds) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    flush();
    if (!store_.setStatus(id, status, endedSeconds)) return;  // tried again at the next tick
    release(it->second);
    jobs_.erase(it);
}

void Collector::tick() {
    std::int64_t now = wallClockMs();
    for (std::uint32_t id : running()) {
        Job& job = jobs_.at(id);
        std::int64_t endMs = job.report.plannedEnd() * 1000;
        if (now >= endMs) {
            finish(id, job.report.status == kInProgress ? kCompleted : kExpired,
                   job.report.plannedEnd());
            continue;
        }
        if (job.report.status != kInProgress || now < job.nextDueMs) continue;
        if (job.pollSeq != 0) {
            // The last poll got no answer before this one came due: a gap.
            job.pollSeq = 0;
            missedAt(job, job.pollTimeMs);
        }
        std::int64_t step = static_cast<std::int64_t>(job.report.interval) * 1000;
        // Whole slots passed without their polls (the process was held up): a gap for
        // each. They all lie before the planned end, which is still to come.
        std::int64_t skipped = (now - job.nextDueMs) / step;
        bool behind = skipped > 0;
        for (std::int64_t k = 0; k < skipped; ++k) missedAt(job, job.nextDueMs + k * step);
        poll(job, now);
        job.nextDueMs = behind ? now + step : job.nextDueMs + step;
    }
    if (now - lastFlushMs_ >= static_cast<std::int64_t>(kFlushMs)) flush();
    std::erase_if(devices_, [](const auto& entry) {
        return entry.second->users == 0 && entry.second->query->pending() == 0;
    });
}

}  // namespace veltrx::collections
