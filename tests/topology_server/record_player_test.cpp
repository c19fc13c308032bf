// The record player: it answers each translator request with the recorded reply of the
// same module and service, stamped for the request, and frees every request it is sent.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/text.h"
#include "platform/messaging/windows.h"
#include "services/topology_maps/record_file.h"
#include "services/topology_maps/records.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/program_process.h"
#include "translator/request_block.h"

namespace veltrx::topo {
namespace {

// Starts candrose on a recording that holds one reply, sends it three request blocks in turn and
// checks what comes back. The server window's handler feeds the test: it takes the player's window
// from the start message and collects reply blocks in order of arrival. For each request the loop
// waits until its block is gone and, where a reply is due, until that has come, before the next is
// posted. The checks after the loop depend on this order, as they pick the replies by position.
constexpr UINT kStartMessage = 1200;

// A request block of size bytes for agent and service.
OwnedBlock request(std::uint32_t size, const NETADDRESS& agent, std::uint16_t service, HWND replyTo,
                   std::uint16_t number) {
    auto block = OwnedBlock::alloc(kShareableFlags, size);
    BlockLock lock(block);
    if (auto* r = lock.record<xltr::stXLTR_REQUEST>(0)) {
        r->xr_hwndReply = raw(replyTo);
        r->xr_reqNo = number;
        r->xr_service = service;
        r->xr_agent = agent;
    }
    return block;
}

class RecordPlayer : public testing::MessagingTest {};

TEST_F(RecordPlayer, AnswersFromTheRecordingAndFreesEveryRequestItIsSent) {
    NETADDRESS recorded = ipAddress(10, 1, 1, 1), other = ipAddress(10, 1, 1, 2);
    auto file = home_.path() / "play.rec";
    {
        std::vector<std::uint8_t> reply(400);
        xltr::stXLTR_REQUEST r{};
        r.xr_service = SVC_NMM_TABLE;
        r.xr_agent = recorded;
        // The recorded header has request number and status zero, so a number of 8 in the reply
        // can only have been put there by the player.
        std::memcpy(reply.data(), &r, sizeof r);
        // The last byte marks the tail: 0x5A at offset 399 shows that all 400 bytes came back,
        // though the request was only 300 long.
        reply[399] = 0x5A;
        RecordFile out;
        ASSERT_TRUE(out.create(file));
        ASSERT_TRUE(out.append(reply));
    }
    HWND player = kNoWindow;
    std::vector<OwnedBlock> replies;
    RegisterClass({"RecordPlayerServer", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == kStartMessage) player = toWindow(w);
                       if (m == xltr::WM_XLTR_REPLY) replies.emplace_back(toBlock(LOWORD(l)));
                       return DefWindowProc(h, m, w, l);
                   }});
    HWND server = CreateWindow("RecordPlayerServer", "server");
    testing::ProgramProcess candrose(
        "candrose",
        {strprintf("-m%u", kStartMessage), strprintf("-c%u", raw(server)), "-y" + file.string()});
    ASSERT_TRUE(waitUntil([&] { return player != kNoWindow; }, in(20000)));

    // A block too small for a request header is freed unanswered; the others are freed
    // once answered.
    struct Case {
        std::uint32_t size;
        NETADDRESS agent;
        bool answered;
    } cases[] = {{10, recorded, false}, {300, recorded, true}, {300, other, true}};
    // The number goes up for the unanswered request too: the three carry 7, 8 and 9, so the two
    // replies must show 8 and 9.
    std::uint16_t number = 7;
    for (const auto& c : cases) {
        OwnedBlock sent = request(c.size, c.agent, SVC_NMM_TABLE, server, number);
        // Noted before posting, so that the wait below can ask about this handle whatever sent
        // holds by then.
        HGLOBAL h = sent.get();
        ASSERT_TRUE(PostBlock(player, xltr::WM_XLTR_REQUEST, 0, sent));
        // Counted before the first wait, since the reply may already be handled while that wait
        // runs; counted after it, such a reply would be missed and the second wait would run out.
        std::size_t before = replies.size();
        // Another process frees it: no message tells.
        EXPECT_TRUE(waitUntil([&] { return !IsBlock(h); }, in(5000), 10)) << c.size;
        if (c.answered) {
            EXPECT_TRUE(waitUntil([&] { return replies.size() > before; }, in(20000)));
        }
        ++number;
    }
    ASSERT_EQ(replies.size(), 2u);
    BlockLock fromRecording(replies[0]), timedOut(replies[1]);
    auto a = fromRecording.view().read<xltr::stXLTR_REQUEST>(0);
    auto b = timedOut.view().read<xltr::stXLTR_REQUEST>(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(fromRecording.size(), 400u);
    EXPECT_EQ(fromRecording.view().u8(399), 0x5A);
    EXPECT_EQ(a->xr_reqNo, 8);
    EXPECT_EQ(a->xr_status, 0);
    EXPECT_EQ(b->xr_reqNo, 9);
    EXPECT_EQ(b->xr_status, xltr::XS_TIMEOUT);
    PostMessage(player, WM_CLOSE, 0, 0);
    EXPECT_EQ(candrose.exitCode(20000), 0);
}

}  // namespace
}  // namespace veltrx::topo
