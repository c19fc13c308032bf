// What this process holds of the home's messaging while it is open.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/messaging/loop.h"
#include "platform/messaging/message_queue.h"
#include "platform/messaging/peer_link.h"
#include "platform/messaging/shared_file.h"
#include "platform/messaging/timer_table.h"
#include "platform/messaging/windows.h"

namespace veltrx::messaging {

struct LocalWindow {
    WNDPROC procedure;
    std::map<std::string, std::uintptr_t, std::less<>> properties;
};

struct State {
    SharedFile file;
    PeerLink link;
    MessageQueue queue;
    TimerTable timers;
    int pid = 0;
    std::uint64_t startTime = 0;
    std::map<std::string, WindowClass, std::less<>> classes;
    std::map<std::uint16_t, LocalWindow> windows;
    std::uint32_t nextSequence = 1;
    // Set once a toolkit's loop watches the descriptor: local posts and timers then wake it.
    bool externalDriver = false;
    // Set while a loop waits inside the toolkit's loop: local posts must then wake it.
    bool waitingInToolkit = false;
    // Set by a wait of the loop's own, which read everything that had come in.
    bool incomingRead = false;
};

// Null while messaging is closed.
State* state();

// Under the table lock: reclaims what ended processes left (and their sockets).
void reclaimDeadLocked(State& s);
// Dispatches the messages that other processes sent and answers them.
void serveSentMessages(State& s);
// Queues a message posted within this process.
void postLocal(State& s, const MSG& msg);
// Re-arms the toolkit's timer descriptor after the timers changed.
void timersChanged(State& s);
// The owner of a live window, 0 for none; reclaims the window's process when it has ended.
int liveOwner(State& s, HWND h);

// The loop of the toolkit (Qt), when this process runs one: waits there, so that its
// windows stay alive, until fd is readable or timeoutMs (-1: no limit) passes.
bool toolkitLoopRuns();
void toolkitWait(int fd, int timeoutMs);
void toolkitQuit(int exitCode);

}  // namespace veltrx::messaging

namespace veltrx {
void forgetTrackedBlocks();
}
