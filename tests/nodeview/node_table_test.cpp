// The node table as the document fills it: pages, properties and their orders, hubs and
// shared ports, refused replies, and what a refreshed table takes over.
#include "tests/nodeview/node_fixture.h"

namespace veltrx::testing {
namespace {

using namespace nodeview;

TEST_F(NodeTableTest, PagesFollowTheRecordSizeAndOversizedRepliesAreRefused) {
    CMvNodeTable t;
    ASSERT_EQ(t.iAllocNodePages(2, 4, 77, 1), 0);
    EXPECT_EQ(t.recordsPerPage(), 76);
    EXPECT_EQ(t.pageCount(), 2);
    ASSERT_EQ(t.iAllocNodePages(2, 4, 3040, 1), 0);
    EXPECT_EQ(t.pageCount(), 40);
    EXPECT_EQ(t.iAllocNodePages(2, 4, 3041, 1), -1);  // a 41st page
    EXPECT_EQ(t.iAllocNodePages(2, 4, 10, 6), -1);    // 6 addresses a record
    EXPECT_EQ(t.count(), 0);
    std::vector<std::uint8_t> buffer(kNodeBufferSize);
    EXPECT_EQ(t.iReadNode(0, buffer), -1);

    // The document refuses such replies with MV-002 and keeps the table it has.
    ASSERT_TRUE(install({hub(1, "hub-a"), station(1, 1, 1, 1)}));
    std::vector<NodeInfo> many(3041, station(2, 1, 1, 2));
    EXPECT_FALSE(install(many));
    // A reply whose pages hold fewer records than its count says.
    nodes::Topology small;
    small.nodes = {hub(1, "x"), station(3, 1, 1, 3), station(4, 1, 1, 4)};
    HGLOBAL reply = nodes::hBuildTopoReply(small, 2);
    {
        BlockLock b(reply);
        auto* head = b.record<nodes::stTOPO_REPLY>();
        ASSERT_TRUE(head);
        head->count = 5;
    }
    EXPECT_FALSE(doc->bInstallNodeTable(reply));
    // A reply too short for its head; the fixture fails the test if the block leaks.
    EXPECT_FALSE(doc->bInstallNodeTable(
        OwnedBlock::tracked(GHND, sizeof(nodes::stTOPO_REPLY) - 1, __FILE__, __LINE__).release()));
    ASSERT_EQ(boxes.texts, std::vector<std::string>(3, "MV-002 : Not enough memory."));
    EXPECT_EQ(table().count(), 2);
    EXPECT_EQ(property(0, kPropName), "hub-a");
}

TEST_F(NodeTableTest, AReadCommunityTooLongForTheTopologyRequestIsRefused) {
    const std::string community(nodes::kTopoCommunityField - 1, 'c');
    ASSERT_TRUE(doc->OnNewDocument("-n127.0.10.1 -r" + community + "c -t1"));
    doc->bStartTopologyRequest(1);
    EXPECT_FALSE(doc->requestOpen());
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{"The read community does not fit the topology request."}));
}

