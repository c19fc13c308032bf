// The lab as the snmp tools see it: devices on their own loopback addresses that answer
// get, get-next and set with communities, keep what is set, and show faults on demand.
#include <gtest/gtest.h>

#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::testing {
namespace {

// Starts a lab process with two devices, runs the Net-SNMP command line tools against it and
// compares the text they print. Faults, counts and direct sets go through the lab's own command
// channel, while tool() takes the network path. A fixture object is made for each test, so names
// and faults set in one do not carry over to the next. The last test needs no running lab: it
// starts the program on wrong descriptions and reads its message and exit status.
const char* const kNetwork =
    "[Device hub]\nAddress=127.0.50.1\nKind=generic\nInterfaces=3\nReadCommunity=peek\n"
    "WriteCommunity=poke\nsysLocation=rack 9\nifDescr.2=uplink\n"
    "[Device other]\nAddress=127.0.50.2\nKind=generic\nInterfaces=1\n";

class Lab : public MessagingTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the lab keeps its files under home_.
        MessagingTest::SetUp();
        ASSERT_TRUE(lab.start(home_.path() / "lab", kNetwork));
    }
    // No retries and a one second timeout make a silent device show as a single "Timeout"; with a
    // retry, a dropped request would be answered the second time and the fault would be hidden.
    // Numeric names and quick output give a line that can be compared whole, and stderr is joined
    // in because the tools report errors there.
    std::string tool(const std::string& name, const std::string& community,
                     const std::string& address, const std::string& args) {
        return commandOutput(name + " -v1 -r0 -t1 -On -Oq -c " + community + " " + address + ":" +
                             std::to_string(lab.port()) + " " + args + " 2>&1");
    }
    LabProcess lab;
};

TEST_F(Lab, SnmpwalkReadsADeviceCleanlyWithItsOwnValuesAndRunningCounters) {
    std::string walk = tool("snmpwalk", "peek", "127.0.50.1", "1.3.6.1.2.1");
    EXPECT_NE(walk.find(".1.3.6.1.2.1.1.6.0 \"rack 9\"\n"), std::string::npos) << walk;
    EXPECT_NE(walk.find(".1.3.6.1.2.1.2.2.1.2.2 \"uplink\"\n"), std::string::npos) << walk;
    EXPECT_NE(walk.find(".1.3.6.1.2.1.2.2.1.2.3 \"port 3\"\n"), std::string::npos) << walk;
    // The tool prints what it read before a failure, so the values found above do not prove that
    // the walk reached its end; these two checks do.
    EXPECT_EQ(walk.find("Timeout"), std::string::npos) << walk;
    EXPECT_EQ(walk.find("Error"), std::string::npos) << walk;
    // The other device is another agent, with the default communities.
    EXPECT_EQ(tool("snmpget", "public", "127.0.50.2", "1.3.6.1.2.1.1.5.0"),
              ".1.3.6.1.2.1.1.5.0 \"other\"\n");
    // Takes the number after the last blank of the printed line; stoul stops at the newline.
    auto counter = [&] {
        std::string v = tool("snmpget", "peek", "127.0.50.1", "1.3.6.1.2.1.2.2.1.10.1");
        return std::stoul(v.substr(v.rfind(' ') + 1));
    };
    unsigned long first = counter();
    EXPECT_TRUE(waitUntil([&] { return counter() > first; }, in(5000), 10)) << "the counter runs";
}

TEST_F(Lab, SetsNeedTheWriteCommunityAndTheObjectsTypeAndAreKept) {
    struct Case {
        const char* community;
        const char* args;
        const char* says;  // a part of what snmpset prints
    };
    // The order matters: the first case renames the device, and the get after the loop shows that
    // the four refused sets left that name in place. A wrong type or object gets an SNMP error,
    // but a community that may not write gets no answer at all, hence "Timeout".
    const Case cases[] = {
        {"poke", "1.3.6.1.2.1.1.5.0 s renamed", "renamed"},
        {"poke", "1.3.6.1.2.1.1.5.0 i 5", "badValue"},
        {"poke", "1.3.6.1.2.1.1.1.0 s x", "noSuchName"},  // not writable
        {"peek", "1.3.6.1.2.1.1.5.0 s x", "Timeout"},     // the read community sets nothing
        {"wrong", "1.3.6.1.2.1.1.5.0 s x", "Timeout"},
    };
    for (const Case& c : cases)
        EXPECT_NE(tool("snmpset", c.community, "127.0.50.1", c.args).find(c.says),
                  std::string::npos)
            << c.community << " " << c.args;
    EXPECT_EQ(tool("snmpget", "poke", "127.0.50.1", "1.3.6.1.2.1.1.5.0"),
              ".1.3.6.1.2.1.1.5.0 \"renamed\"\n");  // the write community reads too
}

