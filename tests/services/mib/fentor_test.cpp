// FENTOR: blocks and templates built from names and run by the real translator against
// snmpd and against an agent that records what it is asked; values between text and
// their fields.
#include <gtest/gtest.h>

#include <cstring>

#include "services/mib/value_text.h"
#include "tests/services/mib/mib_fixture.h"
#include "tests/support/snmp_peers.h"
#include "tests/translator/scripted_agent.h"

namespace veltrx::testing {
namespace {

// nsExtendOutLine of snmpd's "big" extension: the lines 1 to 2000.
const char* const kBigTable =
    "object\tbigLine\t1.3.6.1.4.1.8072.1.3.2.4.1.2.3.98.105.103\tstring\t8\tinteger\tread\t-\t*"
    "\n";

// The fixture owns the agent process. As a member of the derived class, snmpd is destroyed before
// the inherited home_, in whose directory it works.
class FentorSnmpd : public MibTranslatorTest {
  protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so without an agent
    // neither the catalogue nor the translator is touched. The catalogue gets its extra object
    // before openTranslator, and the port comes from the running snmpd.
    void SetUp() override {
        MibTranslatorTest::SetUp();
        snmpd = std::make_unique<Snmpd>(home_.path() / "snmpd");
        if (!snmpd->available()) GTEST_SKIP() << "snmpd could not be started";
        extendCatalogue(kBigTable);
        openTranslator(snmpd->port());
    }
    // The reference reading: -Oqv prints bare values and -On keeps object identifiers numeric.
    // toolValues then strips quotes and the leading point, so that the text can be compared with
    // what rowText gives.
    std::string tool(const std::string& name, const std::string& args) {
        return toolValues(name + " -v1 -On -Oqv -c public " + snmpd->endpoint() + " " + args);
    }
    std::unique_ptr<Snmpd> snmpd;
};

TEST_F(FentorSnmpd, AGetOfSeveralObjectsReadsWhatSnmpgetReads) {
    HGLOBAL h = build("sysDescr\nsysObjectID\nsysName\nsysUpTime", RK_GET);
    ASSERT_NE(h, kNoBlock);
    ASSERT_TRUE(send(h));
    ASSERT_EQ(status(h), 0);
    std::string got = rowText(h);
    // Only three of the four objects are asked of snmpget. sysUpTime moves on between two
    // readings, so it stands last in the request and is only checked to be above zero.
    std::string expected = tool("snmpget", "1.3.6.1.2.1.1.1.0 1.3.6.1.2.1.1.2.0 1.3.6.1.2.1.1.5.0");
    // Cuts the sysUpTime column off the row: "a\tb\tc\t123" becomes "a\tb\tc". The tool ends each
    // value with a line break, which turns into a tab below, hence the extra tab added to head in
    // the comparison.
    std::string head = got.substr(0, got.rfind('\t'));
    for (char& c : expected)
        if (c == '\n') c = '\t';
    EXPECT_EQ(head + "\t", expected);
    EXPECT_GT(std::stoul(got.substr(got.rfind('\t') + 1)), 0u);  // sysUpTime
}

TEST_F(FentorSnmpd, ASetChangesTheAgentAndAValueThatDoesNotFitIsRefusedNotCut) {
    // build asks with the community "public" unless told otherwise, so a set has to name "private"
    // itself.
    HGLOBAL h = build("sysContact\nsysLocation", RK_SET, nullptr, nullptr, "private");
    ASSERT_NE(h, kNoBlock);
    int stored = 0;
    ASSERT_EQ(iSetValueFromText(h, 0, "ops desk 7", 10, &stored), 0);
    // The count put in stored is not just the length of the text: it must exceed the ten
    // characters passed in.
    EXPECT_GT(stored, 10);
    ASSERT_EQ(iSetValueFromText(h, 1, "rack 2", 6, &stored), 0);
    // Object 1 already holds "rack 2" when this text is refused. A refusal must report 0 bytes
    // stored and leave the earlier value alone, which the snmpget after the send confirms.
    std::string tooLong(256, 'x');
    EXPECT_EQ(iSetValueFromText(h, 1, tooLong.data(), 256, &stored), FT_ERR_TOOLONG);
    EXPECT_EQ(stored, 0);
    // Indexes count from 0, so 2 is the first one past the two objects. The refusals do not spoil
    // the block, which is still sent and accepted below.
    EXPECT_EQ(iSetValueFromText(h, 2, "x", 1, &stored), FT_ERR_INDEX);
    ASSERT_TRUE(send(h));
    EXPECT_EQ(status(h), 0);
    EXPECT_EQ(tool("snmpget", "1.3.6.1.2.1.1.4.0 1.3.6.1.2.1.1.6.0"), "ops desk 7\nrack 2\n");

    // An integer set takes a number or a label, and nothing else.
    HGLOBAL i = build("ifAdminStatus", RK_SET, nullptr, nullptr, "private");
    EXPECT_EQ(iSetValueFromText(i, 0, "testing", 7, &stored), 0);
    EXPECT_EQ(iSetValueFromText(i, 0, "sideways", 8, &stored), FT_ERR_VALUE);
    // The digits are valid, but the number is beyond 32 bits (at most 4294967295), so it must be
    // refused rather than wrapped. This block is never sent, so the agent's interface stays as it
    // is.
    EXPECT_EQ(iSetValueFromText(i, 0, "99999999999", 11, &stored), FT_ERR_VALUE);
}

TEST_F(FentorSnmpd, AColumnWalkAndARangeWalkReadWhatSnmpwalkReads) {
    HGLOBAL walk = build("ifDescr\nifType", RK_WALK);
    ASSERT_NE(walk, kNoBlock);
    ASSERT_TRUE(send(walk));
    EXPECT_EQ(status(walk), 0);
    std::string descr = tool("snmpwalk", "1.3.6.1.2.1.2.2.1.2");
    // Without this check an empty walk would pass whenever the tool printed nothing either.
    ASSERT_GT(rowCount(walk), 0);
    std::string got;
    // Each row is "ifDescr\tifType". Only the part before the tab is kept, because snmpwalk was
    // asked for the ifDescr column alone.
    for (std::size_t r = 0; r < rowCount(walk); ++r) {
        std::string row = rowText(walk, r);
        got += row.substr(0, row.find('\t')) + "\n";
    }
    EXPECT_EQ(got, descr);

    // Both bounds belong to the range: 100 to 150 must give 51 rows. Line n of the extension holds
    // the text n, so a row shifted by one would show up in the comparison.
    INSTANCEBLOCK start{}, end{};
    start.integer = 100;
    end.integer = 150;
    HGLOBAL range = build("bigLine", RK_RANGEWALK, &start, &end);
    ASSERT_NE(range, kNoBlock);
    ASSERT_TRUE(send(range));
    EXPECT_EQ(status(range), 0);
    std::string expected;
    for (int n = 100; n <= 150; ++n) expected += std::to_string(n) + "\n";
    EXPECT_EQ(rows(range), expected);
}

TEST_F(FentorSnmpd, KindsAndListsThatCannotBeBuiltAreRefused) {
    int code = 0;
    // The walk area of 0 is build's default, written out only to reach the last parameter, through
    // which the failing code comes back.
    EXPECT_EQ(build("sysDescr", 2, nullptr, nullptr, "public", 0, &code), kNoBlock);
    EXPECT_EQ(code, FT_ERR_KIND);
    // One unknown name refuses the whole list, even though the name before it resolves. build
    // returns before any template is made.
    EXPECT_EQ(build("sysDescr\nnoSuch", RK_GET, nullptr, nullptr, "public", 0, &code), kNoBlock);
    EXPECT_EQ(code, MIB_ERR_UNKNOWN);
    // Bounds belong to walks. The kind of the request is what gets refused here, even though no
    // bound block is passed.
    HGLOBAL get = build("sysDescr", RK_GET);
    EXPECT_EQ(iSetRequestBounds(get, kNoBlock, kNoBlock), FT_ERR_KIND);
}

// The instance that a get asks for, from an instance block, by the object's index.
class FentorInstances : public MibTranslatorTest {};

TEST_F(FentorInstances, AnInstanceBlockBecomesEachObjectsIndex) {
    extendCatalogue(
        "object\tidxInt\t1.3.6.1.4.1.32473.9.1\tinteger\t-\tinteger\tread\t-\t*\n"
        "object\tidxSlotPort\t1.3.6.1.4.1.32473.9.2\tinteger\t-\tslot,port\tread\t-\t*\n"
        "object\tidxMac\t1.3.6.1.4.1.32473.9.3\tinteger\t-\tmac\tread\t-\t*\n"
        "object\tidxAddr\t1.3.6.1.4.1.32473.9.4\tinteger\t-\taddress\tread\t-\t*\n"
        "object\tidxAll\t1.3.6.1.4.1.32473.9.5\tinteger\t-\tinteger,slot,port,mac,address\tread\t"
        "-\t*\n");
    // The agent's callback writes this list and the test body reads it, so both hold m while they
    // touch it.
    std::vector<ObjectId> asked;
    std::mutex m;
    ScriptedAgent agent([&](const snmp::Message& request, int) {
        snmp::Message reply = ScriptedAgent::responseTo(request);
        // The reply must carry the type of the object asked for. The seventh number of the name
        // tells them apart: 32473 marks the test's integers, while in 1.3.6.1.2.1.1.1.0 it is 1,
        // so sysDescr gets text. The size test keeps a short name from being read past its end.
        for (auto& vb : reply.pdu.varbinds)
            vb.value = vb.name.size() > 6 && vb.name[6] == 32473 ? snmp::Value::integer(1)
                                                                 : snmp::Value::text("agent");
        std::lock_guard lock(m);
        asked.push_back(request.pdu.varbinds.at(0).name);
        return std::vector<Answer>{{ScriptedAgent::bytes(reply)}};
    });
    openTranslator(agent.port());

    INSTANCEBLOCK ip{};
    // 70000 does not fit 16 bits, so the case fails if the integer index is narrowed on its way
    // into the name.
    ip.integer = 70000;
    ip.slot = 3;
    ip.port = 17;
    const std::uint8_t mac[6] = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xff};
    std::memcpy(ip.mac, mac, 6);
    ip.address = ipAddress(10, 1, 2, 3);
    INSTANCEBLOCK ipx = ip;
    // The address type decides how many bytes enter the index: ip gives four numbers, while this
    // type gives all ten bytes, 0x0c 0x12 0x34 0x56 ending the name as 12.18.52.86.
    ipx.address.type = 2;
    const std::uint8_t ipxValue[10] = {0, 0, 0, 9, 0, 0, 0x0c, 0x12, 0x34, 0x56};
    std::memcpy(ipx.address.value, ipxValue, 10);

