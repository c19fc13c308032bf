// The bildorn program itself: what reaches its port cannot stop it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/snmp/message.h"
#include "services/traps/bildorn.h"
#include "services/traps/trap_store.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/snmp_peers.h"

extern char** environ;

namespace veltrx::traps {
namespace {

class ReceiverProcessTest : public testing::MessagingTest {
  protected:
    // Starts bildorn on a free loopback port of the test's home.
    void start() {
        ASSERT_FALSE(prepareHome());
        to_.sin_family = AF_INET;
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to_.sin_port = htons(testing::freeUdpPort());  // a free port for the receiver
        IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
            ini.set("Network", "TrapPort", std::to_string(ntohs(to_.sin_port)));
            ini.set("Network", "TrapAddress", "127.0.0.1");
        });
        const char* bin = std::getenv("TRELLANOR_BIN");
        std::string program = std::string(bin ? bin : "bin") + "/bildorn";
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
        ASSERT_TRUE(waitUntil([] { return receiverWindow() != kNoWindow; }, in(20'000), 20));
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(sender_);
        MessagingTest::TearDown();
    }
    void send(const std::vector<std::uint8_t>& bytes) {
        ::sendto(sender_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to_),
                 sizeof to_);
    }
    // A linkDown trap of the lab's first device.
    static snmp::Message linkDown() {
        snmp::Message m;
        m.community = "public";
        m.pdu.type = snmp::PduType::Trap;
        m.pdu.enterprise = {1, 3, 6, 1, 4, 1, 32473};
        m.pdu.agentAddress = {127, 0, 10, 1};
        m.pdu.genericTrap = 2;
        return m;
    }
    static std::string logText() {
        std::ifstream log(homeFile("bildorn.log"));
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }
    sockaddr_in to_{};
    pid_t pid_ = 0;
    int sender_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
};

TEST_F(ReceiverProcessTest, GarbageAndOversizedPacketsLeaveItRunning) {
    start();
    pid_t pid = pid_;
    std::vector<std::uint8_t> trap = *snmp::encode(linkDown());
    std::mt19937 random(7);
    std::vector<std::vector<std::uint8_t>> bad = {
        {},                                                       // empty
        {0x30, 0x84, 0x7F, 0xFF, 0xFF, 0xFF, 0x02},               // a length far past the end
        std::vector<std::uint8_t>(trap.begin(), trap.end() - 3),  // cut short
        std::vector<std::uint8_t>(65'507, 0x30),                  // the largest datagram
    };
    for (int i = 0; i < 50; ++i) {
        std::vector<std::uint8_t> noise(1 + random() % 1500);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        bad.push_back(noise);
    }
    for (const auto& b : bad) send(b);
    send(trap);
    TrapStore store(TrapStore::homeStorePath());
    EXPECT_TRUE(waitUntil([&] { return store.lastRow().value_or(0) == 1; }, in(20'000), 20));
    EXPECT_EQ(::kill(pid, 0), 0) << "the receiver ended";

    PostMessage(HWND_BROADCAST, RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN"), 0, 0);
    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, in(20'000), 20));
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string text = logText();
    EXPECT_NE(text.find("accepted 1, refused 0, undecodable " + std::to_string(bad.size())),
              std::string::npos)
        << text;
}

// A receiver whose home was removed (a test's scratch home, say) has nobody left to end it:
// it ends by itself.
TEST_F(ReceiverProcessTest, ItEndsOnceItsHomeIsGone) {
    start();
    pid_t pid = pid_;
    std::filesystem::remove_all(home_.path());
    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, in(20'000), 20));
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A burst that overflows the socket while the receiver stands still: once it runs again,
// the log tells what was lost once the burst is taken in, with no later trap needed (the
// traps that came before the losses cannot tell of them).
TEST_F(ReceiverProcessTest, TheLossesAtTheEndOfABurstAreLoggedWhenItEnds) {
    start();
    // As large as a trap may be, so that few fill the socket.
    constexpr std::size_t kPayload = snmp::kMaxMessageSize - 100;
    snmp::Message m = linkDown();
    m.pdu.varbinds.push_back({{1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 1},
                              snmp::Value::octets(std::vector<std::uint8_t>(kPayload, 'x'))});
    std::vector<std::uint8_t> trap = *snmp::encode(m);
    ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
    constexpr int kSent = 30'000;  // more than the socket holds
    for (int i = 0; i < kSent; ++i) send(trap);
    ASSERT_EQ(::kill(pid_, SIGCONT), 0);
    auto total = [] {
        std::string text = logText();
        std::size_t line = text.rfind("accepted ");
        if (line == std::string::npos) return std::pair<long, long>{0, 0};
        long accepted = 0, refused = 0, undecodable = 0, dropped = 0;
        std::sscanf(text.c_str() + line, "accepted %ld, refused %ld, undecodable %ld, dropped %ld",
                    &accepted, &refused, &undecodable, &dropped);
        return std::pair<long, long>{accepted, dropped};
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            auto [accepted, dropped] = total();
            return accepted + dropped == kSent;
        },
        in(30'000), 20))
        << logText();
    EXPECT_GT(total().second, 0) << "the burst fitted: nothing was lost";
}

}  // namespace
}  // namespace veltrx::traps
