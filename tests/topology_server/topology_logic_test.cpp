// The steps from tables to maps, on hand-made and derived tables, with no window or socket.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/topology_server/map_check.h"
#include "topology_server/fn_map.h"
#include "topology_server/hierarchy.h"
#include "topology_server/nmm_tables.h"
#include "topology_server/seg_map.h"

namespace veltrx::topo {
namespace {

// Builds networks in memory, takes them through the steps from tables to maps in this process, and
// compares the maps with the description they came from. model::runInProcess yields an error
// number, one flat network map and the segment maps; checkMaps returns the differences as lines of
// text, none when all agree. The error is checked before the maps are read. Other tests skip that
// route and fill a FlatNetwork or bridge records by hand, to reach a single step such as the
// address lookup, the hierarchy or the merging of clouds.
std::string joined(const std::vector<std::string>& lines) {
    return std::accumulate(lines.begin(), lines.end(), std::string(),
                           [](std::string a, const std::string& b) { return a + b + "\n"; });
}

// The views only point into the byte vectors, so all must outlive them; a temporary may be passed
// only if the views are used up in the same expression.
std::vector<ByteView> views(const std::vector<Bytes>& all) {
    std::vector<ByteView> v;
    for (const auto& b : all) v.emplace_back(b.data(), b.size());
    return v;
}

TEST(TopologyLogic, SampleNetworkMapsEqualItsDescription) {
    auto net = model::sampleNetwork();
    auto maps = model::runInProcess(net);
    ASSERT_EQ(maps.error, 0);
    auto diffs =
        model::checkMaps(net, ByteView(maps.fn.data(), maps.fn.size()), views(maps.segments));
    EXPECT_TRUE(diffs.empty()) << joined(diffs);
    // Two hubs behind one port hang under one box.
    auto seg2 = readSegmentMap(ByteView(maps.segments[1].data(), maps.segments[1].size()));
    ASSERT_TRUE(seg2);
    int boxes = 0;
    // Each comparison adds 0 or 1, so this counts the entries of type 1. A box made for each hub
    // instead of for their shared port would give 2.
    for (const auto& e : *seg2) boxes += e.DeviceType == 1;
    EXPECT_EQ(boxes, 1);
}

TEST(TopologyLogic, RandomNetworksMapsEqualTheirDescriptions) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // Seeds 1 and 2 take the smallest and largest size, 1 and 224. The others are spread
        // between them: seed 3 gives 1 + 111 = 112, and seed 7 gives 1 + 259 % 224 = 36.
        std::size_t n = seed == 1 ? 1 : seed == 2 ? 224 : 1 + (seed * 37) % 224;
        auto net = model::randomNetwork(seed, n);
        auto maps = model::runInProcess(net);
        ASSERT_EQ(maps.error, 0) << "seed " << seed;
        auto diffs =
            model::checkMaps(net, ByteView(maps.fn.data(), maps.fn.size()), views(maps.segments));
        EXPECT_TRUE(diffs.empty()) << "seed " << seed << " n " << n << "\n" << joined(diffs);
    }
}

TEST(TopologyLogic, MoreModulesThanTheLinkListHoldsFailWithOverflow) {
    // One module more than the 224 that the random networks above still map without error.
    auto net = model::randomNetwork(7, 225);
    EXPECT_EQ(model::runInProcess(net).error, TOPO_ERR_TABLE_OVERFLOW);
}

TEST(TopologyLogic, WhatDoesNotFitItsTablesFailsWithOverflow) {
    // Both limits are approached from each side. Boxes use up room in a segment map as well: 168
    // children in pairs need 84 boxes, 252 entries together, while 222 need 111, which makes 333.
    struct Case {
        const char* what;
        std::size_t children, perPort;
        bool bridged;
        int error;
    } cases[] = {
        {"100 bridged segments link", 100, 1, true, 0},
        {"120 bridged segments overrun the segment tables", 120, 1, true, TOPO_ERR_TABLE_OVERFLOW},
        {"170 modules in pairs fill a segment map", 168, 2, false, 0},
        {"222 modules in pairs and their boxes overrun a segment map", 222, 2, false,
         TOPO_ERR_TABLE_OVERFLOW},
    };
    for (const auto& c : cases) {
        auto net = model::starNetwork(c.children, c.perPort, c.bridged);
        auto maps = model::runInProcess(net);
        ASSERT_EQ(maps.error, c.error) << c.what;
        // A case that is meant to overflow ends here, as there are no maps to compare with the
        // description.
        if (c.error != 0) continue;
        auto diffs =
            model::checkMaps(net, ByteView(maps.fn.data(), maps.fn.size()), views(maps.segments));
        EXPECT_TRUE(diffs.empty()) << c.what << "\n" << joined(diffs);
    }
}

