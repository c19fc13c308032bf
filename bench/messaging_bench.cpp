// The messaging figures: a sent message's round trip between two processes against a bare
// Unix-socket ping-pong in the same run, and the wake-ups of an idle loop.
// Prints "name measured limit ok|MISS" a line; exits 1 on a miss.
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/messaging/loop.h"
#include "platform/messaging/timers.h"
#include "platform/messaging/windows.h"

using namespace veltrx;

namespace {

// Times a child process's answer over two channels, so that the machine's speed largely cancels
// out in their ratio. Both channels go through medianRoundUs, which calls a lambda once per round.
// main runs them in turn, then the idle loop, under a temporary home named in the environment
// before the first fork, so the children inherit it. Failed setups come back as 0 or -1, which
// main reports as misses.
constexpr int kRounds = 20000;
constexpr int kBatches = 7;
constexpr double kRatioLimit = 3.0;
constexpr UINT kEcho = WM_USER + 1;

double nowUs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1000.0;
}

// The median over batches of the mean time of one round.
double medianRoundUs(const std::function<void()>& round) {
    for (int i = 0; i < kRounds / 10; ++i) round();  // warm up
    std::vector<double> batches;
    for (int b = 0; b < kBatches; ++b) {
        double start = nowUs();
        for (int i = 0; i < kRounds / kBatches; ++i) round();
        // A batch is 20000 / 7 = 2857 rounds. The divisor truncates in the same way as the loop
        // bound, so the mean is over the rounds really run.
        batches.push_back((nowUs() - start) / (kRounds / kBatches));
    }
    std::sort(batches.begin(), batches.end());
    // Index 7 / 2 = 3 is the middle of the sorted seven, so a single disturbed batch can't drag
    // the figure away.
    return batches[batches.size() / 2];
}

double bareSocketRoundUs() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    char frame[24] = {};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // Echoes whole frames until the parent closes its end and read gives 0. The child must
        // have closed its own copy of fds[0] by then, or the stream would not end and the parent's
        // waitpid would hang.
        while (::read(fds[1], frame, sizeof frame) == sizeof frame)
            if (::write(fds[1], frame, sizeof frame) != sizeof frame) break;
        ::_exit(0);
    }
    ::close(fds[1]);
    double us = medianRoundUs([&] {
        if (::write(fds[0], frame, sizeof frame) != sizeof frame) return;
        if (::read(fds[0], frame, sizeof frame) != sizeof frame) return;
    });
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return us;
}

double sentMessageRoundUs() {
    int ready[2];
    if (::pipe(ready) != 0) return 0;
    // Forks before openMessaging, so that the two processes open messaging separately.
    pid_t child = ::fork();
    if (child == 0) {
        if (openMessaging()) ::_exit(2);
        RegisterClass(
            {"Echo", [](HWND, UINT m, WPARAM w, LPARAM) { return m == kEcho ? LRESULT{w} : 0; }});
        CreateWindow("Echo", "echo");
        char one = 1;
        if (::write(ready[1], &one, 1) != 1) ::_exit(3);
        runMessageLoop();
        ::_exit(0);
    }
    char one;
    // Blocks until the child has created its window, which FindWindow needs to find.
    if (::read(ready[0], &one, 1) != 1 || openMessaging()) return 0;
    HWND echo = FindWindow("Echo", {});
    WPARAM n = 0;
    double us = medianRoundUs([&] { SendMessage(echo, kEcho, ++n, 0); });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    closeMessaging();
    return us;
}

long voluntarySwitches() {
    std::ifstream status("/proc/self/status");
    // Matching at position 0 passes over the nonvoluntary_ctxt_switches line; the 24 characters
    // cut off are the prefix itself.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// An idle loop with one timer a second away: it should sleep once and wake once.
long idleWakeups() {
    if (openMessaging()) return -1;
    RegisterClass({"Idle", [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; }});
    HWND h = CreateWindow("Idle", "idle");
    SetTimer(h, 1, 1000);
    long before = voluntarySwitches();
    MSG msg;
    GetMessage(msg);
    long after = voluntarySwitches();
    closeMessaging();
    return after - before - 1;  // the one sleep that the timer ended
}

bool report(const char* name, double measured, double limit, bool ok, const char* format) {
    std::printf("%s ", name);
    std::printf(format, measured);
    std::printf(" ");
    std::printf(format, limit);
    std::printf(" %s\n", ok ? "ok" : "MISS");
    return ok;
}

}  // namespace

int main() {
    std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("trellanor-bench-" + std::to_string(::getpid()));
    ::setenv("VELTRX_HOME", home.c_str(), 1);
    double bare = bareSocketRoundUs();
    double sent = sentMessageRoundUs();
    long wakeups = idleWakeups();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::fprintf(stderr, "bare socket round trip %.2f us, sent message round trip %.2f us\n", bare,
                 sent);
    // A 0 from either side means a failed setup; 99 is above the limit of 3 and so counts as a
    // miss.
    double ratio = bare > 0 && sent > 0 ? sent / bare : 99;
    bool ok =
        report("messaging-send-roundtrip-ratio", ratio, kRatioLimit, ratio <= kRatioLimit, "%.2f");
    // report stands left of && so that its line is printed even after the ratio has missed.
    ok = report("messaging-idle-wakeups", static_cast<double>(wakeups), 0, wakeups == 0, "%.0f") &&
         ok;
    return ok ? 0 : 1;
}
