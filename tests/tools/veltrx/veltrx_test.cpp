// The veltrx command as a user runs it: its exit codes, its listing, and what it tells the
// programs of the home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::testing {
namespace {

// Only the program's path is quoted. args reaches the shell as written, so a test can quote a word
// itself ('Floor 2') or append redirections.
std::string veltrxCommand(const std::string& args) {
    const char* bin = std::getenv("TRELLANOR_BIN");
    return shellQuoted(std::string(bin ? bin : ".") + "/veltrx") + " " + args;
}

// Gives the exit code with all output dropped, or -1 when the shell did not exit normally or no
// child process could be made.
int run(const std::string& args) {
    int status = std::system((veltrxCommand(args) + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class VeltrxTest : public MessagingTest {};

TEST_F(VeltrxTest, DevicesAreAddedUpdatedListedWithoutCommunitiesAndRemoved) {
    EXPECT_EQ(run("device add 10.1.2.3 --name core-hub --read s3cret --write w5cret --timeout 4"),
              0);
    EXPECT_EQ(run("device add 10.1.2.3 --label 'Floor 2'"), 0);  // updates the known device
    std::string list = commandOutput(veltrxCommand("device list"));
    // The second add gave a label alone: the name from the first has to survive the update.
    EXPECT_NE(list.find("core-hub"), std::string::npos) << list;
    EXPECT_NE(list.find("Floor 2"), std::string::npos) << list;
    EXPECT_EQ(list.find("s3cret"), std::string::npos) << "a community in the listing";
    EXPECT_EQ(list.find("w5cret"), std::string::npos);
    EXPECT_EQ(run("device remove 10.1.2.3"), 0);
    EXPECT_EQ(commandOutput(veltrxCommand("device list")).find("core-hub"), std::string::npos);
}

TEST_F(VeltrxTest, ABadAddressOrOptionIsOneLineAndAFailure) {
    struct Case {
        const char* args;
    } cases[] = {{"device add 10.1.2.300"},
                 {"device add 10.1.2.3 --timeout 0"},
                 {"device add 10.1.2.3 --frobnicate"},
                 {"device add 10.1.2.3 --read"},
                 {"device remove 10.9.9.9"},
                 {"device"},
                 {"nonsense"}};
    for (const Case& c : cases) {
        // The order of the redirections matters: stderr joins the pipe first and stdout is then
        // dropped, so out holds the error text alone. run() starts the command a second time for
        // its exit code.
        std::string out = commandOutput(veltrxCommand(c.args) + " 2>&1 >/dev/null");
        EXPECT_NE(run(c.args), 0) << c.args;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.args << ": " << out;
    }
    // These are held to more than the cases above: the wording on stderr and exit code 2 exactly,
    // not just some code other than 0.
    struct Topology {
        const char* args;
        const char* says;
    } topology[] = {{"topology 999.1.1.1", "not an address: 999.1.1.1"},
                    {"topology -x", "unknown option -x"},
                    {"topology 10.1.1.1 --frobnicate", "unknown option --frobnicate"},
                    {"topology 10.1.1.1 --record", "--record needs a file name"}};
    for (const Topology& t : topology) {
        std::string out = commandOutput(veltrxCommand(t.args) + " 2>&1 >/dev/null");
        EXPECT_NE(out.find(t.says), std::string::npos) << t.args << ": " << out;
        EXPECT_EQ(run(t.args), 2) << t.args;
    }
    EXPECT_EQ(run("--version"), 0);
}

TEST_F(VeltrxTest, AChangeIsBroadcastAndShutdownClosesThePrograms) {
    UINT change = RegisterWindowMessage("WM_QVRX_DB_CHANGE");
    UINT shutdown = RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN");
    int changes = 0;
    HWND program{};
    RegisterClass({"SomeProgram", [&](HWND h, UINT m, WPARAM w, LPARAM) {
                       if (m == change && w == 2) ++changes;
                       if (m == shutdown) DestroyWindow(h);
                       return LRESULT{0};
                   }});
    program = CreateWindow("SomeProgram", "a program of the suite");
    ASSERT_EQ(run("device add 10.1.2.4 --name edge"), 0);
    // run() held this thread until the command had ended; the broadcast is handled in this wait,
    // which ends at the first change or when its time is up.
    waitUntil([&] { return changes > 0; }, in(5000));
    EXPECT_EQ(changes, 1);
    // veltrx shutdown waits for the window to go; this loop serves it meanwhile.
    pid_t child = ::fork();
    // The child is a copy of the test process, so after a failed exec it leaves by _exit, which
    // skips the exit handlers and buffered output it inherited.
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", veltrxCommand("shutdown").c_str(), nullptr);
        ::_exit(127);
    }
    // This wait must come before waitpid: the child waits for the window, and the window goes only
    // when this loop serves its handler, so reaping first would leave each waiting for the other.
    waitUntil([&] { return !IsWindow(program); }, in(10000));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(IsWindow(program));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace veltrx::testing
