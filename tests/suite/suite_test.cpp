// The whole suite in one home, as real processes under Xvfb and openbox: the lab, the
// seven programs each on a device of it, a trap that becomes an alarm row whose launch
// opens the node view on the trap's device, and the suite's shutdown, which ends every
// process (the report manager answers its close question first) and leaves no process,
// shared block or scratch file behind.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "alarms/main_frame.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/netaddress.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/shared_file.h"
#include "platform/messaging/windows.h"
#include "services/collections/report_store.h"
#include "services/topology_maps/records.h"
#include "services/traps/bildorn.h"
#include "services/traps/receiver_names.h"
#include "services/traps/trap_store.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/snmp_peers.h"
#include "tests/support/xvfb_fixture.h"

extern char** environ;

namespace veltrx {
namespace {

namespace fs = std::filesystem;
using testing::XvfbServer;

constexpr std::uint64_t kWaitMs = 30'000;
constexpr std::uint32_t kPollMs = 20;

// One network for the whole suite: a hub management module for the topology server, two
// routers (the file manager's, which it reads with its default community, and the
// configuration editor's), a Token Ring hub for node security, a switch and a repeater for
// the node view, and a host with running counters for the reports.
constexpr const char* kNetwork = R"([Device hub-1]
Address=127.0.20.1
Kind=hub
Segment=1

[Device router-f]
Address=127.0.40.1
Kind=router
ReadCommunity=tavrel
WriteCommunity=private
Cards=1a 2097152, 2 4194304
Files.1a=boot.cfg 1200, router.cfg 5400
TftpDisable=disabled

[Device router-c]
Address=127.0.40.2
Kind=router
ReadCommunity=public
WriteCommunity=private

[Device ring-b]
Address=127.0.10.12
Kind=token-ring-hub
Rings=1
Slots=2
Ports=8
Stations=24

[Device switch-a]
Address=127.0.30.1
Kind=ethernet-switch
Ports=8
Stations=4

[Device hub-e]
Address=127.0.30.2
Kind=ethernet-hub
Groups=1
Ports=8
Stations=6

[Device switch-c]
Address=127.0.10.3
Kind=traffic
Interfaces=4
)";
constexpr const char* kTrapDevice = "127.0.30.2";

std::uint64_t in(std::uint64_t ms) {
    return currentClock().nowMs() + ms;
}

std::string fileText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path binFolder() {
    const char* bin = std::getenv("TRELLANOR_BIN");
    return fs::weakly_canonical(bin ? bin : "bin");
}

// A process of the suite that the test started: its output goes to NAME.log in the side
// folder, its message boxes take the answers of NAME.answers there, and it runs in the
// home, so that a scratch file that it leaves in its working folder shows in the home.
struct Program {
    Program(std::string program, std::vector<std::string> args, const fs::path& side,
            const fs::path& home)
        : name(std::move(program)) {
        std::string path = (binFolder() / name).string();
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, 19) != "VELTRX_BOX_ANSWERS=") env.emplace_back(*e);
        env.push_back("VELTRX_BOX_ANSWERS=" + (side / (name + ".answers")).string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        log = side / (name + ".log");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
        if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // True once it has ended (its exit status in status).
    bool ended() {
        if (pid <= 0) return true;
        if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        pid = 0;
        return true;
    }
    std::string output() const { return fileText(log); }

    std::string name;
    pid_t pid = 0;
    int status = -1;
    fs::path log;
};

// pid's window of that class (with that title when given); kNoWindow when none.
HWND windowOf(pid_t pid, std::string_view className, std::string_view title = {}) {
    for (HWND h : FindWindows(className))
        if (GetWindowProcess(h) == pid && (title.empty() || GetWindowText(h) == title)) return h;
    return kNoWindow;
}

bool ownsWindow(pid_t pid, std::string_view className) {
    return windowOf(pid, className) != kNoWindow;
}

// The processes of the build's programs that run with this home: pid and command line.
std::map<pid_t, std::string> suiteProcesses(const fs::path& home) {
    std::map<pid_t, std::string> out;
    const std::string bin = binFolder().string() + "/";
    const std::string mark = "VELTRX_HOME=" + home.string();
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        pid_t pid = std::atoi(e.path().filename().c_str());
        if (pid <= 0 || pid == ::getpid()) continue;
        std::error_code ec;
        fs::path exe = fs::read_symlink(e.path() / "exe", ec);  // none for a zombie
        if (ec || exe.string().rfind(bin, 0) != 0) continue;
        std::string env = fileText(e.path() / "environ");
        bool ours = false;
        for (std::size_t at = 0; at < env.size(); at = env.find('\0', at) + 1) {
            if (env.compare(at, env.find('\0', at) - at, mark) == 0) ours = true;
            if (env.find('\0', at) == std::string::npos) break;
        }
        if (!ours) continue;
        // The program's name and its arguments, each followed by a blank.
        std::string line = fileText(e.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        out.emplace(pid,
                    exe.filename().string() + line.substr(std::min(line.find(' '), line.size())));
    }
    return out;
}

// The title of pid's window of that class (with that title when given); empty when none.
std::string titleOf(pid_t pid, std::string_view className, std::string_view title = {}) {
    HWND h = windowOf(pid, className, title);
    return h == kNoWindow ? std::string() : GetWindowText(h);
}

bool zombie(pid_t pid) {
    std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// What the home holds: its files and folders, relative to it.
std::set<std::string> listing(const fs::path& home) {
    std::set<std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(home))
        out.insert(fs::relative(e.path(), home).string() + (e.is_directory() ? "/" : ""));
    return out;
}

// openbox on the test's display, up once its start-up command has run.
class WindowManager {
  public:
    bool start(const fs::path& folder) {
        std::string openbox = XvfbServer::onPath("openbox");
        if (openbox.empty()) return false;
        fs::path ready = folder / "openbox.ready";
        std::string startup = "touch " + ready.string();
        std::string config = "XDG_CONFIG_HOME=" + (folder / "config").string();
        std::string cache = "XDG_CACHE_HOME=" + (folder / "cache").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::putenv(config.data());
            ::putenv(cache.data());
            int log = ::open((folder / "openbox.log").c_str(), O_WRONLY | O_CREAT, 0600);
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::execl(openbox.c_str(), openbox.c_str(), "--startup", startup.c_str(), nullptr);
            ::_exit(127);
        }
        return waitUntil([&] { return fs::exists(ready); }, in(kWaitMs), kPollMs);
    }
    ~WindowManager() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = 0;
};

class SuiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbServer::ensure()) GTEST_SKIP() << "Xvfb is not installed";
        if (XvfbServer::onPath("openbox").empty()) GTEST_SKIP() << "openbox is not installed";
        std::string pattern = (fs::temp_directory_path() / "trellanor-side-XXXXXX").string();
        side_ = ::mkdtemp(pattern.data());
        auto error = openMessaging();  // the home prepared, and this test one of its processes
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(windowManager_.start(side_));
        fs::create_directories(tftpRoot());
        ASSERT_TRUE(lab_.start(side_ / "lab", kNetwork, {"--tftp-root", tftpRoot().string()}));
        IniFile::update(homeFile("VELTRX.INI"), [this](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(lab_.port()));
            ini.set("Network", "TftpPort", std::to_string(lab_.tftpPort()));
            ini.set("Network", "TrapPort", std::to_string(trapPort_));
            ini.set("Network", "TrapAddress", "127.0.0.1");
            ini.set("Devices", "Timeout", "2");
        });
        // The alarm manager's second button launches the node view on a row's device.
        IniFile::update(homeFile("BELLOMAR.INI"),
                        [](IniFile& ini) { ini.set("ButtonCommandKey", "1", "SHOWNODE"); });
        // The lab is this host's TFTP server for the configuration editor.
        std::ofstream(homeFile("WIN.INI")) << "[QLTFTP]\nROOTDIR=" << tftpRoot().string() << "/\n";
        std::ofstream(side_ / "zeda.answers") << "Yes\n";
    }
    void TearDown() override {
        programs_.clear();
        closeMessaging();
        std::error_code ec;
        if (!side_.empty()) fs::remove_all(side_, ec);
    }
    fs::path tftpRoot() const { return home_.path() / "tftproot"; }
    Program& start(const std::string& name, std::vector<std::string> args) {
        programs_.push_back(std::make_unique<Program>(name, std::move(args), side_, home_.path()));
        EXPECT_GT(programs_.back()->pid, 0) << name;
        return *programs_.back();
    }
    // The six device tools, each on its device of the lab.
    struct Tools {
        Program &bellomar, &zeda, &mirvel, &kestova, &dravole, &tolv;
    };
    Tools startTools() {
        return {
            start("bellomar", {}),
            start("zeda", {}),
            start("mirvel", {"-n127.0.30.1", "-t2"}),
            start("kestova", {"-n127.0.10.12", "/NodeSecurity", "-rpublic", "-wprivate", "-t2"}),
            start("dravole", {"/a", "127.0.40.1", "/c", "private"}),
            start("tolv", {"-n127.0.40.2", "-rpublic", "-wprivate"})};
    }
    // Everything the programs wrote, for a failure's message.
    std::string outputs() const {
        std::string out;
        for (const fs::directory_entry& e : fs::directory_iterator(side_))
            if (e.path().extension() == ".log" || e.path().extension() == ".shown")
                out += "--- " + e.path().filename().string() + "\n" + fileText(e.path());
        return out;
    }
    static int freeUdpPort() {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        ::close(fd);
        return ntohs(sa.sin_port);
    }

    testing::TempHome home_;
    fs::path side_;  // logs, answers and the lab's files, outside the home
    WindowManager windowManager_;
    testing::LabProcess lab_;
    int trapPort_ = freeUdpPort();
    std::vector<std::unique_ptr<Program>> programs_;
};

