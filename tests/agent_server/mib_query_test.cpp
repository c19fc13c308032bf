// The typed query against the lab: a sparse table walked into rows that never mix, a
// long column that fills many result areas, and gets at one instance; and the rows of
// reply blocks laid out by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "agent_server/mib_query.h"
#include "services/mib/golvan.h"
#include "tests/agent_server/agent_fixture.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"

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

// One line a row: its instance, a colon, then the values in order of their names, whatever order
// the query asked in. A row without an instance, as a get returns, starts with the bare colon.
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
        // A failed start returns from SetUp here, so the translator is never opened on a port
        // nobody serves.
        ASSERT_TRUE(lab.start(home_.path() / "lab", kNetwork));
        openTranslator(lab.port());
    }
    // Waits for a query's answer.
    std::optional<MibResult> wait(std::optional<MibResult>& slot) {
        // If no answer comes in time the slot is still empty, and the caller's ASSERT_TRUE on the
        // returned copy fails.
        waitUntil([&] { return slot.has_value(); }, in(20000));
        return slot;
    }
    LabProcess lab;
};

TEST_F(Query, ASparseTableIsWalkedIntoRowsThatNeverMix) {
    CAgentSrv& a = agent(ipAddress(127, 0, 30, 1));
    MibQuery query(a);
    std::optional<MibResult> got;
    // A return of 0 means only that the walk has begun; the rows come later through the callback,
    // which must find got still alive.
    ASSERT_EQ(query.walk({"ifDescr", "ifType", "ifOperStatus", "ifOutOctets"},
                         [&](const MibResult& r) { got = r; }),
              0);
    ASSERT_TRUE(wait(got));
    EXPECT_EQ(got->status, 0);
    // After row 1 the next ifDescr is in row 3 but the next ifType is in row 2. Each value has to
    // be filed under the instance it came with, not under the step that fetched it, or gamma would
    // land beside type 9.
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
    // The walk and both gets are under way before the first wait, so each answer has to find its
    // own callback among the three.
    ASSERT_EQ(query.walk({"ifIndex"}, [&](const MibResult& r) { walked = r; }), 0);
    INSTANCEBLOCK row{};
    row.integer = 42;
    ASSERT_EQ(query.get({"sysName", "ifDescr", "ifAdminStatus"}, &row,
                        [&](const MibResult& r) { one = r; }),
              0);
    // The same block is changed right after the first get, so that get must take the row number
    // during the call for its answer to show port 42. Row 121 is one past the last of the 120
    // interfaces.
    row.integer = 121;
    ASSERT_EQ(query.get({"ifDescr"}, &row, [&](const MibResult& r) { missing = r; }), 0);
    ASSERT_TRUE(wait(walked));
    ASSERT_TRUE(wait(one));
    ASSERT_TRUE(wait(missing));

    EXPECT_EQ(walked->status, 0);
    // The rows must be 1 to 120 without a gap or a repeat, although they arrive in several
    // replies.
    ASSERT_EQ(walked->rows.size(), 120u);
    for (std::size_t i = 0; i < 120; ++i) {
        EXPECT_EQ(walked->rows[i].instance, ObjectId{static_cast<std::uint32_t>(i + 1)});
        EXPECT_EQ(walked->rows[i].values.at("ifIndex").number, static_cast<std::int64_t>(i + 1));
    }
    EXPECT_EQ(one->status, 0);
    // sysName is a scalar, so the row number given for the other two names must not be applied to
    // it.
    EXPECT_EQ(shown(*one), ": ifAdminStatus=up ifDescr=port 42 sysName=long\n");
    EXPECT_EQ(missing->status, 0x346B);
    EXPECT_TRUE(missing->rows.empty());

    // The name is refused within the call, so no callback is kept and nothing is left pending.
    EXPECT_EQ(query.get({"noSuchObject"}, nullptr, [](const MibResult&) {}), MIB_ERR_UNKNOWN);
    EXPECT_EQ(query.pending(), 0u);
}

