// The one clock of timers and the tick count. Tests replace it with a manual clock and
// advance it, so a long wait is tested in microseconds.
#pragma once

#include <cstdint>

namespace veltrx {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint64_t nowMs() const = 0;
    // A clock that does not follow real time (the loop then never sleeps by it).
    virtual bool manual() const { return false; }
};

// The steady clock of the machine (the default).
Clock& systemClock();

// A clock that moves only when told; advancing it runs what came due on the next pass of
// the loop. With advanceWhenIdle, a loop that has nothing to do moves it on to the next
// timer or deadline instead of sleeping, so a long wait passes at once. Without it, a loop
// waits for messages alone (clock deadlines never end a real sleep).
class ManualClock : public Clock {
  public:
    explicit ManualClock(std::uint64_t startMs = 1000, bool advanceWhenIdle = false)
        : now_(startMs), advanceWhenIdle_(advanceWhenIdle) {}
    std::uint64_t nowMs() const override { return now_; }
    bool manual() const override { return true; }
    void advance(std::uint64_t ms) { now_ += ms; }
    void advanceTo(std::uint64_t ms) { now_ = ms > now_ ? ms : now_; }
    bool advancesWhenIdle() const { return advanceWhenIdle_; }

  private:
    std::uint64_t now_;
    bool advanceWhenIdle_;
};

// Installs clock for this process (null restores the system clock).
void setClock(Clock* clock);
Clock& currentClock();

// Milliseconds since this process started, from the current clock, as the old 32-bit count.
std::uint32_t GetTickCount();

}  // namespace veltrx
