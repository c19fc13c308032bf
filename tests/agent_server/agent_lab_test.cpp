// CAgentSrv against the lab: many agent objects and askers at once, each reply reaching
// its own asker once, and the profile wait ended by closing the agent window.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/agent_server/agent_fixture.h"
#include "tests/support/lab_fixture.h"

namespace veltrx::testing {
namespace {

const char* const kNetwork =
    "[Device a]\nAddress=127.0.20.1\nKind=generic\nInterfaces=20\n"
    "[Device b]\nAddress=127.0.20.2\nKind=generic\nInterfaces=20\n"
    "[Device c]\nAddress=127.0.20.3\nKind=generic\nInterfaces=20\n"
    "[Device mute]\nAddress=127.0.20.4\nKind=generic\nInterfaces=20\n";

class AgentLab : public AgentTest {
  protected:
    void SetUp() override {
        AgentTest::SetUp();
        ASSERT_TRUE(lab.start(home_.path() / "lab", kNetwork));
        openTranslator(lab.port());
    }
    LabProcess lab;
};

TEST_F(AgentLab, ThreeHundredRequestsOverFourAgentsEachReachTheirOwnAskerOnce) {
    ASSERT_EQ(lab.command("fault mute drop"), "ok");
    std::vector<HWND> askers{asker, askerWindow("second"), askerWindow("third")};
    std::vector<CAgentSrv*> objects;
    for (int d = 1; d <= 4; ++d)
        objects.push_back(&agent(ipAddress(127, 0, 20, static_cast<std::uint8_t>(d)), askers[0]));
    // The lab's devices are identified by the first request of each; the mute one is given
    // its profile, since nothing it is asked is answered.
    objects[3]->vAssignNewTarget(nullptr, nullptr, nullptr, 1, 2, 2, 2, 0, nullptr);

    struct Expected {
        HWND window;
        UINT message;
    };
    std::map<std::pair<std::uint16_t, std::uint16_t>, Expected> expected;  // agent window, id
    for (int i = 0; i < 300; ++i) {
        CAgentSrv& a = *objects[i % 4];
        HWND to = askers[i % 3];
        UINT message = kReplyMessage + i % 5;
        INSTANCEBLOCK row{};
        row.integer = static_cast<std::uint32_t>(i % 20 + 1);
        std::uint16_t id = 0;
        int rc = i % 7 == 0 ? a.iSendRequestEx(nullptr, message, "ifDescr\nifOperStatus", 2,
                                               nullptr, RK_WALK, nullptr, &id, 1, 1, 0, to)
                            : a.iSendRequestEx(nullptr, message, "sysName\nifDescr", 2, nullptr,
                                               RK_GET, &row, &id, 1, 1, 0, to);
        ASSERT_EQ(rc, 0) << i;
        auto key = std::make_pair(raw(a.window()), id);
        ASSERT_EQ(expected.count(key), 0u) << "id " << id << " given twice";
        expected[key] = {to, message};
    }
    std::map<std::uint16_t, int> byStatus;
    std::size_t got = 0;
    while (got < 300) {
        auto r = nextReply(15000);
        ASSERT_TRUE(r) << got << " replies";
        ++got;
        OwnedReply owned(r->block);
        std::uint16_t agentWindow = 0;
        {
            BlockLock b(r->block);
            agentWindow = MibTranslatorTest::header(b).xr_hwndReply;
        }
        auto it = expected.find({agentWindow, r->id});
        ASSERT_NE(it, expected.end()) << "a reply nobody asked for, or one that came twice";
        EXPECT_EQ(it->second.window, r->window);
        EXPECT_EQ(it->second.message, r->message);
        expected.erase(it);
        ++byStatus[r->status];
    }
    EXPECT_TRUE(expected.empty());
    // Answered, not answered (the mute device), or refused by a full table of the
    // translator's pending requests (it holds 100): nothing else.
    EXPECT_GT(byStatus[0], 50);
    EXPECT_GT(byStatus[0x036A], 0);
    for (auto [status, n] : byStatus)
        EXPECT_TRUE(status == 0 || status == 0x036A || status == (xltr::XS_TABLE_FULL << 8 | 108))
            << std::hex << status << ": " << std::dec << n;
    for (CAgentSrv* a : objects) EXPECT_EQ(a->outstanding(), 0u);
    EXPECT_EQ(xltr::pendingRequests(), 0u);
    waitUntil([] { return false; }, currentClock().nowMs());  // what is posted is dispatched
    EXPECT_TRUE(replies.empty()) << "a reply came twice";
}

TEST_F(AgentLab, ClosingTheWindowDuringTheProfileWaitEndsItWith110) {
    ASSERT_EQ(lab.command("fault a delay 5000"), "ok");
    CAgentSrv& a = agent(ipAddress(127, 0, 20, 1));
    HWND window = a.window();
    ASSERT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
    auto started = currentClock().nowMs();
    std::uint16_t id = 0;
    EXPECT_EQ(a.iSendRequestEx(nullptr, kReplyMessage, "sysName", 1, nullptr, RK_GET, nullptr, &id,
                               1, 1, 0),
              AS_ERR_ABORTED);
    EXPECT_LT(currentClock().nowMs() - started, 2000u);
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(IsWindow(window));  // the close comes after the wait
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(window); }, in(2000)));

    // A device that never answers: the service gives up, which ends the wait too.
    ASSERT_EQ(lab.command("fault b drop"), "ok");
    CAgentSrv& b = agent(ipAddress(127, 0, 20, 2));
    EXPECT_EQ(b.iSendRequestEx(nullptr, kReplyMessage, "sysName", 1, nullptr, RK_GET, nullptr, &id,
                               1, 1, 0),
              AS_ERR_ABORTED);
    std::uint32_t profile = 9;
    b.vGetProfileIds(nullptr, nullptr, &profile);
    EXPECT_EQ(profile, 0u);
}

}  // namespace
}  // namespace veltrx::testing
