// The MIB catalogue and GOLVAN over it: lines read or refused with their file and line,
// families and profiles, and names resolved into varbind lists for a profile.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/home.h"
#include "platform/messaging/blocks.h"
#include "services/mib/catalogue.h"
#include "services/mib/golvan.h"
#include "tests/support/messaging_fixture.h"
#include "translator/request_block.h"

namespace veltrx::testing {
namespace {

using namespace veltrx::mib;

const char* const kHead =
    "# a catalogue of the test\n"
    "family\tGeneric\t1\tMIB-II\n"
    "family\tHub\t7\tHUB\n"
    "profile\t1\tGeneric\t1.0\t1\t*\t-\n"
    "profile\t20\tHub\t2.1\t5\t1.3.6.1.4.1.32473.7\t-\n"
    "profile\t21\tHub\t3.0\t5\t1.3.6.1.4.1.32473.7\tfirmware 3\n"
    "profile\t22\tHub\t3.0-special\t6\t1.3.6.1.4.1.32473.7.4\t-\n";

const char* const kObjects =
    "object\tsysDescr\t1.3.6.1.2.1.1.1\tstring\t255\tscalar\tread\t-\t*\n"
    "object\tportState\t1.3.6.1.4.1.32473.7.1.1.3\tinteger\t-\tslot,port\twrite\t"
    "enabled(1),disabled(2)\t20,21\n"
    "object\tportState\t1.3.6.1.4.1.32473.7.2.1.3\tinteger\t-\tinteger\tread\t-\t22\n"
    "object\tstationMac\t1.3.6.1.4.1.32473.7.3.1.1\tmacaddress\t-\tmac\tread\t-\t*\n"
    "object\tpeerAddr\t1.3.6.1.4.1.32473.7.3.1.2\tipaddress\t-\tport,address\tread\t-\t*\n";

Catalogue parsed(const std::string& text, std::string* error) {
    return Catalogue::parse(text, "CAT.TSV", error);
}

TEST(Catalogue, AWrongLineIsReportedWithItsFileAndLineAndEmptiesTheCatalogue) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"famly\tX\t3", "a line is a family, profile or object line"},
        {"family\tX\t0", "the family id is not a positive number"},
        {"family\tX", "a family line has a name, an id and a key"},
        {"profile\t30\tNoSuch\t1\t1\t1.3.6\t-", "unknown family NoSuch"},
        {"profile\t20\tHub\t9\t1\t1.3.6\t-", "profile id given twice"},
        {"profile\t30\tHub\t9\t1\t1.3.x\t-", "the sysObjectID is not an object identifier"},
        {"object\tx\t1.3.6.1.9\tfloat\t-\tscalar\tread\t-\t*", "unknown type float"},
        {"object\tx\t1.3.6.1.9\tinteger\t2000\tscalar\tread\t-\t*", "the size is not 1 to 1023"},
        {"object\tx\t1.3.6.1.9\tinteger\t-\tslot,row\tread\t-\t*", "unknown index row"},
        {"object\tx\t1.3.6.1.9\tinteger\t-\tscalar\tsometimes\t-\t*",
         "the access is read or write"},
        {"object\tx\t1.3.6.1.9\tinteger\t-\tscalar\tread\tup=1\t*",
         "a label is written name(value)"},
        {"object\tx\t1.3.6.1.9\tinteger\t-\tscalar\tread\tup(one)\t*",
         "a label's value is not a number"},
        {"object\tx\t1.3.6.1.9\tinteger\t-\tscalar\tread\t-\t20,99", "unknown profile 99"},
        {"object\tsysDescr\t1.3.6.1.9\tstring\t-\tscalar\tread\t-\t20",
         "sysDescr is given twice for one profile"},
        {"object\tx\tnot.an.oid\tinteger\t-\tscalar\tread\t-\t*",
         "the identifier is not an object identifier"},
        {"object\tx\t1.3.6.1.9\tinteger\t-\tscalar\tread\t-", "an object line has"},
    };
    const std::size_t headLines = 7, objectLines = 5;
    for (const Case& c : cases) {
        std::string error;
        Catalogue cat =
            parsed(std::string(kHead) + kObjects + "\n# after a blank line\n" + c.line + "\n" +
                       "object\tlater\t1.3.6.1.8\tinteger\t-\tscalar\t"
                       "read\t-\t*\n",
                   &error);
        std::string where = "CAT.TSV:" + std::to_string(headLines + objectLines + 3) + ": ";
        EXPECT_EQ(error.substr(0, where.size()), where) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
        EXPECT_TRUE(cat.objects().empty() && cat.profiles().empty()) << c.line;
    }
}

