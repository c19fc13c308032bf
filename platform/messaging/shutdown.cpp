/*
 * Looks up the numbers of the shutdown names on construction and builds window procedures that
 * turn a close or shutdown message into a flag.
 */
#include "platform/messaging/shutdown.h"

#include <algorithm>
#include <utility>

namespace veltrx {

ShutdownMessages::ShutdownMessages() {
    std::ranges::transform(kShutdownMessageNames, numbers_.begin(),
                           [](const char* name) { return RegisterWindowMessage(name); });
}

bool ShutdownMessages::matches(UINT message) const {
    // Without the test for 0, a 0 in numbers_ would make message 0 a shutdown.
    return message != 0 && std::ranges::find(numbers_, message) != numbers_.end();
}

WNDPROC closingProcedure(bool& closed, WNDPROC rest) {
    // closed is held by reference, so it must outlive the returned procedure and its copies.
    return [&closed, rest = std::move(rest), shutdowns = ShutdownMessages()](
               HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CLOSE || shutdowns.matches(m)) {
            closed = true;
            return 0;
        }
        return rest(h, m, w, l);
    };
}

}  // namespace veltrx
