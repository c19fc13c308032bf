// SIGTERM ends each of the seven programs within a second, also while a message box or a
// dialog of it is open (the box of a wrong command line, the connect dialog, the help), and
// while it owes frames to a peer that stopped reading.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/messaging/windows.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/program_process.h"
#include "tests/support/snmp_peers.h"
#include "tests/support/xvfb_fixture.h"

namespace veltrx {
namespace {

using testing::ProgramProcess;
using testing::XvfbServer;

// The visible windows of a process, as the X server has them.
std::vector<std::string> visibleWindows(pid_t pid) {
    std::string out = testing::commandOutput("xdotool search --onlyvisible --pid " +
                                             std::to_string(pid) + " 2>/dev/null");
    std::vector<std::string> windows;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        windows.push_back(out.substr(at, end - at));
    return windows;
}

bool waitForWindows(pid_t pid, std::size_t count) {
    for (int i = 0; i < 300; ++i) {
        if (visibleWindows(pid).size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class TerminationSignal : public testing::MessagingTest {};

TEST_F(TerminationSignal, EndsEveryProgramWithinASecondBoxOrNot) {
    if (!XvfbServer::ensure()) GTEST_SKIP() << "Xvfb is not installed";
    if (XvfbServer::onPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    // The server's client: a server whose client window is gone ends by itself.
    RegisterClass({"signal test client", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       return DefWindowProc(h, m, w, l);
                   }});
    HWND client = CreateWindow("signal test client", "client");
    ASSERT_NE(client, kNoWindow);
    struct Case {
        const char* program;
        std::vector<std::string> args;
        bool help;  // F1 opens the help dialog over the main window
    } cases[] = {
        {"kestova", {"/NodeSecurity"}, false},  // "KESTOVA-003 : Need netaddress."
        {"tolv", {}, false},                    // "Invalid Command Line"
        {"mirvel", {}, false},                  // "MV-001 : Invalid command line."
        {"dravole", {}, false},                 // the connect dialog
        {"bellomar", {}, false},
        {"zeda", {}, true},
        {"pluverin",
         {strprintf("-c%u", raw(client)), "-i1", "-m1", "-n127.0.0.9", "-rpublic", "-t5"},
         false},
    };
    for (const auto& c : cases) {
        ProgramProcess program(c.program, c.args, home_.path() / (std::string(c.program) + ".err"));
        ASSERT_GT(program.pid, 0) << c.program;
        if (std::string(c.program) == "pluverin") {
            // A server without windows, polling a module that does not answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        } else {
            ASSERT_TRUE(waitForWindows(program.pid, 1)) << c.program;
        }
        if (c.help) {
            std::string window = visibleWindows(program.pid).front();
            testing::commandOutput("xdotool windowfocus --sync " + window + " key F1");
            ASSERT_TRUE(waitForWindows(program.pid, 2)) << c.program << ": no help dialog";
        }
        ASSERT_EQ(program.exitCode(0), -1) << c.program << " ended before the signal";
        ASSERT_EQ(::kill(program.pid, SIGTERM), 0);
        EXPECT_NE(program.exitCode(1000), -1) << c.program << " still runs after SIGTERM";
    }
    DestroyWindow(client);
    UnregisterClass("signal test client");
}

// What a closing program still owes a stopped peer does not hold its end past the second.
TEST_F(TerminationSignal, EndsWithinASecondWhileItOwesAStoppedPeer) {
    testing::Peer stopped({"serve"});
    std::string window = stopped.line();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(::kill(stopped.pid(), SIGSTOP), 0);
    testing::Peer owing({"owe", window, "20000"});
    ASSERT_EQ(owing.line(), "owing");
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(owing.pid(), SIGTERM), 0);
    EXPECT_EQ(owing.wait(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    ::kill(stopped.pid(), SIGCONT);
}

}  // namespace
}  // namespace veltrx