TEST(Catalogue, ObjectsCarryTypeSizeIndexLabelsAndTheirProfiles) {
    std::string error;
    Catalogue c = parsed(std::string(kHead) + kObjects + "line with\r\n", &error);
    ASSERT_FALSE(error.empty());  // a line that is none of the three
    c = parsed(std::string(kHead) + kObjects, &error);
    ASSERT_EQ(error, "");

    const MibObject* state = c.find("PORTSTATE", 21);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(formatObjectId(state->oid), "1.3.6.1.4.1.32473.7.1.1.3");
    EXPECT_EQ(state->type, ObjectType::Integer);
    EXPECT_EQ(state->size, 4);
    EXPECT_EQ(state->index, (std::vector<IndexKind>{IndexKind::Slot, IndexKind::Port}));
    EXPECT_TRUE(state->writable);
    ASSERT_NE(state->label("Disabled"), nullptr);
    EXPECT_EQ(state->label("Disabled")->value, 2);
    EXPECT_EQ(state->label(1)->name, "enabled");
    EXPECT_EQ(state->label(3), nullptr);
    // The same name is another object in another profile, and none in the generic one.
    EXPECT_EQ(formatObjectId(c.find("portState", 22)->oid), "1.3.6.1.4.1.32473.7.2.1.3");
    EXPECT_EQ(c.find("portState", 1), nullptr);

    const MibObject* descr = c.find("sysDescr", 22);
    ASSERT_NE(descr, nullptr);
    EXPECT_TRUE(descr->scalar());
    EXPECT_EQ(descr->type, ObjectType::DisplayString);
    EXPECT_EQ(c.find("stationMac")->size, 6);
    EXPECT_EQ(c.find("peerAddr")->index,
              (std::vector<IndexKind>{IndexKind::Port, IndexKind::Address}));
    EXPECT_EQ(c.findByOid(std::vector<std::uint32_t>{1, 3, 6, 1, 2, 1, 1, 1}), descr);
}

TEST(Catalogue, FamiliesAndProfilesIdentifyADeviceByTheLongestPrefixAndItsText) {
    std::string error;
    Catalogue c = parsed(std::string(kHead) + kObjects, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(c.family("hub")->id, 7);
    EXPECT_EQ(c.family("MIB-II")->id, 1);  // the key stands for the name
    EXPECT_EQ(c.family("Router"), nullptr);
    EXPECT_EQ(c.profile(7, "3.0")->id, 21u);
    EXPECT_EQ(c.genericProfile()->id, 1u);

    struct Case {
        const char* sysObjectId;
        const char* sysDescr;
        std::uint32_t profile;  // 0: none matches
    };
    const Case cases[] = {
        {"1.3.6.1.4.1.32473.7.1", "hub, firmware 2.1", 20},
        {"1.3.6.1.4.1.32473.7.1", "hub, firmware 3.0", 21},    // the text decides
        {"1.3.6.1.4.1.32473.7.4.2", "hub, firmware 3.0", 22},  // the longer prefix wins
        {"1.3.6.1.4.1.32473.8", "hub", 0},
        {"1.3.6.1.4.1.32473", "hub", 0},  // shorter than every prefix
    };
    for (const Case& k : cases) {
        const AgentProfile* p = c.identify(*parseObjectId(k.sysObjectId), k.sysDescr);
        EXPECT_EQ(p ? p->id : 0u, k.profile) << k.sysObjectId << " " << k.sysDescr;
    }
}

TEST(Catalogue, TheShippedCatalogueReadsCleanly) {
    std::string error;
    Catalogue c = Catalogue::load(
        findNoCase(std::filesystem::path(TRELLANOR_SOURCE_DIR) / "data/home", kCatalogueFile),
        &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(c.genericProfile(), nullptr);
    EXPECT_NE(c.find("ifDescr"), nullptr);
}

// GOLVAN over the catalogue of a home.
class Golvan : public MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        std::ofstream(home_.path() / kCatalogueFile) << kHead << kObjects;
        db = lOpenMibDb();
        ASSERT_NE(db, 0);
        vEnterMibDb(db);
    }
    void TearDown() override {
        vLeaveMibDb(db);
        vCloseMibDb(db);
        MessagingTest::TearDown();
    }
    std::int32_t db = 0;
};

