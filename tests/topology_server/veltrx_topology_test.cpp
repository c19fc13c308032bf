// veltrx topology against the real server over UDP, as an operator runs it: lab networks
// and a plain snmpd as representative. Each case gives the output and exit code that the
// docs promise, and leaves no server process and no work file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/snmp_peers.h"
#include "tests/topology_server/lab_description.h"
#include "tests/topology_server/server_fixture.h"

namespace veltrx::topo {
namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class VeltrxTopology : public ServerProcess {
  protected:
    bool serve(const model::Network& net) {
        lab_ = std::make_unique<veltrx::testing::LabProcess>();
        if (!lab_->start(home_.path() / "lab", model::labDescription(model::forLab(net))))
            return false;
        return usePort(lab_->port());
    }
    bool usePort(std::uint16_t port) {
        return !IniFile::update(homeFile("VELTRX.INI"), [port](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(port));
        });
    }
    // Starts veltrx topology with its output in files of the home.
    pid_t start(const std::vector<std::string>& args) {
        const char* bin = std::getenv("TRELLANOR_BIN");
        std::string program = std::string(bin ? bin : "bin") + "/veltrx";
        pid_t pid = ::fork();
        if (pid == 0) {
            std::FILE* o = std::freopen("veltrx.out", "w", stdout);
            std::FILE* e = std::freopen("veltrx.err", "w", stderr);
            if (!o || !e) ::_exit(126);
            std::vector<std::string> all{program, "topology"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }
    Outcome finish(pid_t pid) {
        Outcome r;
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid)
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        r.out = fileText("veltrx.out");
        r.err = fileText("veltrx.err");
        return r;
    }
    Outcome topology(const std::string& address, std::vector<std::string> more = {}) {
        more.insert(more.begin(), address);
        return finish(start(more));
    }
    // No server of this home runs, and no work file is left.
    void expectNothingLeft() {
        EXPECT_TRUE(eventually([] { return FindWindows("Ethernet Topology Server Class").empty(); },
                               20'000));
        for (const auto& e : std::filesystem::directory_iterator("."))
            EXPECT_NE(e.path().extension(), ".SEG") << e.path();
    }
    std::unique_ptr<veltrx::testing::LabProcess> lab_;
};

TEST_F(VeltrxTopology, NetworksPastTheLimitsFailWithTheirErrorText) {
    struct Case {
        const char* what;
        model::Network net;
    } cases[] = {
        {"a chain of 40", model::chainNetwork(40)},
        {"110 segments", model::starNetwork(109, 1, true)},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(serve(c.net)) << c.what;
        auto r = topology("127.1.0.1");
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, "veltrx topology: no map of 127.1.0.1: Internal table overflow (219)\n")
            << c.what;
        expectNothingLeft();
    }
}

TEST_F(VeltrxTopology, TwoHundredAndTwentyFiveModulesFailWith219) {
    ASSERT_TRUE(serve(model::starNetwork(224, 2, false)));
    auto r = topology("127.1.0.1");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "veltrx topology: no map of 127.1.0.1: Internal table overflow (219)\n");
    expectNothingLeft();
}

TEST_F(VeltrxTopology, OneModuleIsOneSegmentWithNoBridge) {
    model::Network net;
    net.modules.push_back({.address = ipAddress(10, 1, 0, 1)});
    ASSERT_TRUE(serve(net));
    auto r = topology("127.1.0.1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Flat network of 127.1.0.1: 1 modules, 1 segments, 0 bridges\n"
              "\n"
              "Segments\n"
              "  Segment 127.1.0.1 (1 module)\n"
              "    127.1.0.1\n");
    EXPECT_EQ(r.err, "");
    r = topology("127.1.0.1", {"--json"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\"status\":0,\"modules\":1,\"unanswered\":[],\"bridges\":[],"),
              std::string::npos)
        << r.out;
    expectNothingLeft();
}

TEST_F(VeltrxTopology, ARepresentativeWhoseTableHoldsNoRowEndsWith217) {
    ASSERT_TRUE(serve(model::chainNetwork(3)));
    EXPECT_EQ(lab_->command("set 127.1.0.1 hubModuleRows.1 \"\""), "ok");
    auto begin = currentClock().nowMs();
    auto r = topology("127.1.0.1");
    EXPECT_LT(currentClock().nowMs() - begin, 10'000u);  // a silent one takes about 7 s
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "veltrx topology: no map of 127.1.0.1: Bad NMM table (217)\n");
    expectNothingLeft();
}

// A representative that answers its sysObjectID (given the device's 5 s), but its table
// only after the 3 s that the table is given, ends with 220 and no map, in about the time
// that a silent one takes.
TEST_F(VeltrxTopology, ARepresentativeWhoseTableTimesOutEndsWith220AndNoMap) {
    ASSERT_TRUE(serve(model::chainNetwork(3)));
    ASSERT_FALSE(IniFile::update(homeFile("VELTRX.INI"),
                                 [](IniFile& ini) { ini.set("Devices", "Timeout", "5"); }));
    EXPECT_EQ(lab_->command("fault 127.1.0.1 delay 3500"), "ok");
    auto begin = currentClock().nowMs();
    auto r = topology("127.1.0.1");
    EXPECT_LT(currentClock().nowMs() - begin, 10'000u);  // a silent one takes 5 to 8 s
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "veltrx topology: no map of 127.1.0.1: Some NMM in the Flatnet do not respond "
              "(220)\n");
    expectNothingLeft();
}

TEST_F(VeltrxTopology, ASilentModuleInAChainIsNamedAndTheMapIsIncomplete) {
    ASSERT_TRUE(serve(model::chainNetwork(5)));
    EXPECT_EQ(lab_->command("fault 127.1.0.3 drop"), "ok");
    auto r = topology("127.1.0.1");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find("127.1.0.3  (did not answer)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nDid not answer\n  127.1.0.3\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "veltrx topology: the map is incomplete: Some NMM in the Flatnet do not respond "
              "(220); did not answer: 127.1.0.3\n");
    expectNothingLeft();
}

TEST_F(VeltrxTopology, AStandbyBridgesCloudIsListedWithTheSegments) {
    auto net = model::sampleNetwork();  // holds a standby bridge
    ASSERT_TRUE(serve(net));
    auto r = topology("127.1.0.1");
    EXPECT_EQ(r.code, 0) << r.err;
    // Every cloud a port names is in the segment list.
    std::size_t at = 0;
    while ((at = r.out.find("segment cloud ", at)) != std::string::npos) {
        auto end = r.out.find_first_of(" \n", at + 14);
        std::string name = r.out.substr(at + 8, end - at - 8);
        EXPECT_NE(r.out.find("  Segment " + name + " (no module; reached by "), std::string::npos)
            << name << "\n"
            << r.out;
        at = end;
    }
    EXPECT_EQ(r.out.find("segment unnamed"), std::string::npos) << r.out;
    // A record that stands for no bridge is no bridge of the JSON either.
    r = topology("127.1.0.1", {"--json"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.find("\"address\":\"\",\"number\""), std::string::npos) << r.out;
    expectNothingLeft();
}

TEST_F(VeltrxTopology, KilledMidRequestItEndsItsServer) {
    auto net = model::sampleNetwork();
    ASSERT_TRUE(serve(net));
    EXPECT_EQ(lab_->command("fault 127.1.0.3 drop"), "ok");  // keeps the request going
    for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
        pid_t pid = start({"127.1.0.1"});
        ASSERT_TRUE(eventually(
            [] { return !FindWindows("Ethernet Topology Server Class").empty(); }, 30'000));
        ::kill(pid, signal);
        auto r = finish(pid);
        EXPECT_EQ(r.code, signal == SIGKILL ? -SIGKILL : 128 + signal) << signal;
        // Killed outright, it cannot: the server notices that its client has gone.
        expectNothingLeft();
    }
}

// A plain snmpd answers its own sysObjectID and no hub object: the walk of the module
// table comes back empty. With a pass_persist script that answers a module table of
// cut rows, the walk fails on a value it cannot read. Either is a bad table.
TEST_F(VeltrxTopology, APlainSnmpdAsRepresentativeEndsWithAStatus) {
    auto script = home_.path() / "cut-rows.sh";
    std::ofstream(script)
        << "#!/bin/sh\n"
           "while read cmd; do\n"
           "  case \"$cmd\" in\n"
           "    PING) echo PONG ;;\n"
           "    get|getnext) read oid\n"
           "      if [ \"$cmd\" = getnext ] || [ \"$oid\" = .1.3.6.1.4.1.32473.1.10.1.1 ]; "
           "then\n"
           "        echo .1.3.6.1.4.1.32473.1.10.1.1; echo string; echo ab\n"
           "      else echo NONE; fi ;;\n"
           "    *) echo NONE ;;\n"
           "  esac\n"
           "done\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string variants[] = {
        "",
        "pass_persist .1.3.6.1.4.1.32473.1.10 " + script.string() + "\n",
    };
    for (const auto& extra : variants) {
        veltrx::testing::Snmpd snmpd(home_.path() / strprintf("snmpd%zu", extra.size()), extra);
        if (!snmpd.available()) GTEST_SKIP() << "snmpd is not unpacked";
        ASSERT_TRUE(usePort(snmpd.port()));
        auto begin = currentClock().nowMs();
        auto r = topology("127.0.0.1");
        EXPECT_LT(currentClock().nowMs() - begin, 10'000u) << extra;  // a silent one: about 7 s
        EXPECT_EQ(r.code, 1) << extra;
        EXPECT_EQ(r.err, "veltrx topology: no map of 127.0.0.1: Bad NMM table (217)\n") << extra;
        expectNothingLeft();
    }
}

// A hub module of our own, written from docs/hub-objects.md alone: snmpd on its own
// address, its module and bridge tables (hex rows of one value each) served by a
// pass_persist script.
class TableAgent {
  public:
    TableAgent(const std::filesystem::path& folder, const std::string& address, std::uint16_t port,
               const std::string& moduleRows, const std::string& bridgeRows) {
        std::filesystem::create_directories(folder);
        auto script = folder / "tables.sh";
        const std::string base = ".1.3.6.1.4.1.32473.1";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "answer() { echo \"$1\"; echo octet; echo \"$2\"; }\n"
                                 "while read cmd; do\n"
                                 "  case \"$cmd\" in\n"
                                 "    PING) echo PONG ;;\n"
                                 "    get) read oid; echo NONE ;;\n"
                                 "    getnext) read oid\n"
                                 "      case \"$oid\" in\n"
                              << "        " << base << ".11.1.1*|" << base << ".11.1.[2-9]*|"
                              << base << ".1[2-9]*|" << base << ".[2-9]*) echo NONE ;;\n"
                              << "        " << base << ".10.1.[1-9]*|" << base << ".10.[2-9]*|"
                              << base << ".11*) answer " << base << ".11.1.1 '" << bridgeRows
                              << "' ;;\n"
                              << "        *) answer " << base << ".10.1.1 '" << moduleRows
                              << "' ;;\n"
                                 "      esac ;;\n"
                                 "    *) echo NONE ;;\n"
                                 "  esac\n"
                                 "done\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream(folder / "snmpd.conf")
            << "agentaddress udp:" << address << ":" << port << "\n"
            << "rocommunity public\npass_persist " << base << " " << script.string() << "\n";
        auto program = veltrx::testing::peerProgram("snmpd", "snmpd");
        available_ = std::filesystem::exists(program) &&
                     daemon_.start(program,
                                   {"-f", "-Lo", "-C", "-c", (folder / "snmpd.conf").string(), "-M",
                                    "/dev/null"},
                                   folder);
        for (int i = 0; available_ && i < 100; ++i) {
            std::string cmd = "snmpget -v1 -c public -r0 -t0.2 " + address + ":" +
                              std::to_string(port) + " 1.3.6.1.2.1.1.2.0 >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        available_ = false;
    }
    bool available() const { return available_; }

  private:
    bool available_ = false;
    veltrx::testing::PeerDaemon daemon_;
};

// A module table row in hex: chunk 1, then the 26-byte entry.
std::string moduleRow(std::uint8_t slot, std::uint8_t port, std::uint8_t last, std::uint8_t seen,
                      std::uint8_t groups) {
    return strprintf(
        "00 01 %02x %02x 01 7f 00 00 %02x 00 00 00 00 00 00 02 00 00 00 00 %02x 05 01 01 %02x 05 "
        "%02x 02 ",
        slot, port, last, last, seen, groups);
}
// The bridge table of a module that hears none: one entry naming itself with slot 0.
std::string noBridgeRow(std::uint8_t last) {
    std::string row = strprintf("00 01 01 7f 00 00 %02x", last);
    for (int i = 0; i < 34; ++i) row += " 00";
    return row;
}

// The representative lists itself in the group of the other module: that module has no
// ancestor, and the network two roots.
TEST_F(VeltrxTopology, TwoRootsFailWith222) {
    auto port = veltrx::testing::freeUdpPort();
    TableAgent rep(home_.path() / "rep", "127.0.0.1", port,
                   moduleRow(1, 1, 1, 0, 1) + moduleRow(2, 1, 1, 2, 0) + moduleRow(2, 1, 2, 2, 0),
                   noBridgeRow(1));
    TableAgent other(home_.path() / "other", "127.0.0.2", port,
                     moduleRow(1, 1, 2, 0, 1) + moduleRow(1, 1, 1, 1, 0), noBridgeRow(2));
    if (!rep.available() || !other.available()) GTEST_SKIP() << "snmpd is not unpacked";
    ASSERT_TRUE(usePort(port));
    auto r = topology("127.0.0.1");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "veltrx topology: no map of 127.0.0.1: Internal error, unable to build topology map "
              "(222)\n");
    expectNothingLeft();
}

}  // namespace
}  // namespace veltrx::topo
