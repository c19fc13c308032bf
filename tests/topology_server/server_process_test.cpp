// The real PLUVERIN process, played a recording of a described network: its maps equal
// the description, and it leaves nothing behind.
#include "tests/topology_server/server_fixture.h"

#include "services/devices/device_store.h"
#include "topology_server/record_file.h"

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

TEST_F(ServerProcess, SilentRepresentativeGivesListHandleZero) {
    RecordFile empty;
    ASSERT_TRUE(empty.create("silent.rec"));
    empty.close();
    ASSERT_TRUE(play("silent.rec", "10.1.0.1"));
    EXPECT_EQ(list_, kNoBlock);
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
    EXPECT_EQ(listStatus(), 0);
    // The merge marks the first bridge of each map active and local.
    auto both = model::joined(first, third);
    expectMapsEqual(both, maps());
    closeServer();
}

TEST_F(ServerProcess, ClientKilledMidwayLeavesNothingAfterShutdown) {
    auto net = model::randomNetwork(5, 120);
    ASSERT_TRUE(model::writeRecording(net, "big.rec"));
    auto client = startProgram(
        "veltrx", {"topology", formatAddress(net.modules[0].address), "--playback", "big.rec"});
    ASSERT_TRUE(client);
    pid_t server = 0;
    ASSERT_TRUE(eventually(
        [&] {
            for (HWND h : FindWindows("TH Class")) server = GetWindowProcess(h);
            return server != 0;
        },
        30'000));
    ::kill(client.pid, SIGKILL);
    DestroyWindow(self_);  // the shutdown waits for every window of the home
    auto shutdown = startProgram("veltrx", {"shutdown"});
    ASSERT_TRUE(shutdown);
    EXPECT_TRUE(eventually([&] { return ::kill(server, 0) != 0; }, 30'000));
    EXPECT_TRUE(eventually([&] { return ::kill(shutdown.pid, 0) != 0; }, 30'000));
    EXPECT_TRUE(FindWindows("Ethernet Topology Server Class").empty());
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".SEG") << e.path();
}

}  // namespace
}  // namespace veltrx::topo