TEST_F(Golvan, NamesResolveIntoAListOfDescriptionsForTheProfile) {
    HGLOBAL list = kNoBlock;
    ASSERT_EQ(iResolveObjectNamesEx(db, 21, "sysDescr\nportState\npeerAddr", 0, 3, &list), 0);
    {
        BlockLock l(list);
        ASSERT_TRUE(l);
        auto* header = l.record<const stVARBINDLIST>();
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->count, 3);
        ASSERT_TRUE(l.view().fits(sizeof(stVARBINDLIST), 3 * sizeof(stOBJECTDESC)));
        auto* d = l.record<const stOBJECTDESC>(sizeof(stVARBINDLIST));
        EXPECT_STREQ(d[0].name, "sysDescr");
        EXPECT_EQ(d[0].valueType, xltr::XT_VARSTRING);
        EXPECT_EQ(d[0].fieldSize, 255 + 5);
        EXPECT_EQ(d[0].maxLength, 255);
        EXPECT_STREQ(d[0].indexText, "scalar");
        EXPECT_STREQ(d[1].oidText, "1.3.6.1.4.1.32473.7.1.1.3");
        EXPECT_STREQ(d[1].indexText, "slot,port");
        EXPECT_STREQ(d[1].labels, "enabled(1),disabled(2)");
        EXPECT_EQ(d[1].valueOffset, 260);
        EXPECT_EQ(d[1].writable, 1);
        EXPECT_EQ(d[2].valueType, xltr::XT_NETADDRESS);
        EXPECT_EQ(d[2].valueOffset, 264);
        EXPECT_EQ(header->rowSize, 264 + sizeof(NETADDRESS));
    }
    vFreeVarBindList(list);

    // The profile description takes its profile id; without one, the first object of a name.
    PROFILEDESC profile{5, 7, 22, {}, 0};
    ASSERT_EQ(iResolveObjectNames(db, &profile, "portState", 0, 0, &list), 0);
    {
        BlockLock l(list);
        auto* d = l.record<const stOBJECTDESC>(sizeof(stVARBINDLIST));
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->oidText, "1.3.6.1.4.1.32473.7.2.1.3");
    }
    vFreeVarBindList(list);
}

TEST_F(Golvan, WrongNamesAndCountsAreRefusedWithTheirCodes) {
    struct Case {
        std::int32_t db;
        std::uint32_t profile;
        const char* names;
        int count;
        int result;
    };
    const Case cases[] = {
        {0, 21, "sysDescr\nnoSuchThing", 2, MIB_ERR_UNKNOWN},
        {0, 1, "portState", 1, MIB_ERR_UNKNOWN},  // not in the generic profile
        {0, 21, "sysDescr\nportState", 3, MIB_ERR_COUNT},
        {0, 21, "", 0, MIB_ERR_COUNT},
        {9999, 21, "sysDescr", 1, MIB_ERR_NOTOPEN},
    };
    for (const Case& c : cases) {
        HGLOBAL list = kNoBlock;
        EXPECT_EQ(iResolveObjectNamesEx(c.db ? c.db : db, c.profile, c.names, 0, c.count, &list),
                  c.result)
            << c.names;
        EXPECT_EQ(list, kNoBlock);
    }
}

TEST_F(Golvan, FamiliesProfilesAndTheirChecks) {
    EXPECT_EQ(lFindDeviceFamily(db, "HUB"), 7);
    EXPECT_EQ(lFindDeviceFamily(db, "Router"), 0);
    EXPECT_EQ(lFindAgentProfile(db, "HUB", "2.1"), 20);
    EXPECT_EQ(lFindAgentProfile(db, "HUB", "9.9"), 0);
    AGENTDESC desc{};
    ASSERT_EQ(iGetProfileDesc(db, 21, &desc), 0);
    EXPECT_EQ(desc.wCode, 5);
    EXPECT_STREQ(desc.szFamily, "Hub");
    EXPECT_STREQ(desc.szVersion, "3.0");
    EXPECT_NE(iGetProfileDesc(db, 99, &desc), 0);
    EXPECT_EQ(iQueryAgentProfile(db, 21, 7), 0);  // belongs to the family
    EXPECT_NE(iQueryAgentProfile(db, 21, 1), 0);
    EXPECT_NE(iQueryAgentProfile(db, 99, 7), 0);
}

}  // namespace
}  // namespace veltrx::testing
