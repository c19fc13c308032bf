// Chassis processing on hand-made replies: agents of one chassis on one segment, an
// agent that never answers, phantom MACs.
#include <gtest/gtest.h>

#include <cstring>

#include "services/topology_maps/records.h"
#include "topology_server/chassis.h"
#include "translator/request_block.h"

namespace veltrx::topo {
namespace {

struct Sent {
    std::uint16_t service;
    NETADDRESS agent;
    std::uint16_t slot, port;
};

// Runs ChassisState without a network: SetUp puts a recorder in place of its sender, a test starts
// it with processRepTable, and answer() feeds made-up replies to onReply.
class Chassis : public ::testing::Test {
  protected:
    void SetUp() override {
        state.classes = &classes;
        state.post = [this](std::uint16_t service, int, const NETADDRESS& agent, std::uint16_t slot,
                            std::uint16_t port) {
            sent.push_back({service, agent, slot, port});
            return true;
        };
    }
    // The buffer is zero beyond the three fields set, so whatever a test leaves out reads as 0.
    // Its 1500 bytes have to cover the highest offset written below, 1312 + 8.
    std::vector<std::uint8_t> reply(std::uint16_t service, const NETADDRESS& agent,
                                    std::uint8_t status = 0) {
        std::vector<std::uint8_t> b(1500);
        auto* r = reinterpret_cast<xltr::stXLTR_REQUEST*>(b.data());
        r->xr_service = service;
        r->xr_agent = agent;
        r->xr_status = status;
        return b;
    }
    void answer(std::vector<std::uint8_t> b) {
        auto* r = reinterpret_cast<xltr::stXLTR_REQUEST*>(b.data());
        state.onReply(r->xr_service, ByteView(b.data(), b.size()));
    }
    // Answers every request sent so far: one chassis, the agents in slots from firstSlot
    // on, all on one segment.
    void answerAll(std::uint8_t firstSlot = 1, std::uint8_t segment = 1) {
        // Each request is copied and taken off the list before its answer, because the answer may
        // make state post another, which grows sent. The loop ends once a reply brings no new
        // request.
        while (!sent.empty()) {
            auto s = sent.front();
            sent.erase(sent.begin());
            auto b = reply(s.service, s.agent);
            // The same serial for each agent is what makes them one chassis.
            if (s.service == SVC_BEXIL_CHASSIS_SERIAL_TYPE)
                std::memcpy(b.data() + 1312, "SERIAL-1", 8);
            if (s.service == SVC_BEXIL_AGENT_TABLE) {
                b[306] = 2;
                for (int i = 0; i < 2; ++i) {
                    std::size_t at = 308 + 17 * i;
                    b[at + 2] = static_cast<std::uint8_t>(firstSlot + i);  // slot
                    b[at + 4] = 1;                                         // port
                    NETADDRESS a = ipAddress(10, 0, 0, static_cast<std::uint8_t>(i + 1));
                    std::memcpy(b.data() + at + 6, &a, sizeof a);
                }
            }
            if (s.service == SVC_BEXIL_ATTACHMENT_INFO) {
                b[288] = static_cast<std::uint8_t>(s.slot);
                b[290] = static_cast<std::uint8_t>(s.port);
                b[1312] = segment;  // one segment for both
            }
            if (s.service == SVC_BEXIL_MACADDR) b[1312 + 5] = s.agent.value[3];
            answer(b);
        }
    }
    // state keeps a pointer to classes; declared before it, classes is destroyed after it.
    AgentClasses classes;
    ChassisState state;
    std::vector<Sent> sent;
};

TEST_F(Chassis, TheSecondAgentOfAChassisOnOneSegmentIsExtraneous) {
    std::vector<ChassisState::RepEntry> entries = {{ipAddress(10, 0, 0, 1), {}, 12, 1, 1},
                                                   {ipAddress(10, 0, 0, 2), {}, 12, 2, 1},
                                                   {ipAddress(10, 0, 0, 9), {}, 5, 3, 1}};
    EXPECT_EQ(state.processRepTable(entries, ipAddress(10, 0, 0, 1), false, false), 2);
    EXPECT_TRUE(state.processing);
    answerAll();
    EXPECT_FALSE(state.processing);
    EXPECT_FALSE(state.bIsExtraneousDCE(ipAddress(10, 0, 0, 1)));
    EXPECT_TRUE(state.bIsExtraneousDCE(ipAddress(10, 0, 0, 2)));
    EXPECT_FALSE(state.bIsExtraneousDCE(ipAddress(10, 0, 0, 9)));
}

TEST_F(Chassis, TheRepresentativeIsKeptAndTheOtherGoes) {
    std::vector<ChassisState::RepEntry> entries = {{ipAddress(10, 0, 0, 1), {}, 12, 1, 1},
                                                   {ipAddress(10, 0, 0, 2), {}, 12, 2, 1}};
    state.processRepTable(entries, ipAddress(10, 0, 0, 2), false, false);
    answerAll();
    EXPECT_TRUE(state.bIsExtraneousDCE(ipAddress(10, 0, 0, 1)));
    EXPECT_FALSE(state.bIsExtraneousDCE(ipAddress(10, 0, 0, 2)));
}

TEST_F(Chassis, AnAgentThatNeverAnswersIsExtraneousAndProcessingCompletes) {
    std::vector<ChassisState::RepEntry> entries = {{ipAddress(10, 0, 0, 1), {}, 12, 1, 1}};
    state.processRepTable(entries, ipAddress(10, 0, 0, 1), false, false);
    // One chassis agent costs two requests at first. Both time out here, and the agent is
    // extraneous although it is the representative itself.
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& s : sent) answer(reply(s.service, s.agent, xltr::XS_TIMEOUT));
    EXPECT_FALSE(state.processing);
    EXPECT_TRUE(state.bIsExtraneousDCE(ipAddress(10, 0, 0, 1)));
}

TEST_F(Chassis, ATableWithoutChassisAgentsCompletesAtOnce) {
    std::vector<ChassisState::RepEntry> entries = {{ipAddress(10, 0, 0, 1), {}, 5, 1, 1},
                                                   {ipAddress(10, 0, 0, 3), {}, 22, 1, 2}};
    EXPECT_EQ(state.processRepTable(entries, ipAddress(10, 0, 0, 1), false, false), 0);
    EXPECT_FALSE(state.processing);
    EXPECT_TRUE(state.bIsSwitchAgent(ipAddress(10, 0, 0, 3)));
    EXPECT_TRUE(sent.empty());
}

TEST_F(Chassis, APhantomMacIsDroppedAndThePrimaryKept) {
    std::vector<ChassisState::RepEntry> entries = {{ipAddress(10, 0, 0, 1), {}, 12, 1, 1}};
    state.processRepTable(entries, ipAddress(10, 0, 0, 1), false, false);
    answerAll();
    std::uint8_t primary[6] = {0, 0, 0, 0, 0, 1};
    std::uint8_t other[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(state.bIsPhantomMacEntry(ipAddress(10, 0, 0, 1), primary));
    EXPECT_TRUE(state.bIsPhantomMacEntry(ipAddress(10, 0, 0, 1), other));
}

TEST_F(Chassis, AnAgentsPhantomMacFollowsItsSlotAndSegment) {
    // Worked through for slot 2, segment 3: 600000 + 2000 + 3 = 602003 = 0x092F93, the last three
    // bytes of the MAC, high byte first. Slot 0 with segment 0 gives the bare 600000 = 0x0927C0.
    struct Case {
        std::uint8_t slot, segment;
        std::array<std::uint8_t, 3> low;  // of 600000 + 1000 x slot + segment
    } cases[] = {{2, 3, {0x09, 0x2F, 0x93}}, {0, 0, {0x09, 0x27, 0xC0}}};
    for (const auto& c : cases) {
        // Both cases use the same address and the same state, so what was learnt in the first has
        // to go before the second.
        state.vFreeChassisLists();
        std::vector<ChassisState::RepEntry> entries = {{ipAddress(10, 0, 0, 1), {}, 12, c.slot, 1}};
        state.processRepTable(entries, ipAddress(10, 0, 0, 1), false, false);
        answerAll(c.slot, c.segment);
        std::uint8_t phantom[6] = {kPhantomMacPrefix[0],
                                   kPhantomMacPrefix[1],
                                   kPhantomMacPrefix[2],
                                   c.low[0],
                                   c.low[1],
                                   c.low[2]};
        // Differs from the phantom in the last byte alone, so matching the prefix is not enough.
        std::uint8_t stranger[6] = {kPhantomMacPrefix[0],
                                    kPhantomMacPrefix[1],
                                    kPhantomMacPrefix[2],
                                    c.low[0],
                                    c.low[1],
                                    0x01};
        // Its phantom MAC is taken for the agent, under its primary MAC.
        EXPECT_FALSE(state.bIsPhantomMacEntry(ipAddress(10, 0, 0, 1), phantom)) << int(c.slot);
        // The call above rewrites its MAC argument: the last byte was 0x93 or 0xC0 and is now the
        // 1 of the primary MAC.
        EXPECT_EQ(phantom[5], 1) << int(c.slot);
        EXPECT_TRUE(state.bIsPhantomMacEntry(ipAddress(10, 0, 0, 1), stranger)) << int(c.slot);
    }
}

TEST_F(Chassis, ALaterMultiSegmentTableAsksItsAttachmentsOfItsAgent) {
    // The representative's table names a multi-segment agent; its own later table lists
    // NMMs on two attachments, each asked once, of that agent.
    NETADDRESS ms = ipAddress(10, 0, 0, 1);
    state.filter = 1;
    state.processRepTable({{ms, {}, 24, 1, 1}}, ipAddress(10, 0, 0, 7), false, false);
    answerAll();  // the agent's slot is 1, its interface segment 1
    EXPECT_FALSE(state.bHasAttachmentMap(ms));
    // Four rows but two attachments: 2/1 stands in three of them and 3/3 in one, so two requests
    // are due. The 1 returned below is not their number.
    std::vector<ChassisState::RepEntry> table = {{ms, {}, 24, 2, 1},
                                                 {ipAddress(10, 0, 0, 7), {}, 5, 2, 1},
                                                 {ipAddress(10, 0, 0, 8), {}, 5, 2, 1},
                                                 {ipAddress(10, 0, 0, 9), {}, 5, 3, 3}};
    EXPECT_EQ(state.iProcMsAttInfo(table, ms), 1);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& s : sent) {
        EXPECT_EQ(s.service, SVC_BEXIL_ATTACHMENT_INFO);
        EXPECT_TRUE(sameAddress(s.agent, ms));
    }
    EXPECT_EQ(sent[0].slot, 2);
    EXPECT_EQ(sent[1].slot, 3);
    EXPECT_TRUE(state.bHasAttachmentMap(ms));
    // Attachment 3/3 lies on another segment: only 2/1 is the default one.
    auto onSegment = [&](const Sent& s, std::uint8_t segment) {
        auto b = reply(s.service, s.agent);
        b[288] = static_cast<std::uint8_t>(s.slot);
        b[290] = static_cast<std::uint8_t>(s.port);
        b[1312] = segment;
        answer(b);
    };
    // 1 is the segment answerAll gave the agent's own interface, so 2/1 matches it and 3/3, on 2,
    // does not.
    onSegment(sent[0], 1);
    onSegment(sent[1], 2);
    EXPECT_TRUE(state.bIsDefaultSegmentAttachment(ms, 2, 1));
    EXPECT_FALSE(state.bIsDefaultSegmentAttachment(ms, 3, 3));
    EXPECT_FALSE(state.bIsDefaultSegmentAttachment(ms, 4, 4));  // never asked
    // With the filter off the segment no longer counts: 3/3 passes although it was answered with
    // segment 2.
    state.filter = 0;
    EXPECT_TRUE(state.bIsDefaultSegmentAttachment(ms, 3, 3));
}

}  // namespace
}  // namespace veltrx::topo
