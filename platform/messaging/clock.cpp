#include "platform/messaging/clock.h"

#include <chrono>

namespace veltrx {

namespace {

class SteadyClock : public Clock {
  public:
    std::uint64_t nowMs() const override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now() - start_).count());
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

Clock* installed = nullptr;

}  // namespace

Clock& systemClock() {
    static SteadyClock clock;
    return clock;
}

void setClock(Clock* clock) {
    installed = clock;
}

Clock& currentClock() {
    return installed ? *installed : systemClock();
}

std::uint32_t GetTickCount() {
    return static_cast<std::uint32_t>(currentClock().nowMs());
}

}  // namespace veltrx