    struct Case {
        const char* name;
        const INSTANCEBLOCK* instance;
        const char* oid;
    };
    // One filled instance block serves objects with different indexes, and each takes only the
    // fields its index names, in that order. sysDescr has no such index and gets .0 whatever the
    // block holds. Slot, port and every byte of a MAC or address become one number each.
    const Case cases[] = {
        {"sysDescr", &ip, "1.3.6.1.2.1.1.1.0"},
        {"idxInt", &ip, "1.3.6.1.4.1.32473.9.1.70000"},
        {"idxSlotPort", &ip, "1.3.6.1.4.1.32473.9.2.3.17"},
        {"idxMac", &ip, "1.3.6.1.4.1.32473.9.3.0.17.34.170.187.255"},
        {"idxAddr", &ip, "1.3.6.1.4.1.32473.9.4.10.1.2.3"},
        {"idxAddr", &ipx, "1.3.6.1.4.1.32473.9.4.0.0.0.9.0.0.12.18.52.86"},
        {"idxAll", &ip, "1.3.6.1.4.1.32473.9.5.70000.3.17.0.17.34.170.187.255.10.1.2.3"},
    };
    for (const Case& c : cases) {
        HGLOBAL h = build(c.name, RK_GET, c.instance);
        ASSERT_NE(h, kNoBlock) << c.name;
        ASSERT_TRUE(send(h)) << c.name;
        EXPECT_EQ(status(h), 0) << c.name;
        std::lock_guard lock(m);
        // send has already waited for the block to return, so the last name recorded is the one
        // for this case.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(formatObjectId(asked.back()), c.oid) << c.name;
    }
}

// A range walk sent again after a full result area starts at the row after its last one.
TEST_F(FentorInstances, ARangeWalkSentAgainMovesPastItsLastRowCarryingAtTheTop) {
    extendCatalogue(
        "object\tidxSlotPort\t1.3.6.1.4.1.32473.9.2\tinteger\t-\tslot,port\tread\t-\t*\n"
        "object\tidxMac\t1.3.6.1.4.1.32473.9.3\tinteger\t-\tmac\tread\t-\t*\n"
        "object\tidxInt\t1.3.6.1.4.1.32473.9.1\tinteger\t-\tinteger\tread\t-\t*\n");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> last;   // slot, port / the MAC / the integer's bytes
        std::vector<std::uint8_t> bound;  // likewise
        int result;
        std::vector<std::uint8_t> next;
    };
    // The next row is the last one plus one, with the carry running from port to slot and from the
    // last MAC byte towards the first. Integer bytes stand lowest first: 255, 255, 0, 0 is 65535
    // and moves to 65536, which is 0, 0, 1, 0. A next row equal to the bound is still walked; one
    // beyond it ends the walk.
    const Case cases[] = {
        {"idxSlotPort", {1, 7}, {9, 255}, 0, {1, 8}},
        {"idxSlotPort", {1, 255}, {9, 255}, 0, {2, 0}},
        {"idxSlotPort", {255, 255}, {255, 255}, FT_WALK_DONE, {}},
        {"idxSlotPort", {4, 5}, {9, 5}, FT_WALK_DONE, {}},  // the port passes its bound
        {"idxMac", {0, 1, 2, 3, 4, 255}, {255, 255, 255, 255, 255, 255}, 0, {0, 1, 2, 3, 5, 0}},
        {"idxMac", {0, 1, 2, 255, 255, 255}, {0, 1, 3, 0, 0, 0}, 0, {0, 1, 3, 0, 0, 0}},
        {"idxMac", {0, 1, 3, 0, 0, 0}, {0, 1, 3, 0, 0, 0}, FT_WALK_DONE, {}},
        {"idxInt", {255, 255, 0, 0}, {255, 255, 255, 255}, 0, {0, 0, 1, 0}},
        {"idxInt", {255, 255, 255, 255}, {255, 255, 255, 255}, FT_WALK_DONE, {}},
    };
    for (const Case& c : cases) {
        INSTANCEBLOCK last{}, bound{};
        // Offsets of the index fields in INSTANCEBLOCK: the integer at 0, slot and port at 4 and
        // 5, the MAC at 6. The bytes are copied in raw, so a change to that layout must be
        // followed here.
        std::size_t at = std::string_view(c.name) == "idxSlotPort" ? 4
                         : std::string_view(c.name) == "idxMac"    ? 6
                                                                   : 0;
        std::memcpy(reinterpret_cast<std::uint8_t*>(&last) + at, c.last.data(), c.last.size());
        std::memcpy(reinterpret_cast<std::uint8_t*>(&bound) + at, c.bound.data(), c.bound.size());
        HGLOBAL h = build(c.name, RK_RANGEWALK, &last, &bound);
        ASSERT_NE(h, kNoBlock);
        {
            // No agent takes part: the block is made to look like a reply whose area is full, with
            // the range's start standing for its last row. The error index of 1 and the row count
            // of 17 are planted so that the later checks can see them cleared. The lock ends with
            // this scope, before iPrepareResend gets the block.
            BlockLock b(h);
            auto* r = b.record<xltr::stXLTR_REQUEST>();
            ASSERT_NE(r, nullptr);
            r->xr_status = xltr::XS_AREA_FULL;
            r->xr_errIndex = 1;
            std::size_t rowCountAt = xltr::kShortHeaderSize + r->xr_paramSize - 4;
            ASSERT_TRUE(b.bytes().putU8(rowCountAt, 17));
        }
        EXPECT_EQ(iPrepareResend(h), c.result) << c.name << " " << int(c.last.back());
        BlockLock b(h);
        auto* r = b.record<xltr::stXLTR_REQUEST>();
        ASSERT_NE(r, nullptr);
        // Status, error index and row count are cleared even when the walk is done, so these
        // checks come before the cases without a next row are skipped.
        EXPECT_EQ(r->xr_status, 0);
        EXPECT_EQ(r->xr_errIndex, 0);
        EXPECT_EQ(rowCount(h), 0);
        if (c.result != 0) continue;
        // The new start is read from the request's own parameters, which follow the short header
        // and keep the field offsets of INSTANCEBLOCK.
        std::vector<std::uint8_t> moved(b.data() + xltr::kShortHeaderSize + at,
                                        b.data() + xltr::kShortHeaderSize + at + c.next.size());
        EXPECT_EQ(moved, c.next) << c.name << " " << int(c.last.back());
    }
}