TEST(TopologyLogic, EachSegmentFindsItsOwnMapWhenTheReplySkipsOne) {
    auto net = model::sampleNetwork();
    auto maps = model::runInProcess(net);
    ASSERT_EQ(maps.error, 0);
    auto fn = readFNMap(ByteView(maps.fn.data(), maps.fn.size()));
    ASSERT_TRUE(fn);
    // With three segments, at least two maps remain after the first is left out, so the shift is
    // seen at more than one position.
    ASSERT_GE(fn->segments.size(), 3u);
    std::vector<std::vector<stSEGMAPENTRY>> all;
    for (const auto& b : maps.segments)
        all.push_back(*readSegmentMap(ByteView(b.data(), b.size())));
    // The reply leaves the first segment out, as it does an unnamed or failed one.
    std::vector<std::vector<stSEGMAPENTRY>> skipped(all.begin() + 1, all.end());
    // A segment without a map gets null, not the map that now stands at its position.
    EXPECT_EQ(segmentMapOf(fn->segments[0], skipped), nullptr);
    for (std::size_t s = 1; s < fn->segments.size(); ++s) {
        const auto* map = segmentMapOf(fn->segments[s], skipped);
        ASSERT_NE(map, nullptr) << s;
        // The list has moved up by one, so segment 1 has its map at index 0; a lookup by position
        // would return the neighbour's. The result points into the list that was passed in, so
        // that list must outlive it.
        EXPECT_EQ(map, &skipped[s - 1]) << s;
    }
}

TEST(TopologyLogic, AnEmptyFirstEntryStartsTheTableWithNoRecord) {
    auto net = model::sampleNetwork();
    auto table = net.nmmTable(0);
    ASSERT_GE(table.size(), 3u);
    table[0].lpNMMIPAddress = {};
    FlatNetwork fn(static_cast<std::uint8_t>(table.size()), net.modules[0].address);
    ASSERT_TRUE(bCreateNMMIDTable(fn, table));
    EXPECT_EQ(fn.fn.nmmCount, table.size() - 1);
    // The constructor was given this address, but that alone does not make it findable: a module
    // enters the table only through its own entry.
    EXPECT_FALSE(fn.byFindNMMIndex(net.modules[0].address));
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_TRUE(fn.byFindNMMIndex(table[i].lpNMMIPAddress)) << i;
    // Nothing but the empty entry: no table.
    FlatNetwork none(4, net.modules[0].address);
    EXPECT_FALSE(bCreateNMMIDTable(none, NMMTable(table.begin(), table.begin() + 1)));
}

TEST(TopologyLogic, IdTableFindsEveryAddressOf150) {
    FlatNetwork net(255, ipAddress(10, 0, 0, 1));
    for (int i = 0; i < 150; ++i) {
        // The last octet falls from 255 to 106 while the third cycles through 0, 1 and 2, so the
        // entries start out of order and the sort has to move them.
        net.idTable[i].lpIPAddress =
            ipAddress(10, 0, static_cast<std::uint8_t>(i % 3), static_cast<std::uint8_t>(255 - i));
        net.idTable[i].byNMMIndex = static_cast<std::uint8_t>(i);
    }
    net.fn.nmmCount = 150;
    // The lookup below relies on sorted entries, and the sort takes no arguments, so both the
    // entries and their count must be in place before this call.
    net.vSortNMMIDTable();
    for (int i = 0; i < 150; ++i) {
        auto f = net.byFindNMMIndex(
            ipAddress(10, 0, static_cast<std::uint8_t>(i % 3), static_cast<std::uint8_t>(255 - i)));
        ASSERT_TRUE(f) << i;
        EXPECT_EQ(f->index, i);
    }
    EXPECT_FALSE(net.byFindNMMIndex(ipAddress(9, 0, 0, 1)));  // below the first: no underflow
    EXPECT_FALSE(net.byFindNMMIndex(NETADDRESS{}));
}

TEST(TopologyLogic, OneModuleGivesOneMultiDropLinkAndOneBridgeRecord) {
    model::Network net;
    net.modules.push_back({});
    net.modules[0].address = ipAddress(10, 9, 0, 1);
    net.bridges.clear();
    auto maps = model::runInProcess(net);
    ASSERT_EQ(maps.error, 0);
    auto fn = readFNMap(ByteView(maps.fn.data(), maps.fn.size()));
    ASSERT_TRUE(fn);
    // A network without any bridge still yields one bridge record, with number 0, a null address
    // and type 0. Code that walks the bridges has to expect it.
    ASSERT_EQ(fn->bridges.size(), 1u);
    const auto& b = fn->bridges[0];
    EXPECT_EQ(b.head.byBridgeNumber, 0);
    EXPECT_TRUE(isNull(b.head.lpIPAddress));
    EXPECT_EQ(b.head.byBridgeType, 0);
    ASSERT_EQ(b.ports.size(), 2u);
    EXPECT_EQ(b.ports[0].byPortType, 2);
    EXPECT_EQ(b.ports[0].byPortStatus, 2);
    EXPECT_TRUE(sameAddress(b.ports[0].lpPortSegmentIP, net.modules[0].address));
    // The second port leads nowhere and has type 0, but it is still counted among the record's two
    // ports.
    EXPECT_EQ(b.ports[1].byPortType, 0);
    ASSERT_EQ(fn->segments.size(), 1u);
}

