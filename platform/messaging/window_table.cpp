// Message windows: the shared record (class, title, parent, words) and this process's
// procedure and properties.
#include <signal.h>

#include <algorithm>
#include <cstring>

#include "platform/core/text.h"
#include "platform/messaging/messaging_state.h"
#include "platform/messaging/timer_table.h"
#include "platform/messaging/windows.h"

namespace veltrx {

using namespace messaging;

namespace {

// N comes from the array itself, so the cut follows the field's size: a five-byte field takes
// "window" as "wind" plus the terminator.
template <std::size_t N>
void copyText(char (&to)[N], std::string_view from) {
    std::size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Callers take the TableLock first and use the pointer only while holding it, because the entry
// lies in the table that other processes change too.
WindowEntry* liveEntry(State& s, HWND h) {
    WindowEntry* w = findHandle(s.file.windows(), raw(h));
    return w && w->alive ? w : nullptr;
}

// The bytes [offset, offset + size) of h's window words; null when outside them.
std::uint8_t* wordsAt(State& s, HWND h, int offset, int size) {
    WindowEntry* w = liveEntry(s, h);
    // The whole range must lie inside the class's bytes: with 8 bytes, a 4-byte access at offset 4
    // passes and one at offset 6 gives null.
    if (!w || offset < 0 || offset + size > w->wordBytes) return nullptr;
    return w->words + offset;
}

}  // namespace

namespace messaging {

// Returns the owner's pid, or 0 for a window that is gone. It takes the table lock itself, so the
// callers here hold none. The pid and start time are copied under the lock and the process is
// probed after its release.
int liveOwner(State& s, HWND h) {
    int owner = 0;
    std::uint64_t startTime = 0;
    {
        TableLock lock(s.file);
        WindowEntry* w = liveEntry(s, h);
        if (!w) return 0;
        owner = w->ownerPid;
        for (const ProcessEntry& p : s.file.processes())
            if (p.pid == owner) startTime = p.startTime;
    }
    // This process is plainly running, so its own windows need no probe.
    if (owner == s.pid) return owner;
    // A live connection stands for the start time: a process that ended has closed it.
    if (s.link.connected(owner) ? ::kill(owner, 0) == 0 : processAlive(owner, startTime))
        return owner;
    TableLock lock(s.file);
    // Finding one dead owner is the occasion to clear out what dead processes left in the table.
    reclaimDeadLocked(s);
    return 0;
}

}  // namespace messaging

bool RegisterClass(const WindowClass& windowClass) {
    State* s = state();
    if (!s || windowClass.name.empty() || windowClass.name.size() > kMaxClassName ||
        !windowClass.procedure || windowClass.windowWordBytes < 0 ||
        windowClass.windowWordBytes > kMaxWindowWordBytes)
        return false;
    // emplace leaves an existing class untouched, so registering a name twice returns false and
    // the first procedure stays.
    return s->classes.emplace(windowClass.name, windowClass).second;
}

bool UnregisterClass(std::string_view name) {
    State* s = state();
    if (!s) return false;
    auto it = s->classes.find(name);
    if (it == s->classes.end()) return false;
    // Windows of the class are not looked for or destroyed; only later CreateWindow calls fail.
    s->classes.erase(it);
    return true;
}

HWND CreateWindow(std::string_view className, std::string_view title, HWND parent) {
    State* s = state();
    if (!s) return kNoWindow;
    auto cls = s->classes.find(className);
    if (cls == s->classes.end()) return kNoWindow;
    std::uint16_t handle = 0;
    // The first pass takes a free handle. Only when there is none does the second pass reclaim the
    // entries of dead processes and try once more; each pass takes the lock anew.
    for (int attempt = 0; attempt < 2 && handle == 0; ++attempt) {
        TableLock lock(s->file);
        if (attempt == 1) reclaimDeadLocked(*s);
        handle = takeHandle(s->file.windows(), s->file.header().nextWindowHandle);
        if (handle == 0) continue;
        WindowEntry& w = s->file.windows()[handle % kWindowEntries];
        // Blanking the slot first keeps words and text of an earlier window out of the new one.
        w = WindowEntry{};
        w.handle = handle;
        w.parent = raw(parent);
        w.ownerPid = s->pid;
        // The counter is shared and raised under the lock, which gives FindWindows its
        // oldest-first order across processes.
        w.order = s->file.header().nextOrder++;
        w.alive = 1;
        w.wordBytes = static_cast<std::uint8_t>(cls->second.windowWordBytes);
        copyText(w.className, className);
        copyText(w.title, title);
    }
    if (handle == 0) return kNoWindow;
    HWND h{handle};
    // The local record must exist before WM_CREATE goes out: the handler may already set
    // properties, and DestroyWindow refuses a handle that is not in this map.
    s->windows[handle] = LocalWindow{cls->second.procedure, {}};
    // A refused creation goes through the full DestroyWindow, so the procedure also gets
    // WM_DESTROY after returning -1.
    if (SendMessage(h, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return kNoWindow;
    }
    return h;
}

bool DestroyWindow(HWND h) {
    State* s = state();
    if (!s || !s->windows.contains(raw(h))) return false;
    // Children are collected under the lock and destroyed after it is released, since each
    // DestroyWindow runs window procedures and takes the lock itself. Children owned by other
    // processes are left alone.
    std::vector<HWND> children;
    {
        TableLock lock(s->file);
        for (const WindowEntry& w : s->file.windows())
            if (w.alive && w.parent == raw(h) && w.ownerPid == s->pid)
                children.push_back(HWND(w.handle));
    }
    for (HWND child : children) DestroyWindow(child);
    // Sent after the children are gone but before anything of this window is removed, so the
    // handler can still read its title, words and properties.
    SendMessage(h, WM_DESTROY, 0, 0);
    s->windows.erase(raw(h));
    s->timers.forgetWindow(h);
    s->queue.forgetWindow(h);
    TableLock lock(s->file);
    // The shared entry is cleared last; from here on liveEntry finds no such window in any
    // process.
    if (WindowEntry* w = findHandle(s->file.windows(), raw(h))) *w = WindowEntry{};
    return true;
}

// A procedure that handles WM_CLOSE without passing it on keeps its window. The two queries are
// answered with 1, consent; the 0 for everything else lets WM_CREATE succeed.
LRESULT DefWindowProc(HWND h, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(h);
    if (message == WM_QUERYENDSESSION || message == WM_QUERYOPEN) return 1;
    return 0;
}

// Covers windows of other processes too and, through liveOwner, may reclaim dead entries, unlike
// IsOwnWindow, which looks only at the local map.
bool IsWindow(HWND h) {
    State* s = state();
    return s && liveOwner(*s, h) != 0;
}

bool IsOwnWindow(HWND h) {
    State* s = state();
    return s && s->windows.contains(raw(h));
}

HWND GetParent(HWND h) {
    State* s = state();
    if (!s) return kNoWindow;
    TableLock lock(s->file);
    WindowEntry* w = liveEntry(*s, h);
    // The parent is returned as stored, without a test that it still exists.
    return w ? HWND(w->parent) : kNoWindow;
}

bool SetWindowText(HWND h, std::string_view title) {
    State* s = state();
    if (!s) return false;
    TableLock lock(s->file);
    WindowEntry* w = liveEntry(*s, h);
    if (!w) return false;
    copyText(w->title, title);
    return true;
}

std::string GetWindowText(HWND h) {
    State* s = state();
    if (!s) return {};
    TableLock lock(s->file);
    WindowEntry* w = liveEntry(*s, h);
    // The text is copied into a string while the lock is held, so no view into the table leaves
    // the function.
    return w ? std::string(textOf(w->title)) : std::string();
}

std::string GetClassName(HWND h) {
    State* s = state();
    if (!s) return {};
    TableLock lock(s->file);
    WindowEntry* w = liveEntry(*s, h);
    return w ? std::string(textOf(w->className)) : std::string();
}

std::vector<HWND> FindWindows(std::string_view className) {
    State* s = state();
    if (!s) return {};
    std::vector<std::pair<std::uint64_t, HWND>> found;
    {
        TableLock lock(s->file);
        for (const WindowEntry& w : s->file.windows())
            if (w.alive && (className.empty() || textOf(w.className) == className))
                found.emplace_back(w.order, HWND(w.handle));
    }
    std::sort(found.begin(), found.end());
    std::vector<HWND> windows;
    // liveOwner takes the lock itself, hence this second loop outside the locked block. It drops
    // windows whose process has ended without destroying them.
    for (auto& [order, h] : found)
        if (liveOwner(*s, h) != 0) windows.push_back(h);
    return windows;
}

HWND FindWindow(std::string_view className, std::string_view title) {
    // With several matches the oldest window wins, as FindWindows sorts by creation.
    for (HWND h : FindWindows(className))
        if (title.empty() || GetWindowText(h) == title) return h;
    return kNoWindow;
}

int GetWindowProcess(HWND h) {
    State* s = state();
    return s ? liveOwner(*s, h) : 0;
}

std::uint16_t GetWindowWord(HWND h, int offset) {
    State* s = state();
    if (!s) return 0;
    TableLock lock(s->file);
    std::uint16_t value = 0;
    // memcpy because the offset need not be aligned for the type.
    if (std::uint8_t* p = wordsAt(*s, h, offset, 2)) std::memcpy(&value, p, 2);
    return value;
}

std::uint16_t SetWindowWord(HWND h, int offset, std::uint16_t value) {
    State* s = state();
    if (!s) return 0;
    TableLock lock(s->file);
    std::uint16_t old = 0;
    // Old value and new value change places under one lock, so no other process can write in
    // between.
    if (std::uint8_t* p = wordsAt(*s, h, offset, 2)) {
        std::memcpy(&old, p, 2);
        std::memcpy(p, &value, 2);
    }
    return old;
}

std::int32_t GetWindowLong(HWND h, int offset) {
    State* s = state();
    if (!s) return 0;
    TableLock lock(s->file);
    std::int32_t value = 0;
    if (std::uint8_t* p = wordsAt(*s, h, offset, 4)) std::memcpy(&value, p, 4);
    return value;
}

std::int32_t SetWindowLong(HWND h, int offset, std::int32_t value) {
    State* s = state();
    if (!s) return 0;
    TableLock lock(s->file);
    std::int32_t old = 0;
    if (std::uint8_t* p = wordsAt(*s, h, offset, 4)) {
        std::memcpy(&old, p, 4);
        std::memcpy(p, &value, 4);
    }
    return old;
}

bool SetProp(HWND h, std::string_view name, std::uintptr_t value) {
    State* s = state();
    if (!s) return false;
    auto it = s->windows.find(raw(h));
    if (it == s->windows.end() || name.empty()) return false;
    // Setting an existing name replaces its value.
    it->second.properties[std::string(name)] = value;
    return true;
}

std::uintptr_t GetProp(HWND h, std::string_view name) {
    State* s = state();
    if (!s) return 0;
    auto it = s->windows.find(raw(h));
    if (it == s->windows.end()) return 0;
    auto p = it->second.properties.find(name);
    // A missing property and one stored as 0 look the same to the caller.
    return p == it->second.properties.end() ? 0 : p->second;
}

std::uintptr_t RemoveProp(HWND h, std::string_view name) {
    State* s = state();
    if (!s) return 0;
    auto it = s->windows.find(raw(h));
    if (it == s->windows.end()) return 0;
    auto p = it->second.properties.find(name);
    if (p == it->second.properties.end()) return 0;
    // The value is saved before erase, which invalidates the iterator.
    std::uintptr_t value = p->second;
    it->second.properties.erase(p);
    return value;
}

}  // namespace veltrx
