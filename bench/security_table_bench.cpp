// security-table: both walks of the node security table into the grid, for a hub of 2,000
// stations against one of 200, best of three runs each, through the translator and the
// lab. Prints "security-table RATIO LIMIT ok|MISS".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "agent_server/agent_srv.h"
#include "node_security/popup_request.h"
#include "node_security/table_desc.h"
#include "node_security/table_walk.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/ui/message_window.h"
#include "tests/support/lab_fixture.h"

using namespace veltrx;
using namespace veltrx::kestova;

namespace {

// Compares the time to fill a grid from a large hub with that from a small one, to show how the
// cost grows with the rows. Ten times the rows would give a ratio of 10 if time grew in step with
// them and about 100 if it grew with their square; the limit lies just above the first. main
// starts the lab, writes its port into the settings, opens the translator and then has fill time
// the hubs through their own agent objects. The exit status stays 1 unless both hubs were measured
// and the ratio holds.
constexpr double kLimit = 15.0;
constexpr int kRuns = 3;

// Milliseconds that both walks of one hub take, best of the runs; negative on failure.
double fill(CAgentSrv& agent, NETADDRESS hub, long expectedRows) {
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        // Request, descriptor, grid and walk are made anew for a run, so the rows counted at the
        // end are its own.
        TBLPOPUPREQ r = preparedRequest();
        TAGHEAD head{};
        head.naDevice = hub;
        head.ibStart = r.ibStart;
        head.ibEnd = r.ibEnd;
        // Declared before the walk, which gets the bare handle, so the block is freed after the
        // walk is gone.
        OwnedBlock desc = hBuildTableDesc("AllowedNodes", head);
        if (!desc) return -1;
        ui::GridModel grid;
        ui::MessageWindow window("SecurityTableBench", "bench");
        CTableWalk walk(grid, agent, desc.get(), window.hwnd(), {});
        walk.vSetUpColumns();
        window.onMessage(walk.replyMessage(), [&](WPARAM w, LPARAM l) -> LRESULT {
            // The reply packs two 16-bit values into l: 0x00120034 passes on 0x0034 and the block
            // 0x0012.
            auto lp = static_cast<std::uint32_t>(l);
            return walk.OnTableReply(static_cast<std::uint16_t>(w),
                                     static_cast<std::uint16_t>(lp & 0xFFFF), toBlock(lp >> 16));
        });
        auto t0 = std::chrono::steady_clock::now();
        // The wait is skipped if the walk doesn't start, and gives up after 120 seconds.
        bool done = walk.iStartWalk() == 0 &&
                    waitUntil([&] { return !walk.running(); }, currentClock().nowMs() + 120000);
        auto t1 = std::chrono::steady_clock::now();
        // One bad run discards the earlier good ones, since a walk cut short would look fast.
        if (!done || grid.rows() != expectedRows || walk.lastStatus() != 0) return -1;
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (best < 0 || ms < best) best = ms;
    }
    return best;
}

}  // namespace

int main() {
    std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("security-table-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("VELTRX_HOME", home.c_str(), 1);
    int status = 1;
    {
        if (openMessaging()) return 1;
        veltrx::testing::LabProcess lab;
        if (!lab.start(home / "lab",
                       "[Device small]\nAddress=127.0.50.1\nKind=token-ring-hub\nRings=2\n"
                       "Stations=200\n[Device big]\nAddress=127.0.50.2\nKind=token-ring-hub\n"
                       "Rings=2\nStations=2000\n")) {
            std::puts("security-table lab 15 MISS");
            return 1;
        }
        // Written after the lab has started, as its port is known only then. The temporary stream
        // closes at the end of the statement, so the file is complete before vMakeIniPath.
        std::ofstream(home / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n[Network]\nSnmpPort=" << lab.port()
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n";
        vMakeIniPath();
        HWND owner = kNoWindow;
        {
            ui::MessageWindow main("SecurityTableMain", "main");
            owner = main.hwnd();
            if (hOpenXltrWindow(0, owner, "BenchXltr", 0) != kNoWindow) {
                NETADDRESS a = ipAddress(127, 0, 50, 1), b = ipAddress(127, 0, 50, 2);
                CAgentSrv small(owner, &a, "public", "private", 2, 70, 7, 70, 3, nullptr);
                CAgentSrv big(owner, &b, "public", "private", 2, 70, 7, 70, 3, nullptr);
                double few = fill(small, a, 200), many = fill(big, b, 2000);
                // Shuts out the -1 of a failed fill and a division by zero. For example, 30 ms and
                // 240 ms give 8.0, which is ok.
                if (few > 0 && many > 0) {
                    double ratio = many / few;
                    std::printf("security-table %.1f %.0f %s\n", ratio, kLimit,
                                ratio <= kLimit ? "ok" : "MISS");
                    std::fprintf(stderr, "security-table: 200 rows %.0f ms, 2000 rows %.0f ms\n",
                                 few, many);
                    status = ratio <= kLimit ? 0 : 1;
                } else {
                    std::puts("security-table failed 15 MISS");
                }
                vCloseXltrWindow();
            }
        }
        closeMessaging();
    }
    // Comes after the inner block, whose end destroys the lab that was given a directory in this
    // home.
    std::filesystem::remove_all(home);
    return status;
}
