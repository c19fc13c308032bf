// The translator against a real snmpd on loopback, checked against snmpget and snmpwalk.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "tests/support/snmp_peers.h"
#include "tests/translator/column_walk.h"
#include "tests/translator/translator_fixture.h"
#include "translator/template_builder.h"

namespace veltrx::testing {
namespace {

using namespace xltr;

// Runs the translator's requests against a live snmpd and compares the replies with what the
// snmpget and snmpwalk commands print. The fixture starts the daemon first, because the translator
// is opened with its port. A test builds a request with fields(), posts it through ask(), and
// reads status and values out of the block that comes back. The request names either a template of
// the test library by number or, with kInlineTemplateBit, one that leads its own parameters.
// Without a daemon the tests are skipped.
class SnmpdTest : public TranslatorTest {
  protected:
    void SetUp() override {
        TranslatorTest::SetUp();
        snmpd = std::make_unique<Snmpd>(home_.path() / "snmpd");
        if (!snmpd->available()) GTEST_SKIP() << "snmpd could not be started";
        openTranslator(snmpd->port());
    }
    RequestFields fields(std::uint16_t service, std::vector<std::uint8_t> params,
                         std::uint16_t bufferSize, const char* community = "public") {
        RequestFields s;
        s.requestNumber = ++number;
        s.service = service;
        s.parameters = std::move(params);
        s.bufferSize = bufferSize;
        s.agent = ipAddress(127, 0, 0, 1);
        s.community = community;
        return s;
    }
    // Error output is merged in, so a failed command shows up in the text that a test compares or
    // prints.
    std::string snmp(const std::string& tool, const std::string& args) {
        return commandOutput(tool + " -v1 -On -Oq -c public " + snmpd->endpoint() + " " + args +
                             " 2>&1");
    }
    // The values that snmpwalk prints for a column, one a line, without quotes.
    std::string walkValues(const std::string& column) {
        std::string out;
        std::istringstream lines(
            commandOutput("snmpwalk -v1 -Oqv -c public " + snmpd->endpoint() + " " + column));
        for (std::string line; std::getline(lines, line);) {
            // The length check keeps a line that is a single quote mark from being cut as if it
            // were a quoted pair.
            if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
                line = line.substr(1, line.size() - 2);
            out += line + "\n";
        }
        return out;
    }
    std::unique_ptr<Snmpd> snmpd;
    std::uint16_t number = 0;
};

// Reads up to the first zero byte, so the field must hold one at or after the offset.
std::string textAt(const std::vector<std::uint8_t>& v, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(v.data() + offset));
}
// Lowest byte first: 0A 00 00 00 gives 10. The top byte is widened before the shift so that a
// value of 128 or more does not run into the sign of an int.
std::uint32_t le32(const std::vector<std::uint8_t>& v, std::size_t offset) {
    return v[offset] | v[offset + 1] << 8 | v[offset + 2] << 16 |
           std::uint32_t(v[offset + 3]) << 24;
}

TEST_F(SnmpdTest, GetsScalarsByALibraryTemplateAsSnmpgetDoes) {
    // Service 1 of the test library puts the text at 0 to 255 and the time ticks at 256 to 259,
    // hence 260 bytes.
    HGLOBAL h = ask(fields(1, {}, 260));
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    auto values = replyValues(h, 0);
    std::string expected = snmp("snmpget", "1.3.6.1.2.1.1.1.0");
    EXPECT_NE(expected.find(textAt(values, 0)), std::string::npos) << expected;
    EXPECT_GT(le32(values, 256), 0u);  // sysUpTime
}

TEST_F(SnmpdTest, AnUnfixedGetComesBackInABlockOfItsOwnAndASetChangesTheAgent) {
    std::string contact = "ops desk 7";
    TemplateBuilder set(XOP_SET);
    // The size is the exact length of the text, 10 bytes here, so no padding or closing zero is
    // written to the agent.
    set.scalar("1.3.6.1.2.1.1.4", XT_OCTETS, 0, static_cast<std::uint16_t>(contact.size()));
    RequestFields s = fields(kInlineTemplateBit, set.build(), 32, "private");
    s.values.assign(contact.begin(), contact.end());
    HGLOBAL h = ask(s);
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    EXPECT_NE(snmp("snmpget", "1.3.6.1.2.1.1.4.0").find("ops desk 7"), std::string::npos);

    TemplateBuilder get(XOP_GET);
    get.scalar("1.3.6.1.2.1.1.4", XT_STRING, 0, 32);
    RequestFields g = fields(kInlineTemplateBit, get.build(), 32);
    g.fixedBuffer = false;
    HGLOBAL posted = makeRequest(g);
    ASSERT_TRUE(IsBlock(posted));
    // ask() is bypassed here because the test needs the handle that it posted, to compare it with
    // the reply's. The reply window therefore has to be written into the request by hand, low byte
    // first.
    BlockLock(posted).data()[1] = static_cast<std::uint8_t>(raw(window));  // reply window
    BlockLock(posted).data()[2] = static_cast<std::uint8_t>(raw(window) >> 8);
    ASSERT_EQ(iSendXltrRequest(posted), 0);
    HGLOBAL back = next();
    ASSERT_NE(back, kNoBlock);
    EXPECT_NE(back, posted);
    // With an unfixed buffer the answer arrives in another block, and the posted handle is no
    // longer valid by then.
    EXPECT_FALSE(IsBlock(posted));
    EXPECT_EQ(replyStatus(back), XS_OK);
    EXPECT_EQ(textAt(replyValues(back, 0), 0), "ops desk 7");
}

TEST_F(SnmpdTest, AnUnknownObjectIsNoSuchNameAndAWrongCommunityTimesOut) {
    TemplateBuilder get(XOP_GET);
    get.scalar("1.3.6.1.2.1.1.99", XT_INTEGER, 0, 4);
    HGLOBAL h = ask(fields(kInlineTemplateBit, get.build(), 4));
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), 52);
    {
        BlockLock lock(h);
        auto* r = lock.record<stXLTR_REQUEST>();
        ASSERT_NE(r, nullptr);
        // SNMP counts the variables of a request from 1, and this request has just one.
        EXPECT_EQ(r->xr_errIndex, 1);
    }

    TemplateBuilder descr(XOP_GET);
    descr.scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 64);
    RequestFields wrong = fields(kInlineTemplateBit, descr.build(), 64, "not-a-community");
    // An agent does not answer a version 1 request with an unknown community, so the timeout is
    // the sole sign of it. 400 ms keeps the test short and well inside the 10 s that ask() waits.
    wrong.timeoutMs = 400;
    HGLOBAL t = ask(wrong);
    ASSERT_NE(t, kNoBlock);
    EXPECT_EQ(replyStatus(t), XS_TIMEOUT);
}

