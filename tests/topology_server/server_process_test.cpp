// The real PLUVERIN process, played a recording of a described network: its maps equal
// the description, and it leaves nothing behind.
#include "tests/topology_server/server_fixture.h"

#include <fstream>
#include <set>
#include <thread>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "services/devices/device_store.h"
#include "services/topology_maps/record_file.h"

namespace veltrx::topo {
namespace {

TEST_F(ServerProcess, PlayedBackNetworkGivesItsMaps) {
    auto net = model::sampleNetwork();
    ASSERT_TRUE(model::writeRecording(net, "sample.rec"));
    ASSERT_TRUE(play("sample.rec", "10.1.0.1"));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), 0);
    expectMapsEqual(net, maps());
    closeServer();
    EXPECT_FALSE(std::filesystem::exists("a1001.SEG"));
}

TEST_F(ServerProcess, TheFlatNetworkTraceShowsEachTableAsItIsTaken) {
    auto net = model::sampleNetwork();
    ASSERT_TRUE(model::writeRecording(net, "sample.rec"));
    {
        auto ini = IniFile::load(homeFile("VELTRX.INI"));
        ini.set("Topology", "TraceLevel", "4");
        ASSERT_FALSE(ini.save(homeFile("VELTRX.INI")));
    }
    ASSERT_TRUE(play("sample.rec", "10.1.0.1"));
    closeServer();
    std::string trace;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension() == ".EFN" || e.path().extension() == ".LOG") {
            std::ifstream in(e.path(), std::ios::binary);
            trace.assign(std::istreambuf_iterator<char>(in), {});
            if (trace.find("bBuildFNMapTask") != std::string::npos) break;
        }
    // The representative's own table is asked like every other.
    EXPECT_NE(trace.find("-- Get NMM table from " + formatAddress(net.modules[0].address)),
              std::string::npos);
    // A table: its line, what the filter copied, then the table as kept.
    std::string table = ", NMM Table ---\r\n Primary macaddr, NMM table entry copied \r\n";
    auto at = trace.find(table);
    ASSERT_NE(at, std::string::npos);
    auto dump = trace.find("----- stNMMTABLE -----\r\n", at);
    ASSERT_NE(dump, std::string::npos);
    EXPECT_EQ(trace.find(", NMM Table ---", at + 1) > dump, true);
}

TEST_F(ServerProcess, RandomNetworksPlayedBackGiveTheirMaps) {
    for (unsigned seed : {3u, 8u}) {
        replied_ = false;
        auto net = model::randomNetwork(seed, seed == 3 ? 224 : 60);
        ASSERT_TRUE(model::writeRecording(net, "random.rec"));
        ASSERT_TRUE(play("random.rec", formatAddress(net.modules[0].address)));
        ASSERT_NE(list_, kNoBlock) << seed;
        expectMapsEqual(net, maps());
        closeServer();
    }
}

TEST_F(ServerProcess, AChainFillsTheThirtyOneHubLevelsAndOneMoreFailsWith219) {
    for (std::size_t n : {31u, 32u}) {
        auto net = model::chainNetwork(n);
        ASSERT_TRUE(model::writeRecording(net, "chain.rec"));
        ASSERT_TRUE(play("chain.rec", "10.1.0.1")) << n;
        ASSERT_NE(list_, kNoBlock) << n;
        if (n == 31) {
            EXPECT_EQ(listStatus(), 0);
            expectMapsEqual(net, maps());
        } else {
            EXPECT_EQ(listStatus(), TOPO_ERR_TABLE_OVERFLOW);
            EXPECT_TRUE(maps().empty());  // never a map that leaves the deepest out
        }
        closeServer();
    }
}

TEST_F(ServerProcess, SilentRepresentativeGivesItsErrorIdAndNoMaps) {
    RecordFile empty;
    ASSERT_TRUE(empty.create("silent.rec"));
    empty.close();
    ASSERT_TRUE(play("silent.rec", "10.1.0.1"));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), TOPO_ERR_NO_TOPOLOGY);
    EXPECT_TRUE(maps().empty());
    EXPECT_NE(server_, kNoWindow);
    closeServer();
}

TEST_F(ServerProcess, ThreeRepresentativesOfWhichOneFailsMergeTheOtherTwo) {
    auto first = model::relocated(model::randomNetwork(11, 20), 1, 0);
    auto failing = model::relocated(model::randomNetwork(12, 5), 2, 100);
    auto third = model::relocated(model::randomNetwork(13, 30), 3, 200);
    {
        DeviceStore store(DeviceStore::homeStorePath());
        ASSERT_TRUE(store.ok()) << store.error();
        for (const auto* n : {&failing, &third}) {
            DeviceStore::Update u;
            u.address = n->modules[0].address;
            u.representative = true;
            ASSERT_TRUE(store.put(u));
        }
    }
    // The failing representative never answers: nothing of it is recorded.
    RecordFile f;
    ASSERT_TRUE(f.create("three.rec"));
    for (const auto* n : {&first, &third})
        for (const auto& r : model::recordedReplies(*n)) ASSERT_TRUE(f.append(r));
    f.close();
    ASSERT_TRUE(play("three.rec", formatAddress(first.modules[0].address)));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), TOPO_ERR_NO_TOPOLOGY);  // the merged map lacks the failed one
    // The merge marks the first bridge of each map active and local.
    auto both = model::joined(first, third);
    expectMapsEqual(both, maps());
    closeServer();
}