TEST_F(SuiteTest, AllProgramsRunInOneHomeAndTheShutdownEndsThemLeavingNothingBehind) {
    const std::set<std::string> before = listing(home_.path());
    // The topology server, with this test as its client: the map of the hub's flat network
    // comes back, and the server stays until the client or the suite closes it.
    constexpr UINT kTopologyReply = WM_USER + 1;
    std::optional<LPARAM> topology;
    UINT shutdown = RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN");
    RegisterClass({"SuiteTopologyClient", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == kTopologyReply && w == 1) topology = l;
                       if (m == shutdown) DestroyWindow(h);
                       return DefWindowProc(h, m, w, l);
                   }});
    HWND client = CreateWindow("SuiteTopologyClient", "127.0.20.1");
    ASSERT_NE(client, kNoWindow);
    start("pluverin", {"-c" + std::to_string(raw(client)), "-i1",
                       "-m" + std::to_string(kTopologyReply), "-n127.0.20.1", "-r", "-t0"});
    auto [bellomar, zeda, mirvel, kestova, dravole, tolv] = startTools();

    ASSERT_TRUE(waitUntil([&] { return topology.has_value(); }, in(kWaitMs), kPollMs)) << outputs();
    {
        BlockLock reply(toBlock(LOWORD(*topology)));
        const auto* head = reply.record<topo::stTOPOREPLYLIST>();
        ASSERT_NE(head, nullptr) << outputs();
        EXPECT_EQ(head->status, 0);
        EXPECT_GE(head->count, 1);
    }
    // Each program up on its device: its main window, and what shows that it reached the
    // device (the node view's title, the file manager's transfer window once the router
    // answered its check, the router's configuration in the TFTP root, the node security
    // pop-up on the screen).
    const std::pair<Program*, std::function<bool()>> up[] = {
        {&bellomar,
         [&] {
             return ownsWindow(bellomar.pid, alarms::kUnfilteredClass) &&
                    traps::receiverWindow() != kNoWindow;
         }},
        {&zeda, [&] { return ownsWindow(zeda.pid, "CorvaneZedaMain"); }},
        {&mirvel, [&] { return titleOf(mirvel.pid, "MvMainFrame").ends_with(" - MIRVEL"); }},
        {&kestova,
         [&] {
             return ownsWindow(kestova.pid, "KestovaMainWnd") &&
                    testing::commandOutput("xdotool search --onlyvisible --pid " +
                                           std::to_string(kestova.pid) + " 2>/dev/null") != "";
         }},
        {&dravole, [&] { return titleOf(dravole.pid, "DravoleHidden", "CTFTP") == "CTFTP"; }},
        {&tolv, [&] {
             return ownsWindow(tolv.pid, "TolvPref") && fs::exists(tftpRoot() / "7f002802.cfg");
         }}};
    for (const auto& [program, ready] : up)
        EXPECT_TRUE(waitUntil(ready, in(kWaitMs), kPollMs)) << program->name << " did not come up\n"
                                                            << outputs();
    const pid_t receiver = GetWindowProcess(traps::receiverWindow());

    // A trap of the repeater: once the receiver has stored it, a wake to the alarm
    // manager's trap client brings it into the window, and the selected rows' launch, posted
    // after the wake on the same link, starts the node view on the trap's device.
    ASSERT_EQ(lab_.command(strprintf("trap hub-e 127.0.0.1:%d 2 0", trapPort_)), "ok");
    NETADDRESS source{};
    ASSERT_TRUE(parseAddress(kTrapDevice, source));
    ASSERT_TRUE(waitUntil(
        [&] {
            traps::TrapStore store(traps::TrapStore::homeStorePath());
            return store.countOf(std::span(&source, 1)).value_or(0) == 1;
        },
        in(kWaitMs), kPollMs))
        << outputs();
    HWND trapClient = windowOf(bellomar.pid, traps::kClientClass);
    HWND alarmWindow = windowOf(bellomar.pid, alarms::kUnfilteredClass);
    ASSERT_TRUE(PostMessage(trapClient, RegisterWindowMessage(traps::kNewTrapsMessage), 0, 0));
    ASSERT_TRUE(PostMessage(alarmWindow, WM_COMMAND, alarms::kSelectAll, 0));
    ASSERT_TRUE(PostMessage(alarmWindow, WM_COMMAND, alarms::kRunTandrevo, 0));
    pid_t launched = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& [pid, line] : suiteProcesses(home_.path()))
                if (line.starts_with("mirvel ") &&
                    line.find(std::string(" -n") + kTrapDevice + " ") != std::string::npos)
                    launched = pid;
            return launched != 0 && titleOf(launched, "MvMainFrame").ends_with(" - MIRVEL");
        },
        in(kWaitMs), kPollMs))
        << "no node view of " << kTrapDevice << "\n"
        << outputs();

    // Every program still runs before the shutdown.
    for (const auto& p : programs_) ASSERT_FALSE(p->ended()) << p->name << "\n" << outputs();
    std::map<pid_t, std::string> running = suiteProcesses(home_.path());
    EXPECT_TRUE(running.contains(receiver));

    Program shutdownCommand("veltrx", {"shutdown"}, side_, home_.path());
    ASSERT_TRUE(waitUntil([&] { return shutdownCommand.ended(); }, in(kWaitMs), kPollMs));
    EXPECT_TRUE(WIFEXITED(shutdownCommand.status) && WEXITSTATUS(shutdownCommand.status) == 0)
        << outputs();
    for (const auto& p : programs_) {
        EXPECT_TRUE(waitUntil([&] { return p->ended(); }, in(kWaitMs), kPollMs)) << p->name;
        EXPECT_TRUE(WIFEXITED(p->status) && WEXITSTATUS(p->status) == 0)
            << p->name << " ended with status " << p->status << "\n"
            << p->output();
    }
    // The report manager asked its question, and no program showed any other box.
    EXPECT_EQ(fileText(side_ / "zeda.answers.shown"),
              "Report Manager: GAVO-009: Closing Report Manager will stop all report "
              "collections. Do you want to proceed ?\n");
    for (const auto& p : programs_) {
        if (p->name == "zeda") continue;
        EXPECT_FALSE(fs::exists(side_ / (p->name + ".answers.shown")))
            << fileText(side_ / (p->name + ".answers.shown"));
    }

    // No process of the suite is left: neither those started here nor those that they
    // started (the trap receiver, the launched node view, kelmira2), the lab aside.
    for (const auto& [pid, line] : running) {
        if (line.starts_with("lab ")) continue;
        EXPECT_TRUE(
            waitUntil([pid] { return ::kill(pid, 0) != 0 || zombie(pid); }, in(kWaitMs), kPollMs))
            << "still running: " << line;
    }
    lab_.stop();
    EXPECT_EQ(suiteProcesses(home_.path()), (std::map<pid_t, std::string>{}));

    // No window, block or process entry is left in the home's shared file.
    testing::expectNoTrackedLeaks();
    closeMessaging();
    {
        messaging::SharedFile file;
        ASSERT_FALSE(messaging::SharedFile::open((home_.path() / "messaging.map").string(), file));
        messaging::TableLock lock(file);
        for (const messaging::ProcessEntry& p : file.processes())
            EXPECT_EQ(p.pid, 0) << "the process entry of " << running[p.pid] << "(" << p.pid << ")";
        for (const messaging::WindowEntry& w : file.windows())
            EXPECT_EQ(w.handle, 0) << "window " << w.className << " of process " << w.ownerPid;
        for (const messaging::BlockEntry& b : file.blocks())
            EXPECT_EQ(b.handle, 0) << "block of " << b.size << " bytes of process " << b.ownerPid;
        for (messaging::SlotOwner o : file.slotMap()) EXPECT_EQ(o, 0);
    }

    // The home holds what it held, and the stores and settings of the run: the trap,
    // device and report stores, the receiver's counts, the programs' instance claims, and
    // the router's configuration in the TFTP root. No work, temporary or lock file.
    std::set<std::string> left;
    for (const std::string& name : listing(home_.path())) {
        if (before.contains(name) || name.ends_with(".instance")) continue;
        static const std::set<std::string> kStores = {"traps.db",
                                                      "devices.db",
                                                      "reports.db",
                                                      "bildorn.log",
                                                      "messaging.d/",
                                                      "tftproot/7f002802.$$$",
                                                      "tftproot/7f002802.cfg"};
        if (!kStores.contains(name)) left.insert(name);
    }
    EXPECT_EQ(left, std::set<std::string>{});
    EXPECT_TRUE(fs::is_empty(home_.path() / "messaging.d"));
}