TEST_F(SnmpdTest, GetNextDescribesWhatCameBack) {
    TemplateBuilder next(XOP_GETNEXT);
    next.scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 0);  // sysDescr.0: next is sysObjectID.0
    std::vector<std::uint8_t> params = next.build(128);
    // The size must agree with the 128 given to build(), which covers template and spare room
    // together.
    params.resize(128);  // room for the identifiers that come back
    HGLOBAL h = ask(fields(kInlineTemplateBit, params, 0));
    ASSERT_NE(h, kNoBlock);
    ASSERT_EQ(replyStatus(h), XS_OK);
    BlockLock lock(h);
    auto* r = lock.record<stXLTR_REQUEST>();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->xr_hData, 0);
    // The steps follow the short header, and the second one describes the value that came back.
    const auto* step = lock.record<stSVC_STEP>(kShortHeaderSize + sizeof(stSVC_STEP));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->code, XT_OID);
    // The returned identifier now stands in the template's pool.
    ByteView pool = *lock.view().sub(kShortHeaderSize, lock.size() - kShortHeaderSize);
    // An identifier in the pool is a 16-bit count followed by 16-bit parts, and step->oid counts
    // from the start of the parameters. Part 7, counting from 0, lies at 2 + 2 * 7 = 16 bytes; in
    // 1.3.6.1.2.1.1.2.0 it is the 2 that tells sysObjectID from sysDescr.
    std::uint16_t count = *pool.le16(step->oid);
    ASSERT_EQ(count, 9);
    EXPECT_EQ(*pool.le16(step->oid + 2 + 2 * 7), 2);  // 1.3.6.1.2.1.1.2.0
    BlockLock values(toBlock(r->xr_hData));
    ByteView v = values.view();
    std::string expected = snmp("snmpget", "1.3.6.1.2.1.1.2.0");
    std::ostringstream got;
    got << ".1";
    // The value has the same form, count first. Part 0 is already written as the leading .1, so
    // the loop starts at 1.
    for (std::size_t i = 1; i < *v.le16(0); ++i) got << "." << *v.le16(2 + 2 * i);
    EXPECT_NE(expected.find(got.str()), std::string::npos) << expected << " vs " << got.str();
}

