/*
 * Takes posted messages oldest first through a loop's filter, and holds the pending quit apart
 * from them, so that no filter can hide it and clear must reset both.
 */
#include "platform/messaging/message_queue.h"

#include <algorithm>

namespace veltrx::messaging {

bool passes(const MSG& msg, HWND hwnd, UINT first, UINT last) {
    if (hwnd != kNoWindow && msg.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return msg.message >= first && msg.message <= last;
}

std::optional<MSG> MessageQueue::take(HWND hwnd, UINT first, UINT last, bool remove) {
    auto it = std::find_if(queue_.begin(), queue_.end(),
                           [&](const MSG& m) { return passes(m, hwnd, first, last); });
    if (it == queue_.end()) return std::nullopt;
    // Copied first, since erasing invalidates the iterator.
    MSG msg = *it;
    if (remove) queue_.erase(it);
    return msg;
}

void MessageQueue::clear() {
    queue_.clear();
    quit_.reset();
}

void MessageQueue::forgetWindow(HWND hwnd) {
    std::erase_if(queue_, [&](const MSG& m) { return m.hwnd == hwnd; });
}

void MessageQueue::postQuit(int exitCode) {
    // A second quit before the first is taken replaces its exit code.
    quit_ = exitCode;
}

std::optional<int> MessageQueue::takeQuit(bool keep) {
    std::optional<int> quit = quit_;
    if (!keep) quit_.reset();
    return quit;
}

}  // namespace veltrx::messaging
