// The message loop of one process: posted messages, timers and the messages sent from
// other processes. Loops nest; a filtered loop takes only the messages it asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/messaging/handles.h"

namespace veltrx {

struct MSG {
    HWND hwnd = kNoWindow;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;  // tick count when queued
};

// Opens this process's messaging for the home; call once before anything else. Returns
// an error text when the home's messaging cannot be joined.
std::optional<std::string> openMessaging();
void closeMessaging();

// Waits (sleeping) for a message for hwnd (kNoWindow: any) whose number lies in
// [first, last] (both 0: any). False when it took WM_QUIT, true otherwise.
bool GetMessage(MSG& msg, HWND hwnd = kNoWindow, UINT first = 0, UINT last = 0);
constexpr unsigned PM_NOREMOVE = 0x0000;
constexpr unsigned PM_REMOVE = 0x0001;
bool PeekMessage(MSG& msg, HWND hwnd = kNoWindow, UINT first = 0, UINT last = 0,
                 unsigned remove = PM_REMOVE);
LRESULT DispatchMessage(const MSG& msg);
// Queues WM_QUIT with the exit code; the innermost GetMessage returns false on it.
void PostQuitMessage(int exitCode);
// Sleeps until a message is queued or a timer is due.
void WaitMessage();
// The classic loop: GetMessage and DispatchMessage until WM_QUIT; its exit code.
int runMessageLoop();
// Dispatches until predicate is true, the deadline (on the current clock) passes, or
// WM_QUIT arrives (which is then queued again for the outer loop). True when the
// predicate became true.
bool waitUntil(const std::function<bool()>& predicate, std::uint64_t deadlineMs);

// A file descriptor that becomes readable when the loop has work, and one pass that does
// it without waiting: the way a toolkit's own loop drives this one.
int loopDescriptor();
void processPendingMessages();

}  // namespace veltrx
