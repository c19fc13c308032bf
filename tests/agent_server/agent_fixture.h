// CAgentSrv in a private home: the translator opened as the programs open it, windows that
// collect the agent replies they are sent, and helpers to wait for them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "agent_server/agent_srv.h"
#include "platform/messaging/windows.h"
#include "services/mib/fentor.h"
#include "tests/services/mib/mib_fixture.h"
#include "tests/services/mib/owned_reply.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::testing {

struct AgentReply {
    HWND window;
    UINT message;
    std::uint16_t status;
    std::uint16_t id;
    HGLOBAL block;
};

constexpr UINT kReplyMessage = 0x0400 + 300;

class AgentTest : public MessagingTest {
  protected:
    void openTranslator(std::uint16_t snmpPort) {
        std::ofstream(home_.path() / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n\n[Network]\nSnmpPort=" << snmpPort
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n\n[Devices]\nTimeout=1\n";
        asker = askerWindow("asker");
        translator = hOpenXltrWindow(0, asker, "AgentTest", 0);
        ASSERT_NE(translator, kNoWindow);
    }
    void TearDown() override {
        agents.clear();
        vCloseXltrWindow();
        for (const AgentReply& r : replies) vFreeSnmpHandle(r.block);
        MessagingTest::TearDown();
    }
    // A window that keeps every agent reply that reaches it.
    HWND askerWindow(const char* title) {
        RegisterClass({"AgentAsker", [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                           if (m < kReplyMessage || m > kReplyMessage + 20)
                               return DefWindowProc(h, m, w, l);
                           auto lp = static_cast<std::uint32_t>(l);
                           replies.push_back({h, m, static_cast<std::uint16_t>(w),
                                              static_cast<std::uint16_t>(lp & 0xFFFF),
                                              toBlock(lp >> 16)});
                           return LRESULT{0};
                       }});  // once a test: messaging is opened anew
        return CreateWindow("AgentAsker", title);
    }
    CAgentSrv& agent(NETADDRESS target, HWND parent = kNoWindow, const char* read = "public",
                     std::uint32_t profile = 0) {
        agents.push_back(std::make_unique<CAgentSrv>(parent != kNoWindow ? parent : asker, &target,
                                                     read, "private", 1, profile, profile, profile,
                                                     0, nullptr));
        return *agents.back();
    }
    // The next reply (taken out of the list; the test frees its block).
    std::optional<AgentReply> nextReply(std::uint64_t waitMs = 10000) {
        waitUntil([&] { return !replies.empty(); }, in(waitMs));
        if (replies.empty()) return std::nullopt;
        AgentReply r = replies.front();
        replies.pop_front();
        return r;
    }

    HWND asker = kNoWindow;
    HWND translator = kNoWindow;
    std::deque<AgentReply> replies;
    std::vector<std::unique_ptr<CAgentSrv>> agents;
};

}  // namespace veltrx::testing