TEST_F(Lab, CommandsSetValuesCountRequestsAndShowFaults) {
    EXPECT_EQ(lab.command("set hub ifDescr.3 backbone"), "ok");
    EXPECT_EQ(lab.command("set hub ifType.1 sideways"), "error bad value");
    EXPECT_EQ(lab.command("set nobody sysName x"), "error no device nobody");
    EXPECT_EQ(tool("snmpget", "peek", "127.0.50.1", "1.3.6.1.2.1.2.2.1.2.3"),
              ".1.3.6.1.2.1.2.2.1.2.3 \"backbone\"\n");
    // The one snmpget above is the only request sent to this address so far, and commands do not
    // count. Another tool call before this line would change the number.
    EXPECT_EQ(lab.command("count 127.0.50.1"), "count 1");

    const std::string get = "1.3.6.1.2.1.1.5.0";
    // The 1 is the number of requests affected: the first get is lost and the next one is
    // answered.
    EXPECT_EQ(lab.command("fault hub drop 1"), "ok");
    EXPECT_NE(tool("snmpget", "peek", "127.0.50.1", get).find("Timeout"), std::string::npos);
    EXPECT_EQ(tool("snmpget", "peek", "127.0.50.1", get), ".1.3.6.1.2.1.1.5.0 \"hub\"\n");
    EXPECT_EQ(lab.command("fault hub garble 1"), "ok");
    EXPECT_NE(tool("snmpget", "peek", "127.0.50.1", get).find("Timeout"), std::string::npos);
    // 1500 ms is longer than the tool's one second, so the answer comes too late. This fault holds
    // until "none" clears it.
    EXPECT_EQ(lab.command("fault hub delay 1500"), "ok");
    EXPECT_NE(tool("snmpget", "peek", "127.0.50.1", get).find("Timeout"), std::string::npos);
    EXPECT_EQ(lab.command("fault hub none"), "ok");
    EXPECT_EQ(tool("snmpget", "peek", "127.0.50.1", get), ".1.3.6.1.2.1.1.5.0 \"hub\"\n");
    EXPECT_EQ(lab.command("fault hub sideways"), "error unknown fault sideways");
}

TEST(LabNetwork, AWrongDescriptionIsRefusedWithItsFileAndSection) {
    TempHome home;
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"[Device a]\nAddress=10.0.0.1\n", "[Device a]: Address must be a 127.x.y.z address"},
        {"[Device a]\nAddress=127.0.0.9\n[Device b]\nAddress=127.0.0.9\n",
         "[Device b]: Address is used twice"},
        {"[Device a]\nAddress=127.0.0.9\nKind=toaster\n", "[Device a]: unknown Kind toaster"},
        {"[Device a]\nAddress=127.0.0.9\nnoSuchObject=1\n", "[Device a]: no catalogue object"},
    };
    // Without the variable the program is looked for in bin, relative to the current directory.
    const char* bin = std::getenv("TRELLANOR_BIN");
    for (const Case& c : cases) {
        // The same file is used for each case; opening it for output cuts the old text, and the
        // temporary stream closes it before the program starts.
        auto file = home.path() / "NET.INI";
        std::ofstream(file) << c.text;
        // The captured text is all that comes back, so the shell appends the exit status as "rc=1"
        // for the check below.
        std::string out =
            commandOutput(shellQuoted(std::string(bin ? bin : "bin") + "/lab") + " --network " +
                          shellQuoted(file.string()) + " --list 2>&1; echo rc=$?");
        EXPECT_NE(out.find(file.string() + ": " + c.says), std::string::npos) << out;
        EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace veltrx::testing