TEST_F(NodeTableTest, PropertiesShowWhatTheirCodesName) {
    NodeInfo anon = station(2, 1, 0, 0);
    anon.address = {};
    NodeInfo shown = station(3, 1, 2, 5, "printer");
    std::string text = "PRINTER-MAC";
    NodeInfo loose = station(4, 9, 1, 1, "loose");  // its hub is not in the table
    ASSERT_TRUE(install({hub(1, "a-hub-with-a-rather-long-name-here"), anon, shown, loose}));
    struct Case {
        int node, code;
        const char* text;
    } cases[] = {
        {0, kPropName, "a-hub-with-a-rather-long-"},  // a box's name stops at 25 bytes
        {1, kPropMac, "006008400102"},
        {1, kPropLocation, "Slot ? Port ?"},
        {1, kPropHubLocation, "006008010100 S? P?"},
        {1, kPropBestLabel, "006008400102"},
        {2, kPropLocation, "Slot 2 Port 5"},
        {2, kPropHubLocation, "006008010100 S2 P5"},
        {2, kPropBestLabel, "printer"},
        {2, kPropAddress, "10.0.1.3"},
        {2, kPropIpxAddress, ""},
        {2, kPropHubLabel, "a-hub-with-a-rather-long-"},
        {3, kPropLocation, ""},
        {3, kPropHubLocation, ""},
        {0, kPropUpstream, "006008400104"},  // record 0's neighbour is the last one
        {2, kPropUpstream, "006008400102"},
        {2, kPropPercent, "-- "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(property(c.node, c.code), c.text) << c.node << "/" << c.code;
    // A running collection shows a percentage only once it was measured.
    stSTAT_BLOCK st;
    ASSERT_EQ(table().iReadStat(2, st), 0);
    st.color.familyId = 1;
    st.color.collectionId = 1;
    st.summary.familyId = 2;
    ASSERT_EQ(table().iPutStatBlock(2, st), 0);
    EXPECT_EQ(property(2, kPropPercent), "-- ");
    EXPECT_EQ(table().iCompareNodes(2, 1, kPropPercent), 0);  // neither has a figure
    st.summary.percent = 12.5;
    ASSERT_EQ(table().iPutStatBlock(2, st), 0);
    EXPECT_EQ(property(2, kPropPercent), "12.50%");
    EXPECT_LT(table().iCompareNodes(2, 1, kPropPercent), 0);
    st.color = {};
    st.color.familyId = st.color.collectionId = -1;
    st.summary.familyId = -1;
    ASSERT_EQ(table().iPutStatBlock(2, st), 0);  // nothing for the table to release
    EXPECT_LT(table().iCompareNodes(2, 3, kPropHubLocation), 0);  // without a hub: last
    EXPECT_GT(table().iCompareNodes(1, 2, kPropAddress), 0);      // no address: last
    EXPECT_LT(table().iCompareNodes(1, 2, kPropLocation), 0);
    EXPECT_EQ(table().iCompareNodes(1, 2, 99), 0);
    EXPECT_EQ(table().peek(3)->hubIndex, -1);
    EXPECT_EQ(table().peek(1)->hubIndex, 0);
    EXPECT_EQ(table().peek(0)->hubIndex, 0);
    (void)text;
}

TEST_F(NodeTableTest, AHubOnASharedPortStandsForItsNodesAndTakesTheirActivity) {
    NodeInfo sub = hub(2, "hub-b");
    sub.hubMac = mac(0, 1);
    sub.slot = 1;
    sub.port = 7;
    sub.activity = nodes::kInactive;
    NodeInfo behind = station(5, 1, 1, 7);
    NodeInfo elsewhere = station(6, 1, 1, 3);
    ASSERT_TRUE(install({hub(1, "switch"), sub, behind, elsewhere}));
    EXPECT_EQ(table().peek(1)->flags, kFlagSharedPort);
    EXPECT_EQ(table().peek(1)->topo.activity, nodes::kActive);
    EXPECT_EQ(table().peek(2)->flags, kFlagHidden);
    EXPECT_EQ(table().peek(3)->flags, 0);
    EXPECT_EQ(table().iFindNodeByMac(behind.mac.data()), -1);  // hidden records are not found
    // On a ring nothing is hidden.
    ASSERT_TRUE(install({hub(1, "ring"), sub, behind}, nodes::SegmentType::TokenRing));
    EXPECT_EQ(table().peek(2)->flags, 0);
}

TEST_F(NodeTableTest, ColourStatesFollowThePartState) {
    ASSERT_TRUE(install({hub(1, "hub"), station(1, 1, 1, 1)}));
    stSTAT_BLOCK s;
    ASSERT_EQ(table().iReadStat(1, s), 0);
    EXPECT_EQ(table().iGetColorState(1), 5);  // nothing registered
    s.color.familyId = 3;
    s.color.collectionId = 4;
    struct Case {
        std::int16_t state;
        int color;
    } cases[] = {{kNoData, 5}, {kData, 0}, {kOneMissed, 4}, {kNeverAnswered, 6}, {kTwoMissed, 6}};
    for (const Case& c : cases) {
        s.color.state = c.state;
        table().iPutStatBlock(1, s);
        EXPECT_EQ(table().iGetColorState(1), c.color) << c.state;
    }
    EXPECT_EQ(table().iGetColorState(7), 5);
    // Ids that no service knows, so that freeing the table releases nothing real.
    s.color.familyId = s.color.collectionId = -1;
    table().iPutStatBlock(1, s);
}

// A node without statistics is inactive only once they all started and none came to it;
// until then, and while its collection waits for its first batch, it is not yet read.
TEST_F(NodeTableTest, ANodeWithoutDataIsNotYetReadUntilItsStatisticsCouldHaveCome) {
    NodeInfo silent = station(2, 1, 1, 2);
    silent.activity = nodes::kInactive;
    ASSERT_TRUE(install({hub(1, "hub"), station(1, 1, 1, 1), silent}));
    struct Case {
        bool started;
        std::int16_t collection;
        std::int16_t state;
        bool notYetRead;
    } cases[] = {
        {false, -1, kNoData, true},        {false, 4, kNoData, true}, {true, 4, kNoData, true},
        {true, -1, kNoData, false},        {true, 4, kData, false},   {false, 4, kOneMissed, false},
        {false, 4, kNeverAnswered, false},
    };
    for (const Case& c : cases) {
        stSTAT_BLOCK s;
        ASSERT_EQ(table().iReadStat(1, s), 0);
        s.color.collectionId = c.collection;
        s.color.state = c.state;
        table().iPutStatBlock(1, s);
        table().statisticsStarted = c.started;
        EXPECT_EQ(table().bNotYetRead(1), c.notYetRead)
            << c.started << " " << c.collection << " " << c.state;
        EXPECT_FALSE(table().bNotYetRead(2)) << "the topology calls it inactive";
    }
    EXPECT_FALSE(table().bNotYetRead(7));
    stSTAT_BLOCK s;
    ASSERT_EQ(table().iReadStat(1, s), 0);
    s.color.collectionId = -1;
    table().iPutStatBlock(1, s);
}

TEST_F(NodeTableTest, ARefreshedTableKeepsSelectionTargetAndStatistics) {
    NodeInfo moved = station(2, 1, 1, 2);
    ASSERT_TRUE(install({hub(1, "hub"), station(1, 1, 1, 1), moved}));
    table().selected = 1;
    table().target = 2;
    stSTAT_BLOCK s;
    table().iReadStat(1, s);
    s.color.state = kData;
    s.color.counters.latest[0] = 77;
    table().iPutStatBlock(1, s);
    moved.port = 9;  // no longer the same port: its statistics start anew
    ASSERT_TRUE(install({station(3, 1, 1, 3), hub(1, "hub"), station(1, 1, 1, 1), moved}));
    EXPECT_EQ(table().selected, 2);
    EXPECT_EQ(table().target, 3);
    table().iReadStat(2, s);
    EXPECT_EQ(s.color.state, kData);
    EXPECT_EQ(s.color.counters.latest[0], 77);
    table().iReadStat(3, s);
    EXPECT_EQ(s.color.state, kNoData);
    EXPECT_EQ(host->rebuilds, 2);
}

}  // namespace
}  // namespace veltrx::testing
