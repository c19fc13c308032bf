/*
 * Keeps timers in an unsorted vector, identified by window, id and service together, and scans it
 * for each request. Times come in as arguments, so set and takeDue must be given readings of the
 * same clock.
 */
#include "platform/messaging/timer_table.h"

#include <algorithm>

#include "platform/messaging/message_queue.h"
#include "platform/messaging/windows.h"

namespace veltrx::messaging {

UINT TimerTable::set(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC procedure, TimerService service,
                     std::uint64_t now) {
    if (hwnd == kNoWindow) {
        // A timer without a window gets an id of its own.
        do {
            // The id passed in is ignored here. Ids run from 0x7F01 to 0xFFFF, then wrap to
            // 0x7F00, skipping those that a windowless timer of either service holds.
            nextFreeId_ = nextFreeId_ >= 0xFFFF ? 0x7F00 : nextFreeId_ + 1;
            id = nextFreeId_;
        } while (std::any_of(timers_.begin(), timers_.end(),
                             [&](const Timer& t) { return t.hwnd == kNoWindow && t.id == id; }));
    }
    // With a period of 0 a taken timer would be due again at the same instant.
    UINT period = std::max<UINT>(elapseMs, 1);
    for (Timer& t : timers_) {
        if (t.hwnd == hwnd && t.id == id && t.service == service) {
            // Restarting overwrites the entry, so a key never appears twice and the old due time
            // is dropped.
            t = Timer{hwnd, id, period, now + period, std::move(procedure), service};
            return id;
        }
    }
    timers_.push_back(Timer{hwnd, id, period, now + period, std::move(procedure), service});
    return id;
}

bool TimerTable::kill(HWND hwnd, UINT id, TimerService service) {
    return std::erase_if(timers_, [&](const Timer& t) {
               return t.hwnd == hwnd && t.id == id && t.service == service;
           }) > 0;
}

void TimerTable::forgetWindow(HWND hwnd) {
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// A timer of period 100 due at 1000 and taken at 1350 gives one message and is next due at 1450.
// Without remove it stays due.
std::optional<MSG> TimerTable::takeDue(std::uint64_t now, HWND hwnd, UINT first, UINT last,
                                       bool remove) {
    Timer* chosen = nullptr;
    for (Timer& t : timers_) {
        MSG probe{t.hwnd, WM_TIMER, 0, 0, 0};
        if (t.due > now || !passes(probe, hwnd, first, last)) continue;
        // The longest overdue timer wins; on a tie, the one earlier in the vector.
        if (!chosen || t.due < chosen->due) chosen = &t;
    }
    if (!chosen) return std::nullopt;
    MSG msg{chosen->hwnd, WM_TIMER, static_cast<WPARAM>(chosen->id),
            chosen->procedure ? static_cast<LPARAM>(chosen->service) : 0,
            static_cast<std::uint32_t>(now)};
    // Missed periods do not pile up: the next one counts from now.
    if (remove) chosen->due = now + chosen->elapseMs;
    return msg;
}

// Empty when there are no timers; the time may already have passed if a due timer was not taken.
std::optional<std::uint64_t> TimerTable::nextDue() const {
    std::optional<std::uint64_t> next;
    for (const Timer& t : timers_)
        if (!next || t.due < *next) next = t.due;
    return next;
}

TIMERPROC TimerTable::procedure(HWND hwnd, UINT id, TimerService service) const {
    for (const Timer& t : timers_)
        if (t.hwnd == hwnd && t.id == id && t.service == service) return t.procedure;
    return {};
}

}  // namespace veltrx::messaging