// A reply block of two rows of an enumerated integer and an 8-character text, its list
// and, for a walk, a row count; cut short by `missing` bytes.
class ReplyRows : public MessagingTest {
  protected:
    // Builds the block in the order header, instance block, row count, rows. The list of
    // descriptions is a block of its own that the header names, and withList false leaves that
    // name empty.
    HGLOBAL reply(std::size_t missing = 0, bool withList = true) {
        std::vector<stOBJECTDESC> descs(2);
        mib::MibObject status{"ifOperStatus", {1, 3, 6, 1, 2, 1, 2, 2, 1, 8}};
        mib::MibObject text{"ifDescr", {1, 3, 6, 1, 2, 1, 2, 2, 1, 2}};
        text.type = mib::ObjectType::DisplayString;
        text.size = 8;
        mib::describeObject(status, descs[0]);
        mib::describeObject(text, descs[1]);
        std::strcpy(descs[0].labels, "up(1),down(2)");
        // The text follows the integer directly, so its offset is the integer's field size and a
        // row is the sum of both fields.
        descs[1].valueOffset = descs[0].fieldSize;
        std::size_t rowSize = descs[0].fieldSize + descs[1].fieldSize;

        OwnedBlock list;
        if (withList) {
            list = OwnedBlock::alloc(kShareableFlags,
                                     sizeof(stVARBINDLIST) + 2 * sizeof(stOBJECTDESC));
            BlockLock l(list);
            stVARBINDLIST head{};
            head.magic = kVarBindListMagic;
            head.count = 2;
            head.rowSize = static_cast<std::uint16_t>(rowSize);
            l.bytes().put(0, ByteView(&head, sizeof head));
            l.bytes().put(sizeof head, ByteView(descs.data(), 2 * sizeof(stOBJECTDESC)));
        }
        constexpr std::size_t kParams = sizeof(INSTANCEBLOCK) + kRowCountField;
        // The missing bytes come off the end, so the last row's text is the first thing to go.
        std::size_t size = xltr::kShortHeaderSize + kParams + 2 * rowSize - missing;
        OwnedBlock block = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
        BlockLock b(block);
        MutableByteView all = b.bytes();
        auto* r = all.record<xltr::stXLTR_REQUEST>(0);
        if (!r) {
            ADD_FAILURE() << "no block for the reply";
            return kNoBlock;
        }
        r->xr_format = xltr::kShortHeaderFormat;
        // The reply carries its list's handle in xr_trapFlags, and the reader finds the
        // descriptions through it.
        r->xr_trapFlags = raw(list.get());
        r->xr_paramSize = kParams;
        std::size_t values = xltr::kShortHeaderSize + kParams;
        // The count of 2 sits at the end of the parameters, just before the first row.
        all.putLe16(values - kRowCountField, 2);
        // 1 has a label in the first description and 7 has none, so 7 must be shown as a plain
        // number.
        const std::pair<std::uint32_t, const char*> rows[] = {{1, "alpha"}, {7, "be"}};
        for (std::size_t i = 0; i < 2; ++i) {
            std::size_t at = values + i * rowSize;
            all.putLe32(at, rows[i].first);
            std::size_t n = std::strlen(rows[i].second);
            // Within the text field the length is at offset 2 and the characters start at 4.
            all.putLe16(at + descs[0].fieldSize + 2, static_cast<std::uint16_t>(n));
            all.put(at + descs[0].fieldSize + 4, ByteView(rows[i].second, n));
        }
        (void)list.release();  // the reply names it, and goes with it
        return block.release();
    }
    static std::string shown(const std::vector<agent::MibRow>& rows) {
        std::string out;
        for (const auto& row : rows) {
            for (const auto& [name, v] : row.values)
                out +=
                    name + "=" + v.text + "(" + (v.number ? std::to_string(*v.number) : "-") + ") ";
            out += "\n";
        }
        return out;
    }
};

TEST_F(ReplyRows, EachRowsFieldsAreReadWhereTheirDescriptionsPlaceThem) {
    struct Case {
        bool walk;
        std::size_t missing;
        const char* rows;
    };
    // Without walk only the first row is read, though the block holds two and says so. With 13
    // bytes gone the second row's text no longer lies wholly in the block, while its integer still
    // does.
    const Case cases[] = {
        {true, 0, "ifDescr=alpha(-) ifOperStatus=up(1) \nifDescr=be(-) ifOperStatus=7(7) \n"},
        {false, 0, "ifDescr=alpha(-) ifOperStatus=up(1) \n"},
        // A row cut short keeps only the fields that lie wholly in the block.
        {true, 13, "ifDescr=alpha(-) ifOperStatus=up(1) \nifOperStatus=7(7) \n"},
    };
    for (const Case& c : cases) {
        OwnedReply h(reply(c.missing));
        auto rows = agent::readRows(mib::ReplyView(h.block), c.walk);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(shown(*rows), c.rows) << c.walk << " " << c.missing;
    }
}

TEST_F(ReplyRows, ABlockWithoutItsListOrHeaderCannotBeRead) {
    {
        OwnedReply h(reply(0, false));
        EXPECT_FALSE(agent::readRows(mib::ReplyView(h.block), false));
    }
    // A block of 64 bytes with nothing filled in, and no block at all, give an empty optional,
    // which a caller can tell from a reply with no rows.
    OwnedBlock tiny = OwnedBlock::alloc(kShareableFlags, 64);
    EXPECT_FALSE(agent::readRows(mib::ReplyView(tiny.get()), true));
    EXPECT_FALSE(agent::readRows(mib::ReplyView(kNoBlock), false));
}

}  // namespace
}  // namespace veltrx::testing
