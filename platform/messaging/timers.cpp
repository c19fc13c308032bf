/*
 * Two timer services share one table in the process state, and each passes its own service tag, so
 * neither can restart or kill a timer that the other started under the same window and id.
 */
#include "platform/messaging/timers.h"

#include "platform/messaging/clock.h"
#include "platform/messaging/messaging_state.h"

namespace veltrx {

using namespace messaging;

namespace {

// The PASKOVEN service counts in ticks of 100 ms.
constexpr UINT kPaskovenTickMs = 100;

UINT startTimer(HWND h, UINT id, UINT elapseMs, TIMERPROC procedure, TimerService service) {
    State* s = state();
    if (!s || (h != kNoWindow && !s->windows.contains(raw(h)))) return 0;
    // For a windowless timer the table picks the id, so the caller must keep the returned one to
    // kill it.
    UINT started =
        s->timers.set(h, id, elapseMs, std::move(procedure), service, currentClock().nowMs());
    timersChanged(*s);
    return started;
}

}  // namespace

UINT SetTimer(HWND h, UINT id, UINT elapseMs, TIMERPROC procedure) {
    return startTimer(h, id, elapseMs, std::move(procedure), TimerService::windows);
}

bool KillTimer(HWND h, UINT id) {
    State* s = state();
    return s && s->timers.kill(h, id, TimerService::windows);
}

}  // namespace veltrx

veltrx::UINT PASKOVENSETTIMER(veltrx::HWND h, veltrx::UINT id, veltrx::UINT elapseMs,
                              veltrx::TIMERPROC procedure) {
    using namespace veltrx;
    // Rounds up to whole ticks: 250 ms gives 3 ticks, so 300 ms; 0 gives 0 ticks, raised below to
    // 1, so 100 ms.
    UINT ticks = (elapseMs + kPaskovenTickMs - 1) / kPaskovenTickMs;
    return startTimer(h, id, (ticks ? ticks : 1) * kPaskovenTickMs, std::move(procedure),
                      messaging::TimerService::paskoven);
}

bool PASKOVENKILLTIMER(veltrx::HWND h, veltrx::UINT id) {
    veltrx::messaging::State* s = veltrx::messaging::state();
    return s && s->timers.kill(h, id, veltrx::messaging::TimerService::paskoven);
}
