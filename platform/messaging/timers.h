// Timers post WM_TIMER to their window (or call their procedure) from the one clock.
#pragma once

#include <functional>

#include "platform/messaging/handles.h"

namespace veltrx {

using TIMERPROC = std::function<void(HWND, UINT message, UINT id, std::uint32_t tick)>;

// Starts or restarts timer id of window h; the id, or 0 when h is not this process's.
// With a procedure it is called in place of posting WM_TIMER. With h none, a fresh id.
UINT SetTimer(HWND h, UINT id, UINT elapseMs, TIMERPROC procedure = {});
bool KillTimer(HWND h, UINT id);

}  // namespace veltrx

// The timer service with the same signature, for the builds that use it.
veltrx::UINT PASKOVENSETTIMER(veltrx::HWND h, veltrx::UINT id, veltrx::UINT elapseMs,
                              veltrx::TIMERPROC procedure = {});
bool PASKOVENKILLTIMER(veltrx::HWND h, veltrx::UINT id);
