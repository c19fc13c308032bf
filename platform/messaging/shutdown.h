// The suite's two shutdown broadcasts, and the window of a small program that ends on them.
#pragma once

#include <array>

#include "platform/messaging/windows.h"

namespace veltrx {

// The names under which the home registers them.
inline constexpr std::array<const char*, 2> kShutdownMessageNames{"WM_QVRX_SYSTEM_SHUTDOWN",
                                                                  "WM_PLATFORM_SHUTDOWN"};

// Either shutdown, as this home numbers them.
class ShutdownMessages {
  public:
    ShutdownMessages();
    bool matches(UINT message) const;

  private:
    std::array<UINT, kShutdownMessageNames.size()> numbers_{};
};

// The procedure of a small program's own window: WM_CLOSE and either shutdown set closed
// (and are answered 0); every other message goes to rest.
WNDPROC closingProcedure(bool& closed, WNDPROC rest = DefWindowProc);

}  // namespace veltrx