// Values between text and fields, for each type of the catalogue.
TEST(FentorValues, TextBecomesTheValueOfItsTypeAndComesBackAsText) {
    struct Case {
        mib::ObjectType type;
        std::uint16_t size;
        const char* labels;
        const char* text;
        int result;
        const char* shown;  // the text of the stored value
    };
    using T = mib::ObjectType;
    const Case cases[] = {
        {T::Integer, 4, "up(1),down(2)", "-17", 0, "-17"},
        {T::Integer, 4, "up(1),down(2)", "DOWN", 0, "2"},
        {T::Integer, 4, "up(1),down(2)", "sideways", FT_ERR_VALUE, nullptr},
        {T::Integer, 4, "", "12abc", FT_ERR_VALUE, nullptr},
        {T::Counter, 4, "", "4294967295", 0, "4294967295"},
        {T::Gauge, 4, "", "-1", FT_ERR_VALUE, nullptr},
        {T::TimeTicks, 4, "", "4294967296", FT_ERR_VALUE, nullptr},
        {T::DisplayString, 8, "", "eight ch", 0, "eight ch"},
        {T::DisplayString, 8, "", "nine char", FT_ERR_TOOLONG, nullptr},
        {T::DisplayString, 16, "", "tab\there", 0, "tab here"},  // shown printable
        {T::Octets, 4, "", "abc", 0, "61:62:63"},
        {T::MacAddress, 6, "", "00:11:22:aa:bb:cc", 0, "00:11:22:aa:bb:cc"},
        {T::MacAddress, 6, "", "0011-22aa-bbcc", 0, "00:11:22:aa:bb:cc"},
        {T::MacAddress, 6, "", "00:11:22:aa:bb:cc:dd", FT_ERR_TOOLONG, nullptr},
        {T::MacAddress, 6, "", "00:11:2g", FT_ERR_VALUE, nullptr},
        {T::IpAddress, 4, "", "192.168.0.1", 0, "192.168.0.1"},
        {T::IpAddress, 4, "", "192.168.0.300", FT_ERR_VALUE, nullptr},
        {T::ObjectIdentifier, 3, "", "1.3.6", 0, "1.3.6"},
        {T::ObjectIdentifier, 3, "", "1.3.6.1", FT_ERR_TOOLONG, nullptr},
        {T::ObjectIdentifier, 8, "", "1.3.70000", FT_ERR_VALUE, nullptr},
    };
    for (const Case& c : cases) {
        mib::MibObject o;
        o.name = "x";
        o.oid = {1, 3, 6, 1, 4, 1, 32473, 1};
        o.type = c.type;
        o.size = c.size;
        stOBJECTDESC d{};
        ASSERT_TRUE(mib::describeObject(o, d));
        // describeObject fills the descriptor, so the labels go in after it.
        std::strcpy(d.labels, c.labels);
        // The field starts with non-zero filler, so bytes that the conversion forgets to write are
        // not mistaken for zeros.
        std::vector<std::uint8_t> field(d.fieldSize, 0xEE);
        int rc = mib::valueFromText(d, c.text, MutableByteView(field.data(), field.size()));
        EXPECT_EQ(rc, c.result) << c.text;
        // Refused texts have no stored value to show, and their shown is null.
        if (rc != 0 || !c.shown) continue;
        char* shown = lpFormatValue(&d, d.valueType, 0, field.data(), 0);
        ASSERT_NE(shown, nullptr) << c.text;
        EXPECT_STREQ(shown, c.shown) << c.text;
        vFreeValueText(shown);
    }
}

TEST(FentorValues, AnEnumerationShowsItsLabelWhenItFits) {
    stOBJECTDESC d{};
    std::strcpy(d.labels, "up(1),down(2),a-rather-long-label(3)");
    d.valueType = xltr::XT_INTEGER;
    struct Case {
        std::uint32_t value;
        std::size_t room;
        const char* shown;
    };
    // The label is used only if it exists and fits the room: 7 has no label, and the 19 characters
    // for 3 fit 40 but not 8. In both failing cases the number passed by the caller is shown whole
    // instead of a cut label.
    const Case cases[] = {
        {2, 16, "down"}, {7, 16, "7"}, {3, 40, "a-rather-long-label"}, {3, 8, "3"}};
    for (const Case& c : cases) {
        // The value is passed by address in its little-endian field form, as it would lie in a
        // reply, together with its size of 4.
        LeUint32 v(c.value);
        char out[64];
        std::string number = std::to_string(c.value);
        vFormatEnumValue(&d, xltr::XT_INTEGER, 4, &v, out, c.room, number.c_str());
        EXPECT_STREQ(out, c.shown) << c.value;
    }
}

}  // namespace
}  // namespace veltrx::testing
