// The one clock of timers and the tick count. Tests replace it with a manual clock and
// advance it, so a long wait is tested in microseconds.
#pragma once

#include <cstdint>

namespace veltrx {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint64_t nowMs() const = 0;
};

// The steady clock of the machine (the default).
Clock& systemClock();

// A clock that moves only when told; advancing it runs what came due on the next pass of
// the loop.
class ManualClock : public Clock {
  public:
    explicit ManualClock(std::uint64_t startMs = 1000) : now_(startMs) {}
    std::uint64_t nowMs() const override { return now_; }
    void advance(std::uint64_t ms);

  private:
    std::uint64_t now_;
};

// Installs clock for this process (null restores the system clock).
void setClock(Clock* clock);
Clock& currentClock();

// Milliseconds since this process started, from the current clock, as the old 32-bit count.
std::uint32_t GetTickCount();

}  // namespace veltrx
