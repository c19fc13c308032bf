// The posted messages of this process, in order, and its pending quit.
#pragma once

#include <deque>
#include <optional>

#include "platform/messaging/loop.h"

namespace veltrx::messaging {

// Whether msg passes a loop's filter: a window (none: any) and a range of numbers (both 0:
// any).
bool passes(const MSG& msg, HWND hwnd, UINT first, UINT last);

class MessageQueue {
  public:
    void push(const MSG& msg) { queue_.push_back(msg); }
    // The oldest message that passes the filter; removed when remove is set.
    std::optional<MSG> take(HWND hwnd, UINT first, UINT last, bool remove);
    bool empty() const { return queue_.empty(); }
    std::size_t size() const { return queue_.size(); }
    void clear();
    void forgetWindow(HWND hwnd);

    void postQuit(int exitCode);
    // The pending quit (kept for the outer loops when keep is set).
    std::optional<int> takeQuit(bool keep);

  private:
    std::deque<MSG> queue_;
    std::optional<int> quit_;
};

}  // namespace veltrx::messaging