TEST(TopologyLogic, SilentModuleKeepsItsPlaceAndItsChildren) {
    auto net = model::sampleNetwork();
    net.modules[2].silent = true;  // 10.1.0.3: its two hubs are heard through the others
    auto maps = model::runInProcess(net);
    ASSERT_EQ(maps.error, 0);
    auto fn = readFNMap(ByteView(maps.fn.data(), maps.fn.size()));
    ASSERT_TRUE(fn);
    // The silent module is included in the six; it is not dropped for failing to answer.
    EXPECT_EQ(fn->nmmCount, 6);
    // Parents, ports and segments as described; only the far port of the bridge that the
    // silent module's own bridge table names is unknown.
    auto diffs =
        model::checkMaps(net, ByteView(maps.fn.data(), maps.fn.size()), views(maps.segments));
    // The whole list is compared, so any further difference fails the test, as does the absence of
    // this one.
    EXPECT_EQ(diffs, std::vector<std::string>{"bridge 10.1.9.1 lacks its far port"})
        << joined(diffs);
    // The map names it, and a merge keeps the names of both maps.
    ASSERT_EQ(fn->unanswered.size(), 1u);
    EXPECT_EQ(formatAddress(fn->unanswered[0]), "10.1.0.3");
    ByteView one(maps.fn.data(), maps.fn.size());
    auto merged = mergeFNMaps(one, one);
    ASSERT_TRUE(merged);
    auto both = readFNMap(ByteView(merged->data(), merged->size()));
    ASSERT_TRUE(both);
    // The map is merged with itself, so the same address is listed twice: names are added up
    // without removing duplicates.
    EXPECT_EQ(both->unanswered.size(), 2u);
    auto answered = model::runInProcess(model::sampleNetwork());
    auto whole = readFNMap(ByteView(answered.fn.data(), answered.fn.size()));
    ASSERT_TRUE(whole);
    // The counterpart: when every module answers, the list is empty.
    EXPECT_TRUE(whole->unanswered.empty());
}

TEST(TopologyLogic, TwoRootsFailWithInternalError) {
    FlatNetwork net(4, ipAddress(10, 0, 0, 1));
    net.fn.nmmCount = 2;
    for (int i = 0; i < 2; ++i) {
        // Only addresses and indices are filled in. Neither module is given a place below the
        // other, so both stand at the top and there is no single root.
        net.topology[i].lpIPAddress = ipAddress(10, 0, 0, static_cast<std::uint8_t>(i + 1));
        net.idTable[i].lpIPAddress = net.topology[i].lpIPAddress;
        net.idTable[i].byNMMIndex = static_cast<std::uint8_t>(i);
    }
    EXPECT_FALSE(buildHierarchy(net));
    EXPECT_EQ(net.error, TOPO_ERR_INTERNAL);
}

TEST(TopologyLogic, MergeCloudsDropsTheSecondPathBetweenTwoClouds) {
    auto cloudPort = [](std::uint8_t c) {
        stFNBRIDGEPORT p{};
        p.byPortType = 7;
        // The last byte of the segment address tells the clouds apart; the rest stays zero.
        p.lpPortSegmentIP.value[3] = c;
        return p;
    };
    std::vector<stFNWORKRECORD> work(2);
    for (int i = 0; i < 2; ++i) {
        work[i].head.lpIPAddress = ipAddress(10, 5, 0, static_cast<std::uint8_t>(i + 1));
        work[i].head.byBridgePortCount = 2;
        // Both bridges join cloud 1 to cloud 2, which makes a loop: out over one bridge and back
        // over the other.
        work[i].port[0] = cloudPort(1);
        work[i].port[1] = cloudPort(2);
    }
    std::uint8_t count = 0;
    auto area = MergeMultiportLinks(work, &count);
    ASSERT_TRUE(area);
    // Changes the merged records in place, so it must run after MergeMultiportLinks has laid them
    // out and counted them, and before they are copied into the response.
    vMergeClouds(*area, count);
    Bytes response(kMapBodyOffset);
    // The response is put together by hand around the records, and its head is otherwise zero.
    // Without the count here, the reader would be told of no bridges.
    response[kMapHeadOffset + 7] = count;
    response.insert(response.end(), area->begin(), area->end());
    response.push_back(0);
    response.push_back(0);
    auto fn = readFNMap(ByteView(response.data(), response.size()));
    ASSERT_TRUE(fn);
    ASSERT_EQ(fn->bridges.size(), 2u);
    // Four cloud ports went in and two are left, one on each bridge. Both bridge records stay in
    // the map; only ports are removed.
    EXPECT_EQ(fn->bridges[0].ports.size(), 1u);
    EXPECT_EQ(fn->bridges[1].ports.size(), 1u);
}

}  // namespace
}  // namespace veltrx::topo
