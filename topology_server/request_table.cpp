/*
 * Table calls look an entry up by its whole key, then keep the entries with a window in the places
 * below withWindow_ by swapping. An entry must be saved before a window can be set on it. Because
 * swaps move entries, an index or pointer into the table holds only until the next change. The
 * timer functions share no state with the table.
 */
#include "topology_server/request_table.h"

#include <utility>

#include "services/topology_maps/records.h"

namespace veltrx::topo {

namespace {

bool sameKey(const RequestKey& a, const RequestKey& b) {
    return sameAddress(a.a1, b.a1) && sameAddress(a.a2, b.a2) && sameAddress(a.a3, b.a3) &&
           a.kind == b.kind;
}
bool emptyKey(const RequestKey& k) {
    return isNull(k.a1) && isNull(k.a2) && isNull(k.a3);
}

}  // namespace

bool RequestEntry::isFree() const {
    return emptyKey(key) && window == kNoWindow;
}

std::size_t RequestTable::find(const RequestKey& key) const {
    for (std::size_t i = 0; i < kEntries; ++i)
        if (!entries_[i].isFree() && sameKey(entries_[i].key, key)) return i;
    return kEntries;
}

bool RequestTable::bSaveAPPRequestInAPITable(HGLOBAL request, const RequestKey& key) {
    std::size_t at = find(key);
    if (at < kEntries) {
        // A key already in the table takes a new request only once its old one is gone, as after
        // bReleaseTHWindowInAPITable; otherwise the call fails and changes nothing.
        if (entries_[at].request != kNoBlock) return false;
        entries_[at].request = request;
        entries_[at].state = 2;
        return true;
    }
    for (std::size_t i = 0; i < kEntries; ++i) {
        auto& e = entries_[i];
        if (!e.isFree()) continue;
        e = {};
        e.key = key;
        e.request = request;
        e.state = 2;
        ++inUse_;
        return true;
    }
    // Full: an entry with neither request nor window can be given up.
    for (std::size_t i = withWindow_; i < kEntries; ++i) {
        auto& e = entries_[i];
        if (e.request == kNoBlock && e.window == kNoWindow) {
            // inUse_ stays as it is, since the entry given up was already counted.
            e = {};
            e.key = key;
            e.request = request;
            e.state = 2;
            return true;
        }
    }
    return false;
}

bool RequestTable::bSetTHWindowInAPITable(const RequestKey& key, HWND window) {
    std::size_t at = find(key);
    if (at == kEntries) return false;
    if (entries_[at].window == kNoWindow) {
        std::swap(entries_[at], entries_[withWindow_]);
        at = withWindow_++;
    }
    entries_[at].window = window;
    return true;
}

bool RequestTable::bReleaseTHWindowInAPITable(const RequestKey& key) {
    std::size_t at = find(key);
    if (at == kEntries) return false;
    auto& e = entries_[at];
    e.request = kNoBlock;
    if (e.window != kNoWindow) {
        // Cleared before the swap, because e names a place and not an entry. With windows A, B, C,
        // releasing A leaves C, B, then A without a window, and withWindow_ at 2.
        e.window = kNoWindow;
        std::swap(entries_[at], entries_[--withWindow_]);
    }
    return true;
}

bool RequestTable::bRemoveAPITableEntry(const RequestKey& key) {
    std::size_t at = find(key);
    if (at == kEntries) return false;
    if (entries_[at].window != kNoWindow) {
        std::swap(entries_[at], entries_[--withWindow_]);
        at = withWindow_;
    }
    // With windowed W1, W2, W3 and a plain R4, removing W1 puts W3 first and clears index 2, into
    // which R4 then moves.
    entries_[at] = {};
    // Keep the free entries behind those in use.
    for (std::size_t i = at + 1; i < kEntries; ++i)
        if (!entries_[i].isFree()) {
            std::swap(entries_[at], entries_[i]);
            at = i;
        }
    --inUse_;
    return true;
}

RequestEntry* RequestTable::byWindow(HWND window) {
    for (std::size_t i = 0; i < withWindow_; ++i)
        if (entries_[i].window == window) return &entries_[i];
    return nullptr;
}

int TimerSlots::iAddTHTimerEvent(std::int16_t countdown, std::uint16_t step) {
    for (int i = 0; i < kSlots; ++i) {
        auto& s = slots_[static_cast<std::size_t>(i)];
        // A slot whose countdown of -1 has fired keeps its step with countdown 0, so it stays
        // taken until bRemoveTHTimerEvent frees it.
        if (s.countdown == 0 && s.step == 0) {
            s.countdown = countdown;
            s.step = step;
            return i + 1;
        }
    }
    return 0;
}

bool TimerSlots::bRemoveTHTimerEvent(std::uint16_t step) {
    for (auto& s : slots_)
        if (s.step == step) {
            s = {};
            return true;
        }
    return false;
}

bool TimerSlots::holds(std::uint16_t step) const {
    for (const auto& s : slots_)
        if (s.step == step) return true;
    return false;
}

int iTimerControl(HWND window, unsigned elapseMs, const TIMERPROC& callback, unsigned id,
                  int kind) {
    static std::array<std::pair<HWND, unsigned>, 16> pairs{};
    if (kind == 1) {
        for (unsigned k = 16; k >= 1; --k) {
            auto& p = pairs[k - 1];
            if (p.first != kNoWindow) continue;
            // The pair is claimed only after SetTimer succeeds, so a failure leaves the id
            // available.
            if (SetTimer(window, k, elapseMs, callback) == 0) return 0;
            p = {window, k};
            return static_cast<int>(k);
        }
        return 0;
    }
    unsigned k = kind == 3 ? 16 : id;
    if (k < 1 || k > 16) return 0;
    auto& p = pairs[k - 1];
    // An id is killed only for the window that allocated it; a free pair holds 0 as its id and so
    // fails here too.
    if (p.first != window || p.second != k) return 0;
    KillTimer(window, k);
    p = {kNoWindow, 0};
    return 1;
}

}  // namespace veltrx::topo
