// The loop: opening the home's messaging, taking messages in their order (sent ones
// first, then posted, then quit, then due timers), waiting, and dispatching.
#include "platform/messaging/loop.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/core/home.h"
#include "platform/core/text.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/messaging_state.h"
#include "platform/messaging/timers.h"

namespace veltrx {

using namespace messaging;

namespace {

constexpr std::size_t kMaxQueued = 1u << 20;
// One pass of a toolkit-driven loop dispatches at most this many, so that it stays lively.
constexpr int kMessagesPerPass = 256;

std::unique_ptr<State> current;

void queuePost(State& s, const MSG& msg) {
    if (s.queue.size() >= kMaxQueued) return;
    bool wasEmpty = s.queue.empty();
    s.queue.push(msg);
    if (wasEmpty && (s.externalDriver || s.waitingInToolkit)) s.link.wake();
}

// Reads what came in without waiting, and serves the sent requests among it. Right after
// a wait everything that had come in was read by that wait, so the loop does not ask again.
void takeIncoming(State& s) {
    if (!std::exchange(s.incomingRead, false)) s.link.wait(0);
    serveSentMessages(s);
}

// The next message for the filter, without waiting. A caller that waits when nothing is
// there (willWait) leaves the reading to that wait while nothing is queued: one wait a
// message instead of a look and then a wait.
std::optional<MSG> nextMessage(State& s, HWND hwnd, UINT first, UINT last, bool remove,
                               bool willWait = false) {
    // A toolkit's wait only reports that something came: the look must read it then.
    if (willWait && !toolkitLoopRuns() && !s.incomingRead && s.queue.empty() &&
        !s.queue.takeQuit(true)) {
        std::optional<std::uint64_t> due = s.timers.nextDue();
        if (!due || *due > currentClock().nowMs()) return std::nullopt;
    }
    takeIncoming(s);
    if (std::optional<MSG> msg = s.queue.take(hwnd, first, last, remove)) return msg;
    if (std::optional<int> quit = s.queue.takeQuit(!remove))
        return MSG{kNoWindow, WM_QUIT, static_cast<WPARAM>(*quit), 0, GetTickCount()};
    return s.timers.takeDue(currentClock().nowMs(), hwnd, first, last, remove);
}

// Sleeps until something comes in, a timer is due, or the deadline passes.
void waitForWork(State& s, std::optional<std::uint64_t> deadline) {
    Clock& clock = currentClock();
    std::uint64_t now = clock.nowMs();
    std::optional<std::uint64_t> next = s.timers.nextDue();
    if (deadline && (!next || *deadline < *next)) next = deadline;
    int timeout = -1;
    if (clock.manual()) {
        auto& manual = static_cast<ManualClock&>(clock);
        if (next && *next <= now) return;
        if (next && manual.advancesWhenIdle()) {
            manual.advanceTo(*next);
            return;
        }
    } else if (next) {
        timeout =
            *next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(*next - now, 1u << 30));
    }
    if (toolkitLoopRuns()) {
        bool outer = std::exchange(s.waitingInToolkit, true);
        toolkitWait(s.link.descriptor(), timeout);
        s.waitingInToolkit = outer;
    } else {
        s.link.wait(timeout);
        s.incomingRead = true;
    }
}

}  // namespace

namespace messaging {

State* state() {
    return current.get();
}

void reclaimDeadLocked(State& s) {
    int ended[kProcessEntries];
    std::size_t n = s.file.reclaimDead(ended);
    for (std::size_t i = 0; i < n; ++i)
        ::unlink((homePath() / "messaging.d" / strprintf("%d.sock", ended[i])).c_str());
}

void serveSentMessages(State& s) {
    while (!s.link.sends.empty()) {
        IncomingSend request = s.link.sends.front();
        s.link.sends.pop_front();
        const Frame& f = request.frame;
        LRESULT result = 0;
        if (s.windows.contains(f.hwnd))
            result = SendMessage(HWND(f.hwnd), f.message, f.wParam, f.lParam);
        s.link.reply(request.connection, f.sequence, result);
    }
}

void timersChanged(State& s) {
    if (!s.externalDriver || currentClock().manual()) return;
    std::optional<std::uint64_t> next = s.timers.nextDue();
    std::uint64_t now = currentClock().nowMs();
    s.link.armTimer(next ? static_cast<std::int64_t>(*next > now ? *next - now : 0) : -1);
}

void postLocal(State& s, const MSG& msg) {
    queuePost(s, msg);
}

}  // namespace messaging

std::optional<std::string> openMessaging() {
    if (current) return std::nullopt;
    if (std::optional<std::string> error = prepareHome()) return error;
    auto s = std::make_unique<State>();
    std::string path = (homePath() / "messaging.map").string();
    if (std::optional<std::string> error = SharedFile::open(path, s->file)) return error;
    s->pid = static_cast<int>(::getpid());
    s->startTime = processStartTime(s->pid);
    {
        TableLock lock(s->file);
        reclaimDeadLocked(*s);
        if (!s->file.registerProcess(s->pid, s->startTime))
            return strprintf("too many processes share the home %s", homePath().c_str());
    }
    State* raw = s.get();
    s->link.onPost = [raw](const Frame& f) {
        queuePost(*raw, MSG{HWND(f.hwnd), f.message, f.wParam, f.lParam, f.time});
    };
    s->link.onPeerGone = [raw](int) {
        TableLock lock(raw->file);
        reclaimDeadLocked(*raw);
    };
    if (std::optional<std::string> error = s->link.open(homePath() / "messaging.d", s->pid)) {
        TableLock lock(s->file);
        s->file.unregisterProcess(s->pid);
        return error;
    }
    current = std::move(s);
    return std::nullopt;
}

