// The timers of this process. A due timer yields one WM_TIMER when the loop has nothing
// else to do, and never more than one at a time: it is made when taken, not queued.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/messaging/loop.h"
#include "platform/messaging/timers.h"

namespace veltrx::messaging {

// Which service started a timer; WM_TIMER's lParam tells it when the timer has a procedure.
enum class TimerService : std::int32_t { none = 0, windows = 1, paskoven = 2 };

class TimerTable {
  public:
    UINT set(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC procedure, TimerService service,
             std::uint64_t now);
    bool kill(HWND hwnd, UINT id, TimerService service);
    void forgetWindow(HWND hwnd);
    void clear() { timers_.clear(); }
    // The WM_TIMER of the first due timer that passes the filter; when removed, the timer
    // starts its next period.
    std::optional<MSG> takeDue(std::uint64_t now, HWND hwnd, UINT first, UINT last, bool remove);
    std::optional<std::uint64_t> nextDue() const;
    // A copy: the procedure may kill its own timer.
    TIMERPROC procedure(HWND hwnd, UINT id, TimerService service) const;

  private:
    struct Timer {
        HWND hwnd;
        UINT id;
        UINT elapseMs;
        std::uint64_t due;
        TIMERPROC procedure;
        TimerService service;
    };
    std::vector<Timer> timers_;
    UINT nextFreeId_ = 0x7F00;
};

}  // namespace veltrx::messaging
