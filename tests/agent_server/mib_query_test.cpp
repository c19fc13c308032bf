// The typed query against the lab: a sparse table walked into rows that never mix, a
// long column that fills many result areas, and gets at one instance.
#include <gtest/gtest.h>

#include "agent_server/mib_query.h"
#include "tests/agent_server/agent_fixture.h"
#include "tests/support/lab_fixture.h"

namespace veltrx::testing {
namespace {

using agent::MibQuery;
using agent::MibResult;

// Rows 1 to 3 of an interfaces table, each column holding some of them.
const char* const kNetwork =
    "[Device sparse]\nAddress=127.0.30.1\nKind=generic\nInterfaces=0\n"
    "ifDescr.1=alpha\nifDescr.3=gamma\nifType.1=6\nifType.2=9\n"
    "ifOperStatus.2=down\nifOperStatus.3=up\nifOutOctets.2=77\n"
    "[Device long]\nAddress=127.0.30.2\nKind=generic\nInterfaces=120\n";

std::string shown(const MibResult& r) {
    std::string out;
    for (const auto& row : r.rows) {
        out += formatObjectId(row.instance) + ":";
        for (const auto& [name, v] : row.values) out += " " + name + "=" + v.text;
        out += "\n";
    }
    return out;
}

class Query : public AgentTest {
  protected:
    void SetUp() override {
        AgentTest::SetUp();
        ASSERT_TRUE(lab.start(home_.path() / "lab", kNetwork));
        openTranslator(lab.port());
    }
    // Waits for a query's answer.
    std::optional<MibResult> wait(std::optional<MibResult>& slot) {
        waitUntil([&] { return slot.has_value(); }, in(20000));
        return slot;
    }
    LabProcess lab;
};

TEST_F(Query, ASparseTableIsWalkedIntoRowsThatNeverMix) {
    CAgentSrv& a = agent(ipAddress(127, 0, 30, 1));
    MibQuery query(a);
    std::optional<MibResult> got;
    ASSERT_EQ(query.walk({"ifDescr", "ifType", "ifOperStatus", "ifOutOctets"},
                         [&](const MibResult& r) { got = r; }),
              0);
    ASSERT_TRUE(wait(got));
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(shown(*got),
              "1: ifDescr=alpha ifType=ethernet-csmacd\n"
              "2: ifOperStatus=down ifOutOctets=77 ifType=iso88025-tokenRing\n"
              "3: ifDescr=gamma ifOperStatus=up\n");
    EXPECT_EQ(got->rows[1].values.at("ifOutOctets").number, 77);
    EXPECT_EQ(query.pending(), 0u);
    EXPECT_EQ(a.outstanding(), 0u);
}

TEST_F(Query, ALongColumnGoesOnAfterEveryFullAreaAndGetsReadOneInstance) {
    CAgentSrv& a = agent(ipAddress(127, 0, 30, 2));
    MibQuery query(a);
    std::optional<MibResult> walked, one, missing;
    ASSERT_EQ(query.walk({"ifIndex"}, [&](const MibResult& r) { walked = r; }), 0);
    INSTANCEBLOCK row{};
    row.integer = 42;
    ASSERT_EQ(query.get({"sysName", "ifDescr", "ifAdminStatus"}, &row,
                        [&](const MibResult& r) { one = r; }),
              0);
    row.integer = 121;
    ASSERT_EQ(query.get({"ifDescr"}, &row, [&](const MibResult& r) { missing = r; }), 0);
    ASSERT_TRUE(wait(walked));
    ASSERT_TRUE(wait(one));
    ASSERT_TRUE(wait(missing));

    EXPECT_EQ(walked->status, 0);
    ASSERT_EQ(walked->rows.size(), 120u);
    for (std::size_t i = 0; i < 120; ++i) {
        EXPECT_EQ(walked->rows[i].instance, ObjectId{static_cast<std::uint32_t>(i + 1)});
        EXPECT_EQ(walked->rows[i].values.at("ifIndex").number, static_cast<std::int64_t>(i + 1));
    }
    EXPECT_EQ(one->status, 0);
    EXPECT_EQ(shown(*one), ": ifAdminStatus=up ifDescr=port 42 sysName=long\n");
    EXPECT_EQ(missing->status, 0x346B);
    EXPECT_TRUE(missing->rows.empty());

    EXPECT_EQ(query.get({"noSuchObject"}, nullptr, [](const MibResult&) {}), MIB_ERR_UNKNOWN);
    EXPECT_EQ(query.pending(), 0u);
}

}  // namespace
}  // namespace veltrx::testing
