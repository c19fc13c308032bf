#include "services/traps/bildorn.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/launch.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/timers.h"
#include "platform/messaging/windows.h"
#include "services/traps/receiver_names.h"
#include "services/traps/trap_kinds.h"
#include "services/traps/trap_store.h"

using namespace veltrx;
using namespace veltrx::traps;

namespace {

constexpr std::uint64_t kReceiverStartMs = 5000;
constexpr std::uint32_t kStartPollMs = 10;
constexpr UINT kWatchTimer = 1;
constexpr UINT kWatchIntervalMs = 1000;
// The receiver wakes its clients at each commit: a wake within this long of the last
// delivery waits for the rest of it, so that a flood reaches the windows in large batches
// and they draw once for each, while a lone trap comes at once.
constexpr UINT kGatherTimer = 2;
constexpr UINT kGatherMs = 20;
constexpr WPARAM kGoOn = 1;               // a wake of the client itself: the next chunk, at once
constexpr int kDeliveryChunk = 2000;      // traps handed over before the loop runs again
constexpr std::size_t kSpareBlocks = 64;  // trap blocks kept for reuse once given back

void copyText(std::string_view text, char* out, int size) {
    if (!out || size <= 0) return;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    if (n) std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

bool startReceiver() {
    if (receiverWindow() != kNoWindow) return true;
    StartResult started = startProgram(kReceiverProgram, {});
    if (!started) {
        debugOutput("BILDORN: " + started.error + "\n");
        return false;
    }
    pid_t pid = started.pid;
    return waitUntil([pid] { return receiverWindow() != kNoWindow || ::kill(pid, 0) != 0; },
                     currentClock().nowMs() + kReceiverStartMs, kStartPollMs) &&
           receiverWindow() != kNoWindow;
}

// The registrations of this process and where they have read to.
class TrapClient {
  public:
    static TrapClient& get() {
        static TrapClient client;
        return client;
    }
    TrapClient() = default;
    TrapClient(const TrapClient&) = delete;
    TrapClient& operator=(const TrapClient&) = delete;
    // At exit the spare blocks go with the process: the messaging layer may be closed by then.
    ~TrapClient() {
        for (OwnedBlock& block : spare_) (void)block.release();
    }
    TrapStore* store() {
        if (!store_ || !store_->ok())
            store_ = std::make_unique<TrapStore>(TrapStore::homeStorePath());
        return store_->ok() ? store_.get() : nullptr;
    }
    const TrapKindTable& kinds() {
        if (!kinds_) kinds_ = std::make_unique<TrapKindTable>(TrapKindTable::fromHome());
        return *kinds_;
    }

    bool add(HWND window) {
        if (!startReceiver()) return false;
        if (!ensureWindow()) return false;
        if (windows_.empty()) {
            TrapStore* s = store();
            auto last = s ? s->lastRow() : std::nullopt;
            if (!last) return false;
            lastRow_ = *last;
        }
        if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
            windows_.push_back(window);
        return true;
    }
    // The last row handed to this process's windows while any is registered: what a
    // window loads from the store goes up to it, and what comes later arrives live.
    std::optional<std::int64_t> deliveredUpTo() const {
        return windows_.empty() ? std::nullopt : std::optional(lastRow_);
    }
    void remove(HWND window) {
        std::erase(windows_, window);
        if (windows_.empty() && window_ != kNoWindow) {
            KillTimer(window_, kWatchTimer);
            KillTimer(window_, kGatherTimer);
            gathering_ = false;
            DestroyWindow(window_);
            window_ = kNoWindow;
            // Opened afresh at the next use, in the home of that time.
            store_.reset();
            kinds_.reset();
            spare_.clear();
            ours_.clear();
        }
    }

    // A trap block given back: kept for the next trap when it is one of ours.
    bool giveBack(HGLOBAL h) {
        if (!ours_.contains(raw(h))) return false;
        if (spare_.size() >= kSpareBlocks) {
            ours_.erase(raw(h));
            OwnedBlock(h).reset();
        } else {
            spare_.emplace_back(h);
        }
        return true;
    }

  private:
    // A block for one trap: a given-back one, or a new one. Taking a fresh block from the
    // shared file costs more than the rest of a trap's way to the window.
    HGLOBAL takeBlock() {
        if (!spare_.empty()) {
            HGLOBAL h = spare_.back().release();
            spare_.pop_back();
            return h;
        }
        HGLOBAL h = hTrackedGlobalAlloc(GHND, sizeof(stBILDORN_TRAP), "bildorn", __LINE__);
        if (h != kNoBlock) ours_.insert(raw(h));
        return h;
    }

    bool ensureWindow() {
        if (window_ != kNoWindow) return true;
        wake_ = RegisterWindowMessage(kNewTrapsMessage);
        RegisterClass({kClientClass, [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                           if (m == wake_ && wake_ != 0) {
                               if (w == kGoOn ||
                                   currentClock().nowMs() >= lastDelivery_ + kGatherMs)
                                   deliver();
                               else
                                   gather();
                               return 0;
                           }
                           return DefWindowProc(h, m, w, l);
                       }});
        window_ = CreateWindow(kClientClass, "Trap client");
        if (window_ == kNoWindow) return false;
        // Catches up on a lost wake, and gives the home a new receiver when its one ended.
        SetTimer(window_, kWatchTimer, kWatchIntervalMs, [this](HWND, UINT, UINT, std::uint32_t) {
            if (receiverWindow() == kNoWindow && !starting_) {
                starting_ = true;
                startReceiver();
                starting_ = false;
            }
            deliver();
        });
        return true;
    }

    void deliver() {
        if (delivering_ || windows_.empty()) return;
        TrapStore* s = store();
        if (!s) return;
        auto rows = s->rowsAfter(lastRow_, kDeliveryChunk);
        if (!rows || rows->empty()) return;
        delivering_ = true;
        lastDelivery_ = currentClock().nowMs();
        const std::vector<HWND> targets = windows_;
        for (const StoredTrap& t : *rows) {
            lastRow_ = t.row;
            for (HWND target : targets) {
                // A window that left meanwhile would never give its block back.
                if (std::find(windows_.begin(), windows_.end(), target) == windows_.end()) continue;
                HGLOBAL h = takeBlock();
                if (h == kNoBlock) continue;
                if (BlockLock lock(h); auto* p = lock.record<stBILDORN_TRAP>()) {
                    *p = stBILDORN_TRAP{};
                    p->source = t.source;
                    p->severity = static_cast<std::uint16_t>(t.severity);
                    p->helpContext = static_cast<std::int16_t>(t.helpContext);
                    p->trapId = static_cast<std::int16_t>(t.trapId);
                    p->time = static_cast<std::int32_t>(t.time);
                    p->typeText.assign(t.typeText);
                    p->description.assign(t.description);
                    p->row = t.row;
                }
                SendMessage(target, WM_TRAP_NOTIFY, 0, MAKELPARAM(raw(h), 0));
            }
        }
        delivering_ = false;
        // More wait: let the loop breathe, then go on.
        if (static_cast<int>(rows->size()) == kDeliveryChunk) PostMessage(window_, wake_, kGoOn, 0);
    }

    void gather() {
        if (gathering_) return;
        gathering_ = true;
        SetTimer(window_, kGatherTimer, kGatherMs, [this](HWND h, UINT id, UINT, std::uint32_t) {
            KillTimer(h, id);
            gathering_ = false;
            deliver();
        });
    }

    std::vector<HWND> windows_;
    std::vector<OwnedBlock> spare_;
    std::set<std::uint16_t> ours_;  // the trap blocks this client made and has not freed
    HWND window_ = kNoWindow;
    UINT wake_ = 0;
    std::int64_t lastRow_ = 0;
    bool delivering_ = false;
    bool gathering_ = false;
    std::uint64_t lastDelivery_ = 0;
    bool starting_ = false;
    std::unique_ptr<TrapStore> store_;
    std::unique_ptr<TrapKindTable> kinds_;
};

}  // namespace

namespace veltrx::traps {
HWND receiverWindow() {
    for (HWND h : FindWindows(kReceiverClass))
        if (GetWindowProcess(h) != 0) return h;
    return kNoWindow;
}
}  // namespace veltrx::traps

int iRegisterTrapWindow(HWND window, int, int, int, int, int, int, int, int, int) {
    if (!IsWindow(window)) return 0;
    return TrapClient::get().add(window) ? 1 : 0;
}

void vUnregisterTrapWindow(HWND window) {
    TrapClient::get().remove(window);
}

int bGetTrapSource(const stBILDORN_TRAP* trap, NETADDRESS* source) {
    if (!trap || !source) return 0;
    *source = trap->source;
    return bIsNetAddressValid(source);
}

std::uint16_t iGetTrapSeverity(const stBILDORN_TRAP* trap) {
    return trap ? trap->severity.get() : 0;
}

void vGetTrapDescription(HGLOBAL trap, int size, char* text) {
    copyText({}, text, size);
    BlockLock lock(trap);
    if (const auto* t = lock.view().record<stBILDORN_TRAP>(0))
        copyText(t->description.view(), text, size);
}

std::int32_t lGetTrapTime(const stBILDORN_TRAP* trap) {
    return trap ? trap->time.get() : 0;
}

int iGetTrapTypeText(const stBILDORN_TRAP* trap, char* text, int size) {
    if (!trap) return 0;
    std::string_view type = trap->typeText.view();
    copyText(type, text, size);
    return static_cast<int>(std::min<std::size_t>(type.size(), size > 0 ? size - 1 : 0));
}

std::int16_t iGetTrapNumberA(const stBILDORN_TRAP* trap) {
    return trap ? trap->helpContext.get() : 0;
}

std::int16_t iGetTrapNumberB(const stBILDORN_TRAP* trap) {
    return trap ? trap->trapId.get() : 0;
}

std::int64_t lGetTrapRow(const stBILDORN_TRAP* trap) {
    return trap ? trap->row.get() : 0;
}

void vFreeTrap(HGLOBAL trap) {
    if (!TrapClient::get().giveBack(trap)) OwnedBlock(trap).reset();
}

int iQueryTrapList(const TRAPQUERY* query, int count, TRAPHISTREC* buffer) {
    if (!query || query->kind != kQueryHistory || (count > 0 && !buffer)) return -1;
    TrapStore* s = TrapClient::get().store();
    if (!s) return -1;
    std::span<const NETADDRESS> addresses(query->addresses,
                                          query->addresses ? query->addressCount : 0);
    // A trap that this process's windows are yet to get live is not counted here as well.
    std::optional<std::int64_t> upTo = TrapClient::get().deliveredUpTo();
    if (count <= 0) {
        auto n = s->countOf(addresses, upTo);
        return n ? static_cast<int>(std::min<std::int64_t>(*n, INT32_MAX)) : -1;
    }
    auto rows = s->history(addresses, count, upTo);
    if (!rows) return -1;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        TRAPHISTREC& r = buffer[i];
        r = TRAPHISTREC{};
        r.time = static_cast<std::int32_t>((*rows)[i].time);
        r.trapId = static_cast<std::uint16_t>((*rows)[i].trapId);
        r.severity = static_cast<std::uint16_t>((*rows)[i].severity);
        r.description.assign((*rows)[i].description);
        r.row = (*rows)[i].row;
    }
    return static_cast<int>(rows->size());
}

std::int32_t lTrapRecordQuery(const TRAPQUERY* query) {
    if (!query || (query->kind != kDeleteByIds && query->kind != kDeleteByIdsTime)) return -1;
    TrapStore* s = TrapClient::get().store();
    if (!s) return -1;
    std::span<const NETADDRESS> addresses(query->addresses,
                                          query->addresses ? query->addressCount : 0);
    std::span<const std::uint16_t> ids(query->ids, query->ids ? query->idCount : 0);
    std::optional<std::int64_t> time;
    if (query->kind == kDeleteByIdsTime) time = query->time;
    std::span<const std::int64_t> rows(query->rows, query->rows ? query->rowCount : 0);
    auto n = s->remove(addresses, ids, time, rows);
    return n ? static_cast<std::int32_t>(*n) : -1;
}

void vGetSeverityLabel(int index, char* text) {
    copyText(TrapClient::get().kinds().severity(index).label, text, kSeverityLabelSize);
}

void vGetSeverityColor(int index, std::uint32_t* color) {
    if (color) *color = TrapClient::get().kinds().severity(index).color;
}

void vGetSeverityAttr(int index, std::uint16_t* rank) {
    if (rank) *rank = TrapClient::get().kinds().severity(index).rank;
}
