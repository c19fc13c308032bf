// CAgentSrv's request table and reply routing, with blocks built as replies come back:
// status words, request ids, the table's growth, and replies nobody can take.
#include <gtest/gtest.h>

#include "tests/agent_server/agent_fixture.h"

namespace veltrx::testing {
namespace {

TEST(AgentStatusWord, CondensesTheTranslatorStatus) {
    struct Case {
        std::uint8_t status, errIndex;
        std::uint16_t word;
    };
    const Case cases[] = {{3, 0, 0x036A}, {52, 2, 0x346B}, {58, 0, 0x3A6C},
                          {0, 2, 105},    {0, 0, 0},       {100, 0, 0x646C}};
    for (const Case& c : cases)
        EXPECT_EQ(wMapReplyStatus(c.status, c.errIndex), c.word) << int(c.status);
}

class RoutingAgent : public CAgentSrv {
  public:
    using CAgentSrv::CAgentSrv;
    std::uint16_t tableSize() const { return m_wTableSize; }
};

struct Called {
    std::uint16_t id = 0, status = 0;
    std::uint8_t reqNoSeen = 0;
    int count = 0;
};
Called called;
void onReply(std::uint16_t id, std::uint16_t status, void* block) {
    called.id = id;
    called.status = status;
    called.reqNoSeen =
        static_cast<std::uint8_t>(static_cast<const xltr::stXLTR_REQUEST*>(block)->xr_reqNo);
    ++called.count;
}

class AgentRouting : public AgentTest {
  protected:
    void SetUp() override {
        AgentTest::SetUp();
        asker = askerWindow("asker");
        agentObject = std::make_unique<RoutingAgent>(asker, &target, "public", "private", 1, 1, 1,
                                                     1, 0, nullptr);
    }
    void TearDown() override {
        agentObject.reset();
        AgentTest::TearDown();
    }
    // A block as the translator hands it back: built, numbered, with a status.
    HGLOBAL reply(std::uint16_t reqNo, std::uint8_t status, std::uint8_t errIndex,
                  HGLOBAL* list = nullptr) {
        HGLOBAL l = kNoBlock, block = kNoBlock, encoded = kNoBlock;
        EXPECT_EQ(iResolveObjectNamesEx(0, 0, "sysName", 0, 1, &l), 0);
        EXPECT_EQ(agentObject->iBuildRequest(l, 1, 1, RK_GET, kNoBlock, &target, "public", 1,
                                             &block, &encoded),
                  0);
        if (list) *list = l;
        BlockLock b(block);
        auto* r = b.record<xltr::stXLTR_REQUEST>();
        if (!r) {
            ADD_FAILURE() << "the request block holds no header";
            return block;
        }
        r->xr_reqNo = reqNo;
        r->xr_status = status;
        r->xr_errIndex = errIndex;
        return block;
    }
    NETADDRESS target = ipAddress(127, 0, 0, 1);
    std::unique_ptr<RoutingAgent> agentObject;
};

TEST_F(AgentRouting, IdsSkipThoseStillOutstandingWrapToOneAndTheTableGrows) {
    RoutingAgent& a = *agentObject;
    std::uint16_t held = a.wAllocRequestId(kNoWindow, kReplyMessage, nullptr, RK_GET);
    EXPECT_EQ(held, 1);
    EXPECT_EQ(a.tableSize(), 100);
    for (std::uint32_t n = 2; n <= 65535; ++n) {
        std::uint16_t id = a.wAllocRequestId(kNoWindow, kReplyMessage, nullptr, RK_GET);
        ASSERT_EQ(id, n);
        a.vFreeRequestId(id);
    }
    // Id 1 is still asked for: the next id passes it by, so no reply meets the wrong asker.
    EXPECT_EQ(a.wAllocRequestId(kNoWindow, kReplyMessage, nullptr, RK_GET), 2);
    a.vFreeRequestId(1);
    a.vFreeRequestId(2);
    for (int n = 0; n < 100; ++n) a.wAllocRequestId(kNoWindow, kReplyMessage, nullptr, RK_GET);
    EXPECT_EQ(a.tableSize(), 100);
    std::uint16_t more = a.wAllocRequestId(kNoWindow, kReplyMessage, nullptr, RK_GET);
    EXPECT_EQ(more, 103);
    EXPECT_EQ(a.tableSize(), 200);
    EXPECT_EQ(a.outstanding(), 101u);
}

TEST_F(AgentRouting, AReplyGoesToItsWindowOrCallbackOnceAndIsFreedWhenNobodyTakesIt) {
    RoutingAgent& a = *agentObject;
    HWND other = askerWindow("other");
    std::uint16_t toOther = a.wAllocRequestId(other, kReplyMessage + 1, nullptr, RK_GET);
    HGLOBAL h = reply(toOther, 52, 1);
    ASSERT_TRUE(a.bRouteReply(h));
    auto r = nextReply();
    ASSERT_TRUE(r);
    OwnedReply owned(r->block);
    EXPECT_EQ(r->window, other);
    EXPECT_EQ(r->message, kReplyMessage + 1);
    EXPECT_EQ(r->status, 0x346B);
    EXPECT_EQ(r->id, toOther);
    EXPECT_EQ(r->block, h);

    // The same id again: its slot is free, so the reply is freed with its list.
    HGLOBAL list = kNoBlock;
    h = reply(toOther, 0, 0, &list);
    EXPECT_FALSE(a.bRouteReply(h));
    EXPECT_FALSE(IsBlock(h));
    EXPECT_FALSE(IsBlock(list));
    h = reply(0, 0, 0);
    EXPECT_FALSE(a.bRouteReply(h));
    EXPECT_FALSE(IsBlock(h));

    // A window that is gone cannot take its reply: the agent server frees it.
    HWND gone = askerWindow("gone");
    std::uint16_t toGone = a.wAllocRequestId(gone, kReplyMessage, nullptr, RK_GET);
    DestroyWindow(gone);
    h = reply(toGone, 0, 0, &list);
    EXPECT_FALSE(a.bRouteReply(h));
    EXPECT_FALSE(IsBlock(h));
    EXPECT_FALSE(IsBlock(list));

    // A callback gets the locked block; the agent server frees it after the call.
    called = {};
    std::uint16_t cb = a.wAllocRequestId(kNoWindow, 0, onReply, RK_GET);
    h = reply(cb, 0, 3);
    EXPECT_TRUE(a.bRouteReply(h));
    EXPECT_EQ(called.count, 1);
    EXPECT_EQ(called.id, cb);
    EXPECT_EQ(called.status, 105);
    EXPECT_EQ(called.reqNoSeen, cb);
    EXPECT_FALSE(IsBlock(h));
    EXPECT_EQ(a.outstanding(), 0u);
}

TEST_F(AgentRouting, RequestsThatCannotBeMadeAreRefusedBeforeTakingAnId) {
    CAgentSrv empty(asker);
    std::uint16_t id = 7;
    EXPECT_EQ(empty.iSendRequestEx(nullptr, kReplyMessage, "sysName", 1, nullptr, RK_GET, nullptr,
                                   &id, 1, 1, 1),
              -1);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(empty.outstanding(), 0u);
    EXPECT_EQ(agentObject->iSendRequestEx(nullptr, 0, "sysName", 1, nullptr, RK_GET, nullptr, &id,
                                          1, 1, 1),
              -1);  // neither a message nor a callback
    EXPECT_EQ(agentObject->iSendRequestEx(nullptr, kReplyMessage, "sysName", 1, nullptr, 9, nullptr,
                                          &id, 1, 1, 1),
              AS_ERR_BUILD);
    EXPECT_EQ(agentObject->outstanding(), 0u);
}

}  // namespace
}  // namespace veltrx::testing
