// The bildorn program itself: what reaches its port cannot stop it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/snmp/message.h"
#include "services/traps/bildorn.h"
#include "services/traps/trap_store.h"
#include "tests/support/messaging_fixture.h"

extern char** environ;

namespace veltrx::traps {
namespace {

class ReceiverProcessTest : public testing::MessagingTest {};

TEST_F(ReceiverProcessTest, GarbageAndOversizedPacketsLeaveItRunning) {
    ASSERT_FALSE(prepareHome());
    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof to;
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&to), &len);
    ::close(socket);  // a free port for the receiver
    IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
        ini.set("Network", "TrapPort", std::to_string(ntohs(to.sin_port)));
        ini.set("Network", "TrapAddress", "127.0.0.1");
    });
    const char* bin = std::getenv("TRELLANOR_BIN");
    std::string program = std::string(bin ? bin : "bin") + "/bildorn";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(waitUntil([] { return receiverWindow() != kNoWindow; }, in(20'000), 20));

    int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    auto send = [&](const std::vector<std::uint8_t>& bytes) {
        ::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    };
    snmp::Message m;
    m.community = "public";
    m.pdu.type = snmp::PduType::Trap;
    m.pdu.enterprise = {1, 3, 6, 1, 4, 1, 32473};
    m.pdu.agentAddress = {127, 0, 10, 1};
    m.pdu.genericTrap = 2;
    std::vector<std::uint8_t> trap = *snmp::encode(m);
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
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream log(homeFile("bildorn.log"));
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("accepted 1, refused 0, undecodable " + std::to_string(bad.size())),
              std::string::npos)
        << text.str();
    ::close(sender);
}

}  // namespace
}  // namespace veltrx::traps
