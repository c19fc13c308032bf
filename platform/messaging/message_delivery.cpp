// Posting and sending: straight to the queue or the procedure within this process, over the
// peer link to another one.
#include "platform/messaging/clock.h"
#include "platform/messaging/messaging_state.h"
#include "platform/messaging/windows.h"

namespace veltrx {

using namespace messaging;

namespace {

// The live top-level windows of the home, oldest first.
std::vector<HWND> topLevelWindows() {
    std::vector<HWND> top;
    for (HWND h : FindWindows({}))
        if (GetParent(h) == kNoWindow) top.push_back(h);
    return top;
}

Frame frameFor(State& s, FrameKind kind, HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    return Frame{kind, 0,     raw(h),        static_cast<std::uint16_t>(message), wParam, lParam,
                 0,    s.pid, GetTickCount()};
}

// After a failed write: the peer may have ended, and then what it held is reclaimed.
void noticeFailure(State& s) {
    TableLock lock(s.file);
    reclaimDeadLocked(s);
}

}  // namespace

bool PostMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    State* s = state();
    if (!s) return false;
    if (h == HWND_BROADCAST) {
        bool all = true;
        // A window that is gone by its turn (its program ended on an earlier window's
        // post, as on a shutdown) missed nothing.
        for (HWND each : topLevelWindows())
            all = (PostMessage(each, message, wParam, lParam) || !IsWindow(each)) && all;
        return all;
    }
    // A window of this process needs no look into the shared table.
    if (s->windows.count(raw(h))) {
        postLocal(*s, MSG{h, message, wParam, lParam, GetTickCount()});
        return true;
    }
    int owner = liveOwner(*s, h);
    if (owner == 0) return false;
    if (owner == s->pid) {
        postLocal(*s, MSG{h, message, wParam, lParam, GetTickCount()});
        return true;
    }
    if (s->link.deliver(owner, frameFor(*s, FrameKind::post, h, message, wParam, lParam)))
        return true;
    noticeFailure(*s);
    return false;
}

LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    State* s = state();
    if (!s) return 0;
    if (h == HWND_BROADCAST) {
        for (HWND each : topLevelWindows()) SendMessage(each, message, wParam, lParam);
        return 0;
    }
    if (auto own = s->windows.find(raw(h)); own != s->windows.end()) {
        WNDPROC procedure = own->second.procedure;  // the window may end inside its procedure
        return procedure(h, message, wParam, lParam);
    }
    int owner = liveOwner(*s, h);
    if (owner == 0 || owner == s->pid) return 0;
    Frame request = frameFor(*s, FrameKind::send, h, message, wParam, lParam);
    request.sequence = s->nextSequence++;
    if (!s->link.deliver(owner, request)) {
        noticeFailure(*s);
        return 0;
    }
    // While the answer is out, serve what others send us (they may be waiting on us),
    // and leave posted messages queued.
    for (;;) {
        if (std::optional<std::int32_t> result = s->link.takeReply(request.sequence))
            return *result;
        serveSentMessages(*s);
        if (!s->link.wait(-1, owner)) {
            if (std::optional<std::int32_t> result = s->link.takeReply(request.sequence))
                return *result;
            noticeFailure(*s);
            return 0;
        }
    }
}

}  // namespace veltrx
