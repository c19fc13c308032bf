#include "tools/veltrx/shutdown_command.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/text.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"

namespace veltrx::cli {
namespace {

// Long enough for a program that asks its user before it closes.
constexpr std::uint64_t kWaitMs = 60'000;
constexpr UINT kPollMs = 100;

// The windows of programs that still run (asking for the owner reclaims a dead one's).
std::vector<HWND> runningWindows() {
    std::vector<HWND> out;
    for (HWND h : FindWindows(""))
        if (GetWindowProcess(h) != 0) out.push_back(h);
    return out;
}

}  // namespace

int runShutdownCommand(const std::vector<std::string>& args) {
    bool noWait = args.size() == 1 && args[0] == "--no-wait";
    if (!args.empty() && !noWait) {
        std::fprintf(stderr, "veltrx shutdown: takes no arguments but --no-wait\n");
        return 2;
    }
    if (auto error = openMessaging()) {
        std::fprintf(stderr, "veltrx: %s\n", error->c_str());
        return 1;
    }
    UINT shutdown = RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN");
    if (shutdown == 0 || !PostMessage(HWND_BROADCAST, shutdown, 0, 0)) {
        std::fprintf(stderr, "veltrx: the shutdown could not be broadcast\n");
        return 1;
    }
    if (noWait) return 0;
    std::uint64_t deadline = currentClock().nowMs() + kWaitMs;
    // A program that ends tells nobody: look again every little while.
    bool allGone = waitUntil([] { return runningWindows().empty(); }, deadline, kPollMs);
    if (!allGone) {
        for (HWND h : runningWindows())
            std::fprintf(stderr, "veltrx: still running: %s \"%s\" (process %d)\n",
                         GetClassName(h).c_str(), printable(GetWindowText(h)).c_str(),
                         GetWindowProcess(h));
        return 1;
    }
    return 0;
}

}  // namespace veltrx::cli
