// Message windows: a handle, a class, a title, a parent, window words and properties,
// and a procedure in the owning process. Posting and sending reach a window in any
// process of the home; broadcasting reaches every top-level window of the home.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messaging/handles.h"

namespace veltrx {

// Messages of the old desktop that the suite uses.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT kFirstRegisteredMessage = 0xC000;

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct WindowClass {
    std::string name;
    WNDPROC procedure;
    int windowWordBytes = 0;  // at most kMaxWindowWordBytes
};
constexpr int kMaxWindowWordBytes = 64;
constexpr std::size_t kMaxClassName = 63;
constexpr std::size_t kMaxWindowTitle = 127;

// Classes are per process, as they were per program.
bool RegisterClass(const WindowClass& windowClass);
bool UnregisterClass(std::string_view name);

// Creates a window of a registered class, sends it WM_CREATE; kNoWindow on failure (no
// class, out of handles, or WM_CREATE returned -1).
HWND CreateWindow(std::string_view className, std::string_view title, HWND parent = kNoWindow);
// Sends WM_DESTROY, destroys owned child windows first, frees the handle. Only the owning
// process destroys a window; false otherwise or for a stale handle.
bool DestroyWindow(HWND h);
LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

bool IsWindow(HWND h);
// True when h is a live window owned by this process.
bool IsOwnWindow(HWND h);
HWND GetParent(HWND h);
bool SetWindowText(HWND h, std::string_view title);
std::string GetWindowText(HWND h);
std::string GetClassName(HWND h);
// The first window of the home with that class and title; an empty argument matches any.
HWND FindWindow(std::string_view className, std::string_view title);
// Every live window of the home with that class, oldest first.
std::vector<HWND> FindWindows(std::string_view className);
// The process id that owns h, 0 for none.
int GetWindowProcess(HWND h);

// Window words are shared with the other processes of the home. Offsets outside the
// class's bytes fail (0, and nothing is written).
std::uint16_t GetWindowWord(HWND h, int offset);
std::uint16_t SetWindowWord(HWND h, int offset, std::uint16_t value);
std::int32_t GetWindowLong(HWND h, int offset);
std::int32_t SetWindowLong(HWND h, int offset, std::int32_t value);

// Properties hold per-window data of the owning process; removed with the window.
bool SetProp(HWND h, std::string_view name, std::uintptr_t value);
std::uintptr_t GetProp(HWND h, std::string_view name);
std::uintptr_t RemoveProp(HWND h, std::string_view name);

// The same name gives the same number in every process of the home, from 0xC000 on;
// 0 when the table is full.
UINT RegisterWindowMessage(std::string_view name);

// Queues the message for the window's owner; false for a stale window or a full queue.
// HWND_BROADCAST posts to every top-level window of the home.
bool PostMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window's procedure and returns its result; in another process it waits for the
// answer, and while it waits it serves messages sent to this process (posted ones stay
// queued). 0 when the window is stale or its process ends before answering.
// HWND_BROADCAST sends to every top-level window of the home, one after another, and
// returns 0.
LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace veltrx
