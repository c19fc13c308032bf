// topology_bench describe N SEED: a lab network of N hub modules, deep and wide.
// topology_bench run ADDRESS: asks PLUVERIN for that network's topology as its client and
// prints "wall_ms cpu_ms peak_kb segments" of the server process.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/home.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "tests/topology_server/lab_description.h"

using namespace veltrx;

namespace {

// Either prints a generated network or starts the server program as a child and measures it until
// its answer arrives. In the second case run creates a window, passes its handle and this message
// number on the command line, and waits for the reply to be posted back. usage then reads the
// child's figures from /proc, which has to happen before the server is told to close.
constexpr UINT kReply = WM_USER + 256;

// utime + stime in ms, and the peak resident size in kB, of a running process.
std::pair<long, long> usage(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or a parenthesis, so the
    // search is for the last one. Two characters on, the text starts at field 3, which is why the
    // count below does too.
    auto close = text.rfind(')');
    std::istringstream rest(close == std::string::npos ? "" : text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    // The times are in clock ticks: at 100 a second, 250 ticks are 2500 ms.
    long hz = ::sysconf(_SC_CLK_TCK);
    std::fprintf(stderr, "user %ld ms, system %ld ms\n", utime * 1000 / hz, stime * 1000 / hz);
    long peak = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) peak = std::strtol(line.c_str() + 6, nullptr, 10);
    return {(utime + stime) * 1000 / hz, peak};
}

int run(const std::string& address) {
    if (auto e = prepareHome()) return std::fprintf(stderr, "%s\n", e->c_str()), 1;
    if (auto e = openMessaging()) return std::fprintf(stderr, "%s\n", e->c_str()), 1;
    HGLOBAL list = kNoBlock;
    HWND server = kNoWindow;
    bool replied = false;
    RegisterClass({"topology bench", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m != kReply) return DefWindowProc(h, m, w, l);
                       // The low half of l is the block with the list, the high half the server's
                       // window: 0x00050012 is block 0x12 from window 5.
                       list = toBlock(LOWORD(l));
                       server = toWindow(HIWORD(l));
                       replied = true;
                       return 0;
                   }});
    HWND self = CreateWindow("topology bench", "bench");
    // Taken before the launch, so the wall time includes the server's start.
    std::uint64_t t0 = currentClock().nowMs();
    auto started =
        startProgram("pluverin", {strprintf("-c%u", raw(self)), "-i1", strprintf("-m%u", kReply),
                                  "-n" + address, "-r", "-t0"});
    if (!started) return std::fprintf(stderr, "%s\n", started.error.c_str()), 1;
    waitUntil([&] { return replied; }, t0 + 120'000);
    std::uint64_t wall = currentClock().nowMs() - t0;
    auto [cpu, peak] = usage(started.pid);
    std::size_t segments = 0;
    {
        BlockLock l(list);
        // The word at byte 2 is one more than the number of segments, so 5 means 4. A missing word
        // or no block gives 0.
        if (l) segments = l.view().le16(2).value_or(1) - 1u;
    }
    std::printf("%llu %ld %ld %zu\n", static_cast<unsigned long long>(wall), cpu, peak, segments);
    PostMessage(server, WM_CLOSE, 0, 0);
    // Waits up to 100 * 20 ms = 2 s for the process to go; signal 0 just tests whether it exists.
    for (int i = 0; i < 100 && ::kill(started.pid, 0) == 0; ++i) ::usleep(20'000);
    return replied && list != kNoBlock ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "describe" && argc == 4) {
        // The seed comes first here but second on the command line; the same N and seed are passed
        // on unchanged.
        auto net = topo::model::forLab(
            topo::model::randomNetwork(static_cast<unsigned>(std::atoi(argv[3])),
                                       static_cast<std::size_t>(std::atoi(argv[2]))));
        std::fputs(topo::model::labDescription(net).c_str(), stdout);
        return 0;
    }
    if (what == "run" && argc == 3) return run(argv[2]);
    std::fputs("usage: topology_bench describe N SEED | run ADDRESS\n", stderr);
    return 2;
}
