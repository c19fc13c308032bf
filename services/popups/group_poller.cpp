/*
 * Asks an agent for the objects of a group on a timer and hands the values to a callback as one
 * Reading. The constructor makes a window, the agent session on it and the query on that, then
 * polls at once and again at each tick. The answers of one poll share a Reading; the last of them
 * runs finish, which works out counter rates against the reading before and calls update.
 */
#include "services/popups/group_poller.h"

#include "agent_server/mib_query.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/timers.h"
#include "platform/messaging/windows.h"

namespace veltrx::popups {
namespace {

constexpr const char* kClass = "CavrinPoller";
constexpr UINT kTimer = 1;

}  // namespace

struct GroupPoller::Impl {
    Group group;
    INSTANCEBLOCK instance{};
    HWND window = kNoWindow;
    std::unique_ptr<CAgentSrv> agent;
    std::unique_ptr<agent::MibQuery> query;
    Update update;
    std::vector<std::optional<double>> previous;
    std::uint64_t previousMs = 0;
    bool polling = false;

    // A tick or a pollNow during a reading is dropped, so two readings never mix. Without a query,
    // as when no window could be made, nothing is asked and update never runs.
    void poll() {
        if (polling || !query) return;
        polling = true;
        auto reading = std::make_shared<Reading>();
        reading->values.resize(group.objects.size());
        // Starts at the full count, so an early answer or a refused question cannot finish the
        // reading while other objects are still to be asked.
        auto open = std::make_shared<int>(static_cast<int>(group.objects.size()));
        for (std::size_t k = 0; k < group.objects.size(); ++k) {
            auto done = [this, reading, open, k](const agent::MibResult& r) {
                LiveValue& v = reading->values[k];
                v.text = "--";
                if (r.status == 0 && !r.rows.empty() && !r.rows[0].values.empty()) {
                    const agent::MibValue& m = r.rows[0].values.begin()->second;
                    reading->answered = true;
                    v.text = m.text;
                    if (m.number) v.number = static_cast<double>(*m.number);
                    v.counter = m.type == mib::ObjectType::Counter;
                } else if (r.status != 0 && !isNoAnswer(r.status)) {
                    reading->answered = true;  // the device answered: it lacks the object
                }
                if (--*open == 0) finish(*reading);
            };
            if (query->get({group.objects[k].object}, &instance, done) != 0) {
                reading->values[k].text = "--";
                if (--*open == 0) finish(*reading);
            }
        }
    }
    void finish(Reading& r) {
        polling = false;
        std::uint64_t now = currentClock().nowMs();
        // 0 on the first reading, which therefore has no rates.
        double seconds = previousMs ? (now - previousMs) / 1000.0 : 0;
        previous.resize(r.values.size());
        for (std::size_t k = 0; k < r.values.size(); ++k) {
            LiveValue& v = r.values[k];
            if (v.counter && v.number && previous[k] && seconds > 0) {
                double d = *v.number - *previous[k];
                // For 4294967290 then 10, d is -4294967280 and becomes 16; over 3 s that is about
                // 5.3 a second.
                if (d < 0) d += 4294967296.0;  // went round
                v.rate = d / seconds;
            }
            // An object without a number clears its place, since previousMs may move on without
            // it; its next number then gives no rate.
            previous[k] = v.number;
        }
        if (r.answered) previousMs = now;
        update(r);
    }
};

GroupPoller::GroupPoller(Group group, const NETADDRESS& agent, const std::string& community,
                         int timeout, const INSTANCEBLOCK& instance, int intervalMs, Update update)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.group = std::move(group);
    m.instance = instance;
    m.update = std::move(update);
    RegisterClass(
        {kClass, [](HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); }});
    m.window = CreateWindow(kClass, "group poller");
    if (m.window == kNoWindow) return;
    m.agent = std::make_unique<CAgentSrv>(m.window, &agent, community.c_str(), "",
                                          static_cast<std::int16_t>(std::max(timeout, 1)), 0, 0, 0,
                                          0, nullptr);
    m.query = std::make_unique<agent::MibQuery>(*m.agent, true);
    Impl* self = &m;
    SetTimer(m.window, kTimer, static_cast<UINT>(intervalMs),
             [self](HWND, UINT, UINT, std::uint32_t) { self->poll(); });
    m.poll();
}

// Taken down in the reverse order of building: the query uses the agent, and the agent was given
// the window.
GroupPoller::~GroupPoller() {
    if (impl_->window != kNoWindow) KillTimer(impl_->window, kTimer);
    impl_->query.reset();
    impl_->agent.reset();
    if (impl_->window != kNoWindow) DestroyWindow(impl_->window);
}

const Group& GroupPoller::group() const {
    return impl_->group;
}

void GroupPoller::pollNow() {
    impl_->poll();
}

}  // namespace veltrx::popups