void closeMessaging() {
    if (!current) return;
    std::vector<std::uint16_t> own;
    for (auto& [handle, window] : current->windows) own.push_back(handle);
    for (std::uint16_t h : own) DestroyWindow(HWND(h));
    {
        TableLock lock(current->file);
        current->file.releaseOwner(current->pid);
        current->file.unregisterProcess(current->pid);
    }
    current->link.close();
    forgetTrackedBlocks();
    current.reset();
}

bool GetMessage(MSG& msg, HWND hwnd, UINT first, UINT last) {
    State* s = state();
    if (!s) return false;
    for (;;) {
        if (std::optional<MSG> m = nextMessage(*s, hwnd, first, last, true, true)) {
            msg = *m;
            return msg.message != WM_QUIT;
        }
        waitForWork(*s, std::nullopt);
    }
}

bool PeekMessage(MSG& msg, HWND hwnd, UINT first, UINT last, unsigned remove) {
    State* s = state();
    if (!s) return false;
    std::optional<MSG> m = nextMessage(*s, hwnd, first, last, remove & PM_REMOVE);
    if (m) msg = *m;
    return m.has_value();
}

LRESULT DispatchMessage(const MSG& msg) {
    State* s = state();
    if (!s) return 0;
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        auto service = static_cast<TimerService>(msg.lParam);
        if (TIMERPROC procedure = s->timers.procedure(msg.hwnd, msg.wParam, service)) {
            procedure(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
            return 0;
        }
    }
    auto it = s->windows.find(raw(msg.hwnd));
    if (it == s->windows.end()) return 0;
    WNDPROC procedure = it->second.procedure;  // the window may end inside its procedure
    return procedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void PostQuitMessage(int exitCode) {
    if (State* s = state()) {
        s->queue.postQuit(exitCode);
        if (s->externalDriver || s->waitingInToolkit) s->link.wake();
    }
}

void WaitMessage() {
    State* s = state();
    if (!s) return;
    MSG msg;
    if (!PeekMessage(msg, kNoWindow, 0, 0, PM_NOREMOVE)) waitForWork(*s, std::nullopt);
}

int runMessageLoop() {
    MSG msg;
    while (GetMessage(msg)) DispatchMessage(msg);
    return msg.wParam;
}

bool waitUntil(const std::function<bool()>& predicate, std::uint64_t deadlineMs) {
    State* s = state();
    if (!s) return predicate();
    for (;;) {
        if (predicate()) return true;
        // What is due at the deadline still runs before the wait ends.
        if (std::optional<MSG> m = nextMessage(*s, kNoWindow, 0, 0, true, true)) {
            if (m->message == WM_QUIT) {
                s->queue.postQuit(m->wParam);  // for the outer loop
                return predicate();
            }
            DispatchMessage(*m);
            continue;
        }
        if (currentClock().nowMs() >= deadlineMs) return false;
        waitForWork(*s, deadlineMs);
    }
}

bool waitUntil(const std::function<bool()>& predicate, std::uint64_t deadlineMs,
               std::uint32_t pollMs) {
    UINT poll = SetTimer(kNoWindow, 0, pollMs, [](HWND, UINT, UINT, std::uint32_t) {});
    bool done = waitUntil(predicate, deadlineMs);
    KillTimer(kNoWindow, poll);
    return done;
}

int loopDescriptor() {
    State* s = state();
    if (!s) return -1;
    s->externalDriver = true;
    timersChanged(*s);
    return s->link.descriptor();
}

void processPendingMessages() {
    State* s = state();
    // Inside a loop's own wait the loop takes what came; dispatching here would break its
    // filter.
    if (!s || s->waitingInToolkit) return;
    for (int i = 0; i < kMessagesPerPass; ++i) {
        std::optional<MSG> m = nextMessage(*s, kNoWindow, 0, 0, true);
        if (!m) break;
        if (m->message == WM_QUIT) {
            toolkitQuit(m->wParam);
            break;
        }
        DispatchMessage(*m);
        if (i + 1 == kMessagesPerPass) s->link.wake();  // more may wait: come again
    }
    timersChanged(*s);
}

}  // namespace veltrx

namespace veltrx {

bool watchDescriptor(int fd, std::function<void()> onReadable) {
    messaging::State* s = messaging::state();
    return s && s->link.watchDescriptor(fd, std::move(onReadable));
}

void unwatchDescriptor(int fd) {
    if (messaging::State* s = messaging::state()) s->link.unwatchDescriptor(fd);
}

}  // namespace veltrx