// A window's frame on the screen, as the X server and the window manager place it.
struct ScreenWindow {
    std::string id;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;  // the frame's, in the screen's pixels
};

int fieldAfter(const std::string& text, const std::string& label) {
    std::size_t at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

// The visible windows of a process, each with its frame.
std::vector<ScreenWindow> visibleWindows(pid_t pid) {
    std::vector<ScreenWindow> out;
    std::istringstream ids(testing::commandOutput("xdotool search --onlyvisible --pid " +
                                                  std::to_string(pid) + " 2>/dev/null"));
    for (std::string id; std::getline(ids, id);) {
        std::string info = testing::commandOutput("xwininfo -id " + id + " 2>/dev/null");
        if (info.find("Map State: IsViewable") == std::string::npos) continue;
        ScreenWindow w;
        w.id = id;
        std::size_t quote = info.find('"');
        if (quote != std::string::npos)
            w.title = info.substr(quote + 1, info.find('"', quote + 1) - quote - 1);
        // The frame's extents: left, right, top, bottom; none without a frame.
        std::string extents =
            testing::commandOutput("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
        int e[4] = {0, 0, 0, 0};
        if (std::size_t eq = extents.find(" = "); eq != std::string::npos)
            std::sscanf(extents.c_str() + eq + 3, "%d, %d, %d, %d", &e[0], &e[1], &e[2], &e[3]);
        w.x = fieldAfter(info, "Absolute upper-left X:") - e[0];
        w.y = fieldAfter(info, "Absolute upper-left Y:") - e[2];
        w.width = fieldAfter(info, "Width:") + e[0] + e[1];
        w.height = fieldAfter(info, "Height:") + e[2] + e[3];
        out.push_back(w);
    }
    return out;
}

// Every window and pop-up of the programs opens with its frame inside the screen: ctest
// runs this on screens of 1366x768 and 1600x1000, at scale 1 and 2 (QT_SCALE_FACTOR).
TEST_F(SuiteTest, EveryWindowAndPopupOpensInsideTheScreen) {
    std::string root = testing::commandOutput("xwininfo -root");
    const int screenWidth = fieldAfter(root, "Width:");
    const int screenHeight = fieldAfter(root, "Height:");
    ASSERT_GT(screenWidth, 0);
    // A stopped report in the list, for the report display.
    std::uint32_t reportId = 0;
    {
        collections::ReportStore store(collections::ReportStore::homeStorePath());
        collections::Report r;
        r.description = "edge traffic";
        r.device = ipAddress(127, 0, 30, 1);
        r.deviceText = "127.0.30.1";
        r.ifIndex = 1;
        r.counters = 1;
        r.interval = 10;
        r.start = 1'798'502'400;
        r.duration = 60;
        r.ended = r.start + 3600;
        r.status = collections::kStopped;
        std::optional<std::uint32_t> id = store.create(r);
        ASSERT_TRUE(id) << store.error();
        reportId = *id;
    }
    auto [bellomar, zeda, mirvel, kestova, dravole, tolv] = startTools();
    // An alarm manager for one device shows its frame.
    Program& deviceAlarms = start("bellomar", {"-n127.0.30.2"});
    Program& display = start("reports", {"-D" + std::to_string(reportId)});

    const std::pair<Program*, const char*> frames[] = {{&bellomar, alarms::kUnfilteredClass},
                                                       {&zeda, "CorvaneZedaMain"},
                                                       {&mirvel, "MvMainFrame"},
                                                       {&tolv, "TolvPref"}};
    for (const auto& [program, className] : frames)
        ASSERT_TRUE(waitUntil([&] { return titleOf(program->pid, className).size() > 0; },
                              in(kWaitMs), kPollMs))
            << program->name << " did not come up\n"
            << outputs();
    ASSERT_TRUE(waitUntil([&] { return titleOf(mirvel.pid, "MvMainFrame").ends_with(" - MIRVEL"); },
                          in(kWaitMs), kPollMs))
        << outputs();

    // The unfiltered alarm manager's frame shows once restored from its icon: a second
    // start restores the first's window and ends.
    Program& again = start("bellomar", {});
    EXPECT_TRUE(waitUntil([&] { return again.ended(); }, in(kWaitMs), kPollMs)) << outputs();

    // The pop-ups, each opened by its command; a modal one runs the next command in its own
    // loop, so that they all stand at once. The node view's pop-ups are the segment's.
    const std::pair<Program*, std::vector<int>> commands[] = {
        {&mirvel,
         {32787 /* Fault > Status */, 32793 /* Performance > Activity */, 32818 /* colour legend */,
          32819 /* symbol legend */, 32777, 32782, 32776, 57664 /* About */}},
        {&bellomar, {alarms::kSortDialog, alarms::kTrapHelp}},
        {&zeda, {57666 /* Help Index */, 200 /* Create New */}},
        {&tolv, {9 /* Open local file */}}};
    for (const auto& [program, ids] : commands) {
        HWND frame = kNoWindow;
        for (const auto& [p, className] : frames)
            if (p == program) frame = windowOf(p->pid, className);
        for (int id : ids) ASSERT_TRUE(PostMessage(frame, WM_COMMAND, id, 0)) << program->name;
    }
    // How many windows each program then shows: its frame and each pop-up.
    const std::pair<Program*, std::size_t> expected[] = {
        {&mirvel, 9}, {&bellomar, 3}, {&deviceAlarms, 1}, {&zeda, 3},
        {&tolv, 2},   {&kestova, 1},  {&dravole, 1},      {&display, 1}};
    auto describe = [](const std::vector<ScreenWindow>& ws) {
        std::string out;
        for (const ScreenWindow& w : ws)
            out += strprintf("  %s \"%s\" %dx%d at %d,%d\n", w.id.c_str(), w.title.c_str(), w.width,
                             w.height, w.x, w.y);
        return out;
    };
    auto expectInside = [&](Program& program, std::size_t count) {
        std::vector<ScreenWindow> shown;
        // Inside once the window manager has framed and placed them.
        bool inside = waitUntil(
            [&] {
                shown = visibleWindows(program.pid);
                if (shown.size() < count) return false;
                for (const ScreenWindow& w : shown)
                    if (w.x < 0 || w.y < 0 || w.x + w.width > screenWidth ||
                        w.y + w.height > screenHeight)
                        return false;
                return true;
            },
            in(kWaitMs), 200);
        EXPECT_TRUE(inside) << program.name << " on " << screenWidth << "x" << screenHeight << ", "
                            << count << " windows expected:\n"
                            << describe(shown) << outputs();
    };
    for (const auto& [program, count] : expected) expectInside(*program, count);
    if (const char* folder = std::getenv("TRELLANOR_SCREENSHOTS"))
        testing::commandOutput(strprintf("import -window root %s/screen-%dx%d-%s.png", folder,
                                         screenWidth, screenHeight,
                                         std::getenv("QT_SCALE_FACTOR") ?: "1"));
}

}  // namespace
}  // namespace veltrx