TEST_F(SnmpdTest, WalksATableIndexedByIntegerAsSnmpwalkDoes) {
    // The six parameter bytes are the index (4), zero to start at the top of the table, and the
    // row count (2). The area holds 64 rows of 68 bytes.
    HGLOBAL h = ask(fields(2, std::vector<std::uint8_t>(6), 68 * 64));
    ASSERT_NE(h, kNoBlock);
    ASSERT_EQ(replyStatus(h), XS_OK);
    BlockLock lock(h);
    std::uint16_t rows = *lock.view().le16(kShortHeaderSize + 4);
    auto values = replyValues(h, 0);
    std::string got;
    // Each row opens with its 4-byte index, so the text of row 1 starts at 68 + 4 = 72.
    for (std::size_t r = 0; r < rows; ++r) got += textAt(values, r * 68 + 4) + "\n";
    EXPECT_EQ(got, walkValues("1.3.6.1.2.1.2.2.1.2"));
    EXPECT_GE(rows, 1);
}

TEST_F(SnmpdTest, WalksATableIndexedByAddressAndStopsAtAFullArea) {
    // ipAdEntAddr and ipAdEntIfIndex by address: rows of the address (11) and the interface
    // (4). The parameter area: the template, the row count (2), the address index (11),
    // which starts as 0.0.0.0 so that the walk begins at the start of the table.
    auto layout = [](std::uint16_t own) {
        // Offsets in the parameter area count from the start of the template, whose size is
        // unknown until it is built. So the layout is built twice: with own as 0 to learn the
        // size, then with the real one. This holds as long as the size does not depend on the
        // value of own.
        TemplateBuilder t(XOP_WALK);
        t.rowCount(own, 2, 16)
            .indexed("1.3.6.1.2.1.4.20.1.1", XT_NETADDRESS, 0, 11)
            .index(XT_NETADDRESS, own + 2, 11)
            .indexed("1.3.6.1.2.1.4.20.1.2", XT_INTEGER, 12, 4)
            .index(XT_NETADDRESS, own + 2, 11);
        return t.build(static_cast<std::uint16_t>(own + 13));
    };
    std::uint16_t own = static_cast<std::uint16_t>(layout(0).size());
    std::vector<std::uint8_t> tmpl = layout(own);
    tmpl.resize(own + 13);
    tmpl[own + 2] = 1;  // an IP address
    HGLOBAL h = ask(fields(kInlineTemplateBit, tmpl, 16 * 32));
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    auto values = replyValues(h, 0);
    std::uint16_t rows;
    {
        BlockLock lock(h);
        rows = *lock.view().le16(kShortHeaderSize + own);
    }
    std::string got;
    for (std::size_t r = 0; r < rows; ++r) {
        NETADDRESS a{};
        std::memcpy(&a, values.data() + 16 * r, sizeof a);
        // This rebuilds the line that snmpwalk prints with -On and -Oq: the numeric identifier, a
        // space and the value. The address is the instance part of the identifier, and the
        // interface sits at byte 12 of the 16-byte row.
        got += ".1.3.6.1.2.1.4.20.1.2." + formatAddress(a) + " " +
               std::to_string(le32(values, 16 * r + 12)) + "\n";
    }
    EXPECT_EQ(got, snmp("snmpwalk", "1.3.6.1.2.1.4.20.1.2"));

    // An area one row short of the table: the rows that fit, and status 58.
    if (rows < 2) GTEST_SKIP() << "the agent has one address only";
    HGLOBAL small = ask(fields(kInlineTemplateBit, tmpl, static_cast<std::uint16_t>(16 * rows)));
    ASSERT_NE(small, kNoBlock);
    EXPECT_EQ(replyStatus(small), XS_AREA_FULL);
}

