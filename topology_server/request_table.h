// The server's table of requests under way (windowed entries first, so that the step
// timer stops at the first entry without a window), the five timer slots of a handler
// window, and the program's table of timer ids.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "platform/messaging/timers.h"

namespace veltrx::topo {

struct RequestKey {
    NETADDRESS a1{}, a2{}, a3{};
    std::uint8_t kind = 1;
    // The key of a map request: its representative, two empty addresses, kind 1.
    static RequestKey of(const NETADDRESS& representative) { return {representative, {}, {}, 1}; }
};

struct RequestEntry {
    RequestKey key;
    HWND window = kNoWindow;
    std::uint8_t state = 0;  // 2: in progress
    HGLOBAL request = kNoBlock;
    std::uint16_t spare = 0;
    std::uint8_t status = 0;
    bool isFree() const;
};

class RequestTable {
  public:
    static constexpr std::size_t kEntries = 100;
    bool bSaveAPPRequestInAPITable(HGLOBAL request, const RequestKey& key);
    bool bSetTHWindowInAPITable(const RequestKey& key, HWND window);
    bool bReleaseTHWindowInAPITable(const RequestKey& key);
    bool bRemoveAPITableEntry(const RequestKey& key);
    RequestEntry* byWindow(HWND window);
    std::size_t inUse() const { return inUse_; }
    std::size_t withWindow() const { return withWindow_; }
    // The windows of the entries that have one, in order.
    template <typename F>
    void forEachWindow(F f) const {
        for (std::size_t i = 0; i < withWindow_ && i < kEntries; ++i) f(entries_[i].window);
    }
    const RequestEntry& entry(std::size_t i) const { return entries_[i]; }

  private:
    std::size_t find(const RequestKey& key) const;
    std::array<RequestEntry, kEntries> entries_{};
    std::size_t inUse_ = 0, withWindow_ = 0;
};

struct stTH_TIMERSLOT {
    LeInt16 countdown;  // in 100 ms ticks; 0 is idle, -1 fires at the next tick
    LeUint16 step;
};
static_assert(sizeof(stTH_TIMERSLOT) == 4 && alignof(stTH_TIMERSLOT) == 1);

class TimerSlots {
  public:
    static constexpr int kSlots = 5;
    // The first free slot takes the step: its number 1-5, 0 when every slot is taken.
    int iAddTHTimerEvent(std::int16_t countdown, std::uint16_t step);
    // The slot of the step is freed: false when no slot held it.
    bool bRemoveTHTimerEvent(std::uint16_t step);
    bool holds(std::uint16_t step) const;
    // One tick: the steps due, in slot order.
    template <typename Post>
    void tick(Post post) {
        for (auto& s : slots_) {
            std::int16_t c = s.countdown;
            if (c == 0) continue;
            if (c == -1) {
                s.countdown = 0;
                if (s.step) post(s.step.get());
            } else {
                s.countdown = static_cast<std::int16_t>(c - 1);
                if (c - 1 == 0 && s.step) {
                    post(s.step.get());
                    s.step = 0;
                }
            }
        }
    }
    const std::array<stTH_TIMERSLOT, kSlots>& slots() const { return slots_; }

  private:
    std::array<stTH_TIMERSLOT, kSlots> slots_{};
};

// iTimerControl: 16 timer ids a program; kind 1 allocates the free pair with the
// highest id, kind 2 kills id, kind 3 kills id 16.
int iTimerControl(HWND window, unsigned elapseMs, const TIMERPROC& callback, unsigned id, int kind);

}  // namespace veltrx::topo
