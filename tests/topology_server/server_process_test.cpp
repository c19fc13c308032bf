// The real PLUVERIN process, played a recording of a described network: its maps equal
// the description, and it leaves nothing behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <numeric>
#include <optional>

#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/messaging/windows.h"
#include "services/devices/device_store.h"
#include "tests/support/messaging_fixture.h"
#include "tests/topology_server/map_check.h"
#include "topology_server/record_file.h"

namespace veltrx::topo {
namespace {

constexpr UINT kReply = WM_USER + 300;

// A condition that no message announces (a window of another process appearing, a
// process ending) is looked at every 50 ms while the loop runs.
bool eventually(const std::function<bool()>& condition, std::uint64_t ms) {
    std::uint64_t deadline = currentClock().nowMs() + ms;
    while (!condition()) {
        std::uint64_t now = currentClock().nowMs();
        if (now >= deadline) return false;
        waitUntil(condition, std::min(deadline, now + 50));
    }
    return true;
}

class ServerProcess : public veltrx::testing::MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        std::filesystem::current_path(home_.path());
        RegisterClass({"test client", [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                           if (m == kReply) {
                               list_ = toBlock(LOWORD(l));
                               server_ = toWindow(HIWORD(l));
                               replied_ = true;
                               return 0;
                           }
                           return DefWindowProc(h, m, w, l);
                       }});
        self_ = CreateWindow("test client", "client");
    }
    void TearDown() override {
        DestroyWindow(self_);
        UnregisterClass("test client");
        MessagingTest::TearDown();
    }

    // Starts the server in playback of file, as its client, and waits for the reply.
    bool play(const std::string& file, const std::string& address) {
        auto started = startProgram(
            "pluverin", {strprintf("-c%u", raw(self_)), "-i7", strprintf("-m%u", kReply),
                         "-n" + address, "-r", "-t0", "-y" + file});
        if (!started) return false;
        pid_ = started.pid;
        HWND server = kNoWindow;
        eventually(
            [&] {
                for (HWND h : FindWindows("Ethernet Topology Server Class"))
                    if (GetWindowProcess(h) == pid_) server = h;
                return server != kNoWindow;
            },
            20'000);
        if (server == kNoWindow) return false;
        PostMessage(server, kReply, raw(self_), 0);
        return waitUntil([&] { return replied_; }, in(120'000));
    }

    std::vector<Bytes> maps() {
        std::vector<Bytes> out;
        BlockLock l(list_);
        ByteView v(l.data(), l.size());
        for (std::size_t i = 0; i < v.le16(2).value_or(0); ++i) {
            BlockLock b(toBlock(v.le16(4 + 2 * i).value_or(0)));
            out.emplace_back(b.data(), b.data() + b.size());
        }
        return out;
    }
    int listStatus() {
        BlockLock l(list_);
        return static_cast<std::int16_t>(ByteView(l.data(), l.size()).le16(0).value_or(-2));
    }

    void closeServer() {
        PostMessage(server_, WM_CLOSE, 0, 0);
        EXPECT_TRUE(eventually([&] { return ::kill(pid_, 0) != 0; }, 20'000));
    }

    HWND self_ = kNoWindow, server_ = kNoWindow;
    HGLOBAL list_ = kNoBlock;
    bool replied_ = false;
    pid_t pid_ = 0;
};

std::string joined(const std::vector<std::string>& lines) {
    return std::accumulate(lines.begin(), lines.end(), std::string(),
                           [](std::string a, const std::string& b) { return a + b + "\n"; });
}

void expectMapsEqual(const model::Network& net, const std::vector<Bytes>& maps) {
    ASSERT_FALSE(maps.empty());
    std::vector<ByteView> segments;
    for (std::size_t i = 1; i < maps.size(); ++i)
        segments.emplace_back(maps[i].data(), maps[i].size());
    auto diffs = model::checkMaps(net, ByteView(maps[0].data(), maps[0].size()), segments);
    EXPECT_TRUE(diffs.empty()) << joined(diffs);
}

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