TEST_F(SnmpdTest, WalksTwoThousandRowsAsSnmpwalkDoes) {
    // nsExtendOutLine."big".n: the index is the text "big" with its length, then n.
    const char* column = "1.3.6.1.4.1.8072.1.3.2.4.1.2.3.98.105.103";
    auto layout = [&](std::uint16_t own) {
        TemplateBuilder t(XOP_WALK);
        t.rowCount(own, 2, 12).indexed(column, XT_STRING, 4, 8).index(XT_INTEGER, own + 2, 4);
        return t.build(static_cast<std::uint16_t>(own + 6));
    };
    std::uint16_t own = static_cast<std::uint16_t>(layout(0).size());
    std::vector<std::uint8_t> tmpl = layout(own);
    tmpl.resize(own + 6);
    // Room for 2100 rows of 12 bytes, 25200 in all, lets the walk end at the end of the table and
    // not at a full area. The wait is raised to 60 s because so many rows take longer.
    HGLOBAL h = ask(fields(kInlineTemplateBit, tmpl, 12 * 2100), 60000);
    ASSERT_NE(h, kNoBlock);
    ASSERT_EQ(replyStatus(h), XS_OK);
    BlockLock lock(h);
    std::uint16_t rows = *lock.view().le16(kShortHeaderSize + own);
    EXPECT_EQ(rows, 2000);
    auto values = replyValues(h, 0);
    std::string got;
    for (std::size_t r = 0; r < rows; ++r) got += textAt(values, 12 * r + 4) + "\n";
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 2000-line texts.
    EXPECT_TRUE(got == walkValues(column)) << "the rows differ from snmpwalk's";
}

class SnmpdSwitchWalk : public TranslatorTest {
  protected:
    void SetUp() override {
        TranslatorTest::SetUp();
        snmpd = std::make_unique<SwitchSnmpd>(home_.path() / "snmpd");
        if (!snmpd->available()) GTEST_SKIP() << "snmpd could not be started";
        openTranslator(snmpd->port());
    }
    std::unique_ptr<SwitchSnmpd> snmpd;
};

TEST_F(SnmpdSwitchWalk, InstancesLongerThanTheIndexEndTheWalkWithTheRowsSoFar) {
    // Three rows .1.7.7, .2.7.7 and .3.7.7 walked by a one-integer index for ten rows: the
    // first row reads back as index 1, whose next row is that row once more.
    ColumnWalk walk = integerColumnWalk("1.3.6.1.4.1.32473.7.1");
    RequestFields s;
    s.requestNumber = 1;
    s.service = kInlineTemplateBit;
    s.parameters = walk.parameters;
    // Ten rows of 8 bytes leave space after the first row, so a full area cannot be what ends the
    // walk.
    s.bufferSize = 8 * 10;
    s.agent = ipAddress(127, 0, 0, 1);
    s.community = "public";
    HGLOBAL h = ask(s);
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_INSTANCE);
    {
        BlockLock lock(h);
        EXPECT_EQ(*lock.view().le16(kShortHeaderSize + walk.rowCountAt), 1);
    }
    // The value of the first row follows its 4-byte index; it must survive although the walk ended
    // with an error status.
    EXPECT_EQ(le32(replyValues(h, 0), 4), 10u);
}

}  // namespace
}  // namespace veltrx::testing