TEST_F(ServerProcess, AFailedSegmentKeepsItsStatusOverTheNextRepresentative) {
    // The first representative's segment holds more NMMs and boxes than a segment map
    // counts; the second's segments are all mapped.
    auto failing = model::relocated(model::starNetwork(222, 2, false), 1, 0);
    auto second = model::relocated(model::randomNetwork(13, 30), 2, 100);
    {
        DeviceStore store(DeviceStore::homeStorePath());
        ASSERT_TRUE(store.ok()) << store.error();
        DeviceStore::Update u;
        u.address = second.modules[0].address;
        u.representative = true;
        ASSERT_TRUE(store.put(u));
    }
    RecordFile f;
    ASSERT_TRUE(f.create("two.rec"));
    for (const auto* n : {&failing, &second})
        for (const auto& r : model::recordedReplies(*n)) ASSERT_TRUE(f.append(r));
    f.close();
    ASSERT_TRUE(play("two.rec", formatAddress(failing.modules[0].address)));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), TOPO_ERR_TABLE_OVERFLOW);
    auto all = maps();
    std::set<int> segments;
    for (const auto& m : second.modules) segments.insert(m.segment);
    EXPECT_EQ(all.size(), 1 + segments.size());  // the merged FN map and the second's segment maps
    closeServer();
}

TEST_F(ServerProcess, AReplyTooShortForItsStatusIsAFailedMap) {
    // Any process of the home can post to the server window: a block that cannot hold
    // the status byte is no map.
    auto started =
        startProgram("pluverin", {strprintf("-c%u", raw(self_)), "-i7", strprintf("-m%u", kReply),
                                  "-n10.1.0.1", "-r", "-t0", "-yunused.rec"});
    ASSERT_TRUE(started);
    pid_ = started.pid;
    HWND server = kNoWindow;
    ASSERT_TRUE(eventually(
        [&] {
            for (HWND h : FindWindows("Ethernet Topology Server Class"))
                if (GetWindowProcess(h) == pid_) server = h;
            return server != kNoWindow;
        },
        20'000));
    auto reply = OwnedBlock::alloc(kShareableFlags, offsetof(stAPPREQUEST, status));
    ASSERT_TRUE(PostBlock(server, WM_TH_REPLY, 0, reply));
    ASSERT_TRUE(waitUntil([&] { return replied_; }, in(20'000)));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), TOPO_ERR_NO_TOPOLOGY);
    EXPECT_TRUE(maps().empty());
    closeServer();
}

TEST_F(ServerProcess, ClientKilledMidwayLeavesNothingAfterShutdown) {
    // Many segments, so that the segment phase, which reads the work file for each of
    // them, is still under way when the shutdown comes.
    auto net = model::randomNetwork(9, 224);
    ASSERT_TRUE(model::writeRecording(net, "big.rec"));
    auto client = startProgram(
        "veltrx", {"topology", formatAddress(net.modules[0].address), "--playback", "big.rec"});
    ASSERT_TRUE(client);
    auto workFile = [] {
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (e.path().extension() == ".SEG") return true;
        return false;
    };
    pid_t server = 0;
    HWND serverWindow = kNoWindow;
    ASSERT_TRUE(eventually(
        [&] {
            for (HWND h : FindWindows("Ethernet Topology Server Class")) {
                serverWindow = h;
                server = GetWindowProcess(h);
            }
            return server != 0;
        },
        30'000));
    // The work file appears once the FN map is made; the segment maps follow at once.
    std::uint64_t deadline = currentClock().nowMs() + 60'000;
    while (!workFile() && currentClock().nowMs() < deadline && ::kill(server, 0) == 0)
        std::this_thread::yield();
    ASSERT_TRUE(workFile());
    ::kill(client.pid, SIGKILL);
    PostMessage(serverWindow, WM_CLOSE, 0, 0);
    EXPECT_TRUE(eventually([&] { return ::kill(server, 0) != 0; }, 30'000));
    EXPECT_FALSE(workFile());
    DestroyWindow(self_);  // the shutdown waits for every window of the home
    auto shutdown = startProgram("veltrx", {"shutdown"});
    ASSERT_TRUE(shutdown);
    EXPECT_TRUE(eventually([&] { return ::kill(shutdown.pid, 0) != 0; }, 30'000));
    EXPECT_TRUE(FindWindows("Ethernet Topology Server Class").empty());
}

}  // namespace
}  // namespace veltrx::topo
