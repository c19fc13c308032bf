// The real PLUVERIN process started by a test as its client: the reply it posts, the maps
// it lists, its end.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <functional>
#include <numeric>
#include <optional>

#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/messaging/windows.h"
#include "tests/support/messaging_fixture.h"
#include "tests/topology_server/map_check.h"

namespace veltrx::topo {

inline constexpr UINT kReply = WM_USER + 300;

// A condition that no message announces (a window of another process appearing, a
// process ending) is looked at every 50 ms while the loop runs.
inline bool eventually(const std::function<bool()>& condition, std::uint64_t ms) {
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
        return ask(address, "-y" + file);
    }

    // Starts the server for address as its client (with one more switch, if given) and
    // waits for the reply. In playback the client sends the start message.
    bool ask(const std::string& address, const std::string& mode = {}) {
        replied_ = false;
        list_ = kNoBlock;
        std::vector<std::string> args{strprintf("-c%u", raw(self_)),
                                      "-i7",
                                      strprintf("-m%u", kReply),
                                      "-n" + address,
                                      "-r",
                                      "-t0"};
        if (!mode.empty()) args.push_back(mode);
        auto started = startProgram("pluverin", args);
        if (!started) return false;
        pid_ = started.pid;
        if (mode.rfind("-y", 0) != 0) return eventually([&] { return replied_; }, 120'000);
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
        ByteView v = l.view();
        for (std::size_t i = 0; i < v.le16(2).value_or(0); ++i) {
            BlockLock b(toBlock(v.le16(4 + 2 * i).value_or(0)));
            out.emplace_back(b.data(), b.data() + b.size());
        }
        return out;
    }
    int listStatus() {
        BlockLock l(list_);
        return static_cast<std::int16_t>(l.view().le16(0).value_or(-2));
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

inline std::string joined(const std::vector<std::string>& lines) {
    return std::accumulate(lines.begin(), lines.end(), std::string(),
                           [](std::string a, const std::string& b) { return a + b + "\n"; });
}

inline void expectMapsEqual(const model::Network& net, const std::vector<Bytes>& maps) {
    ASSERT_FALSE(maps.empty());
    std::vector<ByteView> segments;
    for (std::size_t i = 1; i < maps.size(); ++i)
        segments.emplace_back(maps[i].data(), maps[i].size());
    auto diffs = model::checkMaps(net, ByteView(maps[0].data(), maps[0].size()), segments);
    EXPECT_TRUE(diffs.empty()) << joined(diffs);
}

}  // namespace veltrx::topo
