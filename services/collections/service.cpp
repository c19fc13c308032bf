/*
 * Keeps one collection service for the process and decides when it opens and when it goes. The
 * first get() opens the store, marks interrupted reports stopped, then builds the collector and
 * the translator window on top. identify() runs the message loop while it waits for an agent, so a
 * close can arrive in the middle of it; the Call objects counted around such waits hold the
 * service until the last one ends.
 */
#include "services/collections/service.h"

#include <algorithm>
#include <cstdlib>

#include "agent_server/agent_srv.h"
#include "agent_server/mib_query.h"
#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "services/collections/wall_clock.h"
#include "services/devices/karbel.h"

namespace veltrx::collections {
namespace {

std::unique_ptr<Service>& instance() {
    static std::unique_ptr<Service> service;
    return service;
}

// Kept outside the Service, so that the count and the hook exist before it opens and after it
// closes.
struct Calls {
    int count = 0;
    bool closeDeferred = false;
    std::function<void()> hook;
};

Calls& calls() {
    static Calls c;
    return c;
}

// The longest an identification may take: the agent server's profile wait, then the
// translator's tries of the request itself.
constexpr std::uint64_t kIdentifyMarginMs = 5000;
constexpr int kTries = 4;

// A typed text decides alone: when it is neither an address nor a known name the result is false,
// even if naDevice holds a usable address. naDevice counts only when the text is blank.
bool resolveDevice(stCOLLECT_PARAMS& p) {
    std::string text(trim(p.szDevice.view()));
    NETADDRESS a{};
    if (!text.empty() && (parseAddress(text, a) || bFindDeviceByName(text.c_str(), 2, &a))) {
        p.naDevice = a;
        return true;
    }
    return text.empty() && bIsNetAddressValid(&p.naDevice) && !bIsNetAddressNull(&p.naDevice);
}

}  // namespace

// A failed opening leaves the instance empty, so the next call tries again.
Service* Service::get() {
    std::unique_ptr<Service>& s = instance();
    if (!s) {
        s.reset(new Service());  // the constructor is private
        if (!s->store_.ok()) {
            debugOutput("ZORVAT: " + s->store_.error() + "\n");
            s.reset();
        }
        // A program that ends without closing the service closes it at its exit, before
        // the translator it opened is torn down (handlers run before the destructors of
        // what was made before them).
        static const bool closesAtExit = std::atexit([] { Service::close(); }) == 0;
        (void)closesAtExit;
    }
    return s.get();
}

void Service::close() {
    std::unique_ptr<Service>& s = instance();
    if (!s) return;
    // The collections stop at once, even when the service itself has to stay for a call in
    // progress.
    s->collector_->stopAll();
    // A call in progress still uses the service: it goes when that call ends.
    if (calls().count > 0) {
        calls().closeDeferred = true;
        return;
    }
    s.reset();
}

Service::Call::Call() {
    // Only the outermost call reaches the hook: a count going 1, 2, 1 is silent.
    if (++calls().count == 1 && calls().hook) calls().hook();
}

Service::Call::~Call() {
    if (--calls().count > 0) return;
    if (calls().closeDeferred) {
        // The count is already 0 here, so this close() gets past its check and destroys the
        // service.
        calls().closeDeferred = false;
        close();
    }
    if (calls().hook) calls().hook();
}

bool Service::callInProgress() {
    return calls().count > 0;
}

bool Service::closePending() {
    return calls().closeDeferred;
}

void Service::setCallHook(std::function<void()> hook) {
    calls().hook = std::move(hook);
}

Service::Service() : store_(ReportStore::homeStorePath()) {
    if (!store_.ok()) return;
    // Done before the collector exists, so no collection of this process can be among the reports
    // marked stopped. A failure here does not keep the service from opening.
    if (auto n = store_.stopInterrupted(wallClockSeconds()); n && *n > 0)
        debugOutput("ZORVAT: reports left running are stopped\n");
    collector_ = std::make_unique<Collector>(store_);
    // The translator needs the collector's window. Without a translator the service still opens,
    // but identify() refuses every device.
    translator_ = hOpenXltrWindow(0, collector_->window(), "ZorvatXltr", 0) != kNoWindow;
}

Service::~Service() {
    // The collector goes first, while the translator and the store it was built on are still
    // there.
    collector_.reset();
    if (translator_) vCloseXltrWindow();
}

int Service::identify(stCOLLECT_PARAMS& params, AgentAccess& access) {
    if (!translator_ || !resolveDevice(params)) return kDeviceNotIdentified;
    char community[kMaxCommunity + 1] = {};
    std::int16_t timeout = 0;
    if (!bGetAccessParams(&params.naDevice, 0, kReadAccess, community, &timeout))
        return kDeviceNotIdentified;
    timeout = std::max<std::int16_t>(timeout, 1);
    CAgentSrv agent(collector_->window(), &params.naDevice, community, community, timeout, 0, 0, 0,
                    0, nullptr);
    agent::MibQuery query(agent);
    // Counters 0b101 ask for sysUpTime, ifIndex and the objects of kCounters[0] and kCounters[2].
    std::vector<std::string> names{"sysUpTime", "ifIndex"};
    for (int i = 0; i < kMaxSeries; ++i)
        if (params.wCounters & (1u << i))
            names.emplace_back(kCounters[static_cast<std::size_t>(i)].object);
    INSTANCEBLOCK instance{};
    instance.integer = params.dwIfIndex;
    std::optional<std::uint16_t> status;
    // A request that cannot even be made: the agent's profile was not found.
    if (query.get(names, &instance, [&](const agent::MibResult& r) { status = r.status; }) != 0)
        return kDeviceNotIdentified;
    // With a timeout of 3 s the tries add 4 * 3 * 1000 = 12000 ms to the profile wait and the
    // margin.
    std::uint64_t deadline = currentClock().nowMs() + kProfileWaitMs +
                             static_cast<std::uint64_t>(kTries * timeout) * 1000 +
                             kIdentifyMarginMs;
    waitUntil([&] { return status.has_value() || closePending(); }, deadline);
    // A pending close wins even over an answer that has arrived. The access is filled in only past
    // these checks, so a failure leaves it untouched.
    if (!status || closePending()) return kDeviceNotIdentified;
    if ((*status & 0xFF) == AS_ERR_BADOBJECT) return kCollectionNotStarted;  // no such counter
    if (*status != 0) return kDeviceNotIdentified;
    access.readCommunity = community;
    access.timeoutSeconds = timeout;
    agent.vGetProfileIds(&access.profileCode, &access.familyId, &access.profileId);
    return 0;
}

Report reportFromParams(const stCOLLECT_PARAMS& p) {
    Report r;
    r.id = p.dwReportId;
    r.description = std::string(p.szDescription.view());
    r.device = p.naDevice;
    r.deviceText = std::string(trim(p.szDevice.view()));
    r.ifIndex = p.dwIfIndex;
    r.counters = p.wCounters;
    r.interval = p.lInterval;
    r.start = p.lStart;
    r.duration = p.lDuration;
    r.created = p.lCreated;
    r.status = p.wStatus;
    r.ended = p.lEndTime;
    return r;
}

// The sample count has no field here, so a report that goes through the parameters and back has
// lost it.
void paramsFromReport(const Report& r, stCOLLECT_PARAMS& p) {
    p.naDevice = r.device;
    p.szDevice.assign(r.deviceText);
    p.dwIfIndex = r.ifIndex;
    p.wCounters = r.counters;
    p.lInterval = r.interval;
    p.dwReportId = r.id;
    p.lDuration = r.duration;
    p.lStart = static_cast<std::int32_t>(r.start);
    p.wStatus = r.status;
    p.lCreated = static_cast<std::int32_t>(r.created);
    p.lEndTime = static_cast<std::int32_t>(r.ended);
    p.szDescription.assign(r.description);
}

}  // namespace veltrx::collections
