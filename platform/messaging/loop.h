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
// The same for a predicate that no message answers (another process's window appearing,
// a process ending): it is also tried every pollMs.
bool waitUntil(const std::function<bool()>& predicate, std::uint64_t deadlineMs,
               std::uint32_t pollMs);

// Two ways to live with a toolkit's loop (Qt's), both needed in a windowed program:
// - A process that has a QCoreApplication waits inside Qt's loop whenever GetMessage,
//   WaitMessage or waitUntil sleeps, so a nested or filtered loop keeps the toolkit's
//   windows and timers alive. Without one, waits are a plain epoll sleep.
// - When the toolkit's loop is the outer one, it watches loopDescriptor() (readable when
//   the loop has work; from the first call on, local posts and timers make it readable
//   too) and calls processPendingMessages(), which dispatches what is there without
//   waiting. It does nothing while one of our own loops waits (that loop takes the work),
//   and a WM_QUIT that it takes ends the QCoreApplication with its exit code.
int loopDescriptor();
void processPendingMessages();

// A descriptor of this process (a socket, a serial line) that the loop waits on as well:
// onReadable runs within the loop whenever it is readable, and must read what is there.
bool watchDescriptor(int fd, std::function<void()> onReadable);
void unwatchDescriptor(int fd);

// Runs handler within the loop whenever the process gets SIGTERM or SIGINT, in place of
// ending it. A later call replaces the handler. False when the signals stay as they were.
bool onTerminationSignal(std::function<void()> handler);

}  // namespace veltrx
