// CAgentSrv against a real snmpd, by name: identification, gets, sets, column walks that
// overflow their result area and are sent again, and the status words of failures.
#include <gtest/gtest.h>

#include "tests/agent_server/agent_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::testing {
namespace {

// bigLine names a string column whose identifier already holds a fixed part of the row index, so
// the integer that an INSTANCEBLOCK sets is its last number. labMissing is known to the catalogue
// but not to snmpd, which lets a request for it leave the agent server and fail at the agent.
const char* const kObjects =
    "object\tbigLine\t1.3.6.1.4.1.8072.1.3.2.4.1.2.3.98.105.103\tstring\t8\tinteger\tread\t-\t*\n"
    "object\tlabMissing\t1.3.6.1.4.1.32473.99.1\tinteger\t-\tscalar\tread\t-\t*\n";

class AgentSnmpd : public AgentTest {
  protected:
    void SetUp() override {
        AgentTest::SetUp();
        snmpd = std::make_unique<Snmpd>(home_.path() / "snmpd");
        // GTEST_SKIP returns from SetUp, so without snmpd neither the catalogue nor the translator
        // is set up and the test body does not run.
        if (!snmpd->available()) GTEST_SKIP() << "snmpd could not be started";
        extendCatalogue(kObjects);
        openTranslator(snmpd->port());
    }
    std::string tool(const std::string& name, const std::string& args) {
        // -Oqv prints bare values, one a line, which is the form walkAll gathers its rows in; the
        // two can then be compared as text.
        return toolValues(name + " -v1 -On -Oqv -c public " + snmpd->endpoint() + " " + args);
    }
    // Every row of a walk, one a line, sending the block again after each full area.
    // The count of replies goes to *parts.
    std::string walkAll(CAgentSrv& a, int kind, const char* names, int count,
                        const INSTANCEBLOCK* start, const INSTANCEBLOCK* end, int* parts,
                        std::uint16_t* lastStatus) {
        std::uint16_t id = 0;
        // Only RK_RANGEWALK passes start and end on; for another kind both are ignored.
        int rc = kind == RK_RANGEWALK ? a.iSendRangeRequest(nullptr, kReplyMessage, names, count,
                                                            nullptr, kind, start, end, &id, 1, 1, 1)
                                      : a.iSendRequestEx(nullptr, kReplyMessage, names, count,
                                                         nullptr, kind, nullptr, &id, 1, 1, 1);
        EXPECT_EQ(rc, 0);
        std::string out;
        *parts = 0;
        // One round for each reply. The id is checked against the latest request, since
        // iResendRequest writes the new one into id. A missing reply ends the walk with a marker
        // in the text, so the caller's comparison fails and shows the rows that did arrive.
        for (;;) {
            auto r = nextReply();
            if (!r) return out + "(no reply)";
            ++*parts;
            EXPECT_EQ(r->id, id);
            out += MibTranslatorTest::rows(r->block);
            *lastStatus = r->status;
            // The high byte of the status word is the translator's own status, as 0x34, which is
            // 52, in 0x346B. Anything but a full area ends the walk, and the block is freed here.
            if (r->status >> 8 != xltr::XS_AREA_FULL) {
                vFreeSnmpHandle(r->block);
                return out;
            }
            // The block goes back to the agent server to carry on from where the area filled, so
            // it must not be freed on this path.
            EXPECT_EQ(a.iResendRequest(nullptr, kReplyMessage, r->block, &id, kind), 0);
        }
    }
    std::unique_ptr<Snmpd> snmpd;
};

TEST_F(AgentSnmpd, IdentifiesTheAgentAndGetsSeveralObjectsByName) {
    CAgentSrv& a = agent(ipAddress(127, 0, 0, 1));
    AGENTDESC desc{};
    ASSERT_EQ(a.iGetAgentDescription(&desc), 0);
    EXPECT_STREQ(desc.szFamily, "Generic");
    std::uint32_t code = 0, family = 0, profile = 0;
    a.vGetProfileIds(&code, &family, &profile);
    EXPECT_EQ(profile, 1u);
    EXPECT_EQ(family, 1u);

    std::uint16_t id = 0;
    ASSERT_EQ(a.iSendRequestEx(nullptr, kReplyMessage, "sysDescr\nsysObjectID\nsysName", 3, nullptr,
                               RK_GET, nullptr, &id, 1, 1, 0),
              0);
    EXPECT_NE(id, 0);
    auto r = nextReply();
    ASSERT_TRUE(r);
    OwnedReply owned(r->block);
    EXPECT_EQ(r->window, asker);
    EXPECT_EQ(r->id, id);
    EXPECT_EQ(r->status, 0);
    std::string expected = tool("snmpget", "1.3.6.1.2.1.1.1.0 1.3.6.1.2.1.1.2.0 1.3.6.1.2.1.1.5.0");
    // snmpget ends each of its three values with a newline, while rowText puts tabs between fields
    // and none at the end; hence the tab added to it below.
    std::replace(expected.begin(), expected.end(), '\n', '\t');
    EXPECT_EQ(MibTranslatorTest::rowText(r->block) + "\t", expected);
    EXPECT_EQ(a.outstanding(), 0u);
}

TEST_F(AgentSnmpd, ASetChangesTheAgentAndAValueThatDoesNotFitTakesNoRequest) {
    CAgentSrv& a = agent(ipAddress(127, 0, 0, 1), kNoWindow, "public", 1);
    std::uint16_t id = 0;
    ASSERT_EQ(a.iSendSetRequest(nullptr, kReplyMessage, "sysContact\nsysLocation", 2,
                                "night shift\nshelf 3", nullptr, nullptr, &id, 1, 1, 0),
              0);
    auto r = nextReply();
    ASSERT_TRUE(r);
    OwnedReply owned(r->block);
    EXPECT_EQ(r->status, 0);
    // Read back with snmpget, not through the agent server, so a reply that merely repeats the
    // values cannot pass. Names and values pair up line by line.
    EXPECT_EQ(tool("snmpget", "1.3.6.1.2.1.1.4.0 1.3.6.1.2.1.1.6.0"), "night shift\nshelf 3\n");

    // The first value fits and the second has 256 characters, one more than a DisplayString may
    // hold. The whole set must be refused, not sent with its good half.
    std::string tooLong = "ok\n" + std::string(256, 'x');
    // ifAdminStatus is a table column and needs a row; the value has to be what fails there, not a
    // missing instance.
    INSTANCEBLOCK first{};
    first.integer = 1;
    struct Case {
        const char* names;
        std::string values;
        int result;
    };
    const Case cases[] = {
        {"sysContact\nsysLocation", tooLong, FT_ERR_TOOLONG},
        {"ifAdminStatus", "sideways", FT_ERR_VALUE},
        {"sysContact\nnoSuchName", "a\nb", MIB_ERR_UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.iSendSetRequest(nullptr, kReplyMessage, c.names, 0, c.values.c_str(), nullptr,
                                    &first, &id, 1, 1, 0),
                  c.result)
            << c.names;
        // Before the first case id still holds the number of the answered set, so zero shows that
        // a refused call clears it.
        EXPECT_EQ(id, 0);
        EXPECT_EQ(a.outstanding(), 0u);
    }
    EXPECT_EQ(tool("snmpget", "1.3.6.1.2.1.1.4.0"), "night shift\n");  // nothing was cut
}

TEST_F(AgentSnmpd, AColumnWalkThatOverflowsItsAreaManyTimesStillEqualsSnmpwalk) {
    CAgentSrv& a = agent(ipAddress(127, 0, 0, 1));
    a.vSetWalkArea(600);  // about 46 rows of 13 bytes
    int parts = 0;
    std::uint16_t last = 0;
    std::string rows = walkAll(a, RK_WALK, "bigLine", 1, nullptr, nullptr, &parts, &last);
    // A row lost or repeated where one area ends and the next begins would break this equality.
    EXPECT_EQ(rows, tool("snmpwalk", "1.3.6.1.4.1.8072.1.3.2.4.1.2.3.98.105.103"));
    EXPECT_GT(parts, 40);
    EXPECT_EQ(last, 0);

    INSTANCEBLOCK start{}, end{};
    start.integer = 150;
    end.integer = 1700;
    rows = walkAll(a, RK_RANGEWALK, "bigLine", 1, &start, &end, &parts, &last);
    std::string expected;
    for (int n = 150; n <= 1700; ++n) expected += std::to_string(n) + "\n";
    EXPECT_EQ(rows, expected);
    // 150 to 1700 is 1551 rows, and at about 46 an area that takes 34 replies.
    EXPECT_GT(parts, 30);
    EXPECT_EQ(a.outstanding(), 0u);
}

TEST_F(AgentSnmpd, NoAnswerAndAnUnknownObjectHaveTheirStatusWords) {
    CAgentSrv& a = agent(ipAddress(127, 0, 0, 1), kNoWindow, "public", 1);
    // snmpd drops a request with a community it does not know without answering, so this agent
    // looks like one that is not there.
    CAgentSrv& silent = agent(ipAddress(127, 0, 0, 1), kNoWindow, "not-the-community", 1);
    std::uint16_t id = 0;
    ASSERT_EQ(a.iSendRequestEx(nullptr, kReplyMessage, "sysName\nlabMissing", 2, nullptr, RK_GET,
                               nullptr, &id, 1, 1, 0),
              0);
    auto r = nextReply();
    ASSERT_TRUE(r);
    OwnedReply unknown(r->block);
    EXPECT_EQ(r->status, 0x346B);  // noSuchName
    {
        // The lock ends with this scope, before OwnedReply frees the block.
        BlockLock b(r->block);
        // Error indexes count from 1: sysName is there, and labMissing, second in the list, is at
        // fault.
        EXPECT_EQ(MibTranslatorTest::header(b).xr_errIndex, 2);
    }
    ASSERT_EQ(silent.iSendRequestEx(nullptr, kReplyMessage, "sysName", 1, nullptr, RK_GET, nullptr,
                                    &id, 1, 1, 0),
              0);
    // This reply comes only after the wait for the agent has been given up, hence the explicit
    // time.
    r = nextReply(5000);
    ASSERT_TRUE(r);
    OwnedReply none(r->block);
    EXPECT_EQ(r->status, 0x036A);
    // A name the catalogue does not have never leaves the agent server.
    EXPECT_EQ(a.iSendRequestEx(nullptr, kReplyMessage, "noSuchName", 1, nullptr, RK_GET, nullptr,
                               &id, 1, 1, 0),
              MIB_ERR_UNKNOWN);
}

}  // namespace
}  // namespace veltrx::testing
