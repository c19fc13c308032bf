// Messaging between real processes: the helper messaging_peer is started per test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "platform/messaging/blocks.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/shared_file.h"
#include "platform/messaging/shared_layout.h"
#include "platform/messaging/windows.h"
#include "tests/platform/messaging/peer_messages.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx {
namespace {

// Gives a test a window of its own, me, to which helpers post their answers. The procedure stores
// them in got, and a test pumps the loop with arrived before it reads them.
class ProcessTest : public testing::MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        RegisterClass({"Test",
                       [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                           // A helper asked with kAskBack sends this message back while we wait
                           // for its answer, so the window must reply with a result and not just
                           // record it.
                           if (m == peer::kDouble) return w * 2;
                           if (m >= WM_USER) got.push_back({m, w, l});
                           return 0;
                       },
                       0});
        me = CreateWindow("Test", "test");
    }
    // A serving helper; its window.
    HWND serve(testing::Peer& p) {
        // The helper prints its window's number after creating the window, so reading the line
        // also waits until it can take messages.
        std::string line = p.line();
        EXPECT_FALSE(line.empty()) << "the helper did not start";
        return line.empty() ? kNoWindow : toWindow(std::stoul(line));
    }
    bool arrived(std::size_t n) {
        return waitUntil([&] { return got.size() >= n; }, in(30000));
    }
    struct Got {
        UINT message;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Got> got;
    HWND me{};
};

TEST_F(ProcessTest, ABlockFilledHereIsReadThereThroughAPostedHandle) {
    testing::Peer p({"serve"});
    HWND there = serve(p);
    ASSERT_NE(there, kNoWindow);
    EXPECT_EQ(GetClassName(there), peer::kClass);
    EXPECT_EQ(GetWindowLong(there, 0), p.pid()) << "window words are shared";
    // 300000 bytes are more than one slot of 256 KiB, so the helper has to read across a slot
    // boundary.
    HGLOBAL shared = GlobalAlloc(kShareableFlags, 300000);
    HGLOBAL own = GlobalAlloc(GHND, 10);
    ASSERT_NE(shared, kNoBlock);
    std::int32_t sum = 0;
    {
        BlockLock block(shared);
        // The value is cut to a byte before it is added: at 37, 259 is stored and summed as 3. The
        // helper sums the stored bytes, so both totals agree.
        for (std::size_t i = 0; i < block.size(); ++i)
            sum += block.span()[i] = static_cast<std::uint8_t>(i * 7);
    }
    ASSERT_TRUE(PostMessage(there, peer::kSumBlock, raw(me), raw(shared)));
    ASSERT_TRUE(PostMessage(there, peer::kSumBlock, raw(me), raw(own)));
    // Both answers must be in before the blocks are freed, as the helper locks them by handle when
    // it gets to the message.
    ASSERT_TRUE(arrived(2));
    EXPECT_EQ(got[0].message, peer::kSumAnswer);
    EXPECT_EQ(got[0].w, 1) << "the shareable block could be locked there";
    EXPECT_EQ(got[0].l, sum);
    EXPECT_EQ(got[1].w, 0) << "a block that is not shareable stays in its process";
    GlobalFree(shared);
    GlobalFree(own);
}

TEST_F(ProcessTest, ASentMessageReturnsItsResultAndTheSenderServesMeanwhile) {
    // The kAskBack call below returns 101: the helper sends 50 back to our window, gets 100 and
    // adds 1. Both sides are waiting at that point, so they would block each other if a waiting
    // sender did not serve incoming sends.
    testing::Peer p({"serve"});
    HWND there = serve(p);
    EXPECT_EQ(SendMessage(there, peer::kDouble, 21, 0), 42);
    // There, the procedure sends back to us while we wait for its answer.
    EXPECT_EQ(SendMessage(there, peer::kAskBack, 50, raw(me)), 101);
    PostMessage(there, WM_USER + 99, 0, 0);  // posted ones stay queued while a send waits
    EXPECT_EQ(SendMessage(there, peer::kDouble, 1, 0), 2);
}

TEST_F(ProcessTest, ABroadcastReachesAll) {
    std::vector<std::unique_ptr<testing::Peer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<testing::Peer>(std::vector<std::string>{"serve"}));
        // Waits until this helper's window exists, so that the broadcast finds all three.
        serve(*peers.back());
    }
    UINT ping = RegisterWindowMessage(peer::kPing);
    ASSERT_TRUE(PostMessage(HWND_BROADCAST, ping, raw(me), 0));
    ASSERT_TRUE(arrived(3));
    // Three different process ids show that three helpers answered, and not one helper three
    // times.
    std::set<LPARAM> pids;
    for (const Got& g : got) pids.insert(g.l);
    EXPECT_EQ(pids.size(), 3u);
    got.clear();
    SendMessage(HWND_BROADCAST, ping, raw(me), 0);
    // The broadcast is sent, but the helpers still answer by posting, so the loop has to run for
    // the answers to arrive.
    EXPECT_TRUE(arrived(3));
}

TEST_F(ProcessTest, AHundredThousandPostsToABusyProcessArriveInOrder) {
    testing::Peer p({"serve"});
    HWND there = serve(p);
    // The helper sleeps for 300 ms in its procedure, so the posts pile up while it reads nothing.
    ASSERT_TRUE(PostMessage(there, peer::kBusy, 0, 300));
    constexpr LPARAM kPosts = 100000;
    for (LPARAM i = 0; i < kPosts; ++i) ASSERT_TRUE(PostMessage(there, peer::kSequence, 0, i)) << i;
    // Posted last, this is handled after the numbers. The helper counts an error where a number is
    // not the one it expected, and sends back the errors and the next expected number, 100000 if
    // none was lost.
    ASSERT_TRUE(PostMessage(there, peer::kSequenceDone, raw(me), 0));
    ASSERT_TRUE(arrived(1));
    EXPECT_EQ(got[0].w, 0) << "out of order";
    EXPECT_EQ(got[0].l, kPosts);
}

// Posting to a stopped process: every post is taken at once and none runs a handler of
// ours meanwhile (here the one that posts, whose descriptor stays readable until it ends);
// the peer gets them all, in order, once it runs again.
TEST_F(ProcessTest, APeerThatStopsReadingNeitherBlocksItsSenderNorReentersAHandler) {
    testing::Peer p({"serve"});
    HWND there = serve(p);
    ASSERT_NE(there, kNoWindow);
    ASSERT_EQ(::kill(p.pid(), SIGSTOP), 0);
    constexpr LPARAM kPosts = 50000;  // far more than the socket holds
    // A counter that starts at 1 is readable at once and stays so until it is read. The handler
    // reads it last, so a loop run from inside a post would call the handler again and raise depth
    // to 2.
    int ready = ::eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(ready, 0);
    int depth = 0, deepest = 0, calls = 0;
    bool allTaken = true;
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(watchDescriptor(ready, [&] {
        ++calls;
        deepest = std::max(deepest, ++depth);
        // The post stands before the && so that the remaining numbers are still posted after one
        // fails.
        for (LPARAM i = 0; i < kPosts; ++i)
            allTaken = PostMessage(there, peer::kSequence, 0, i) && allTaken;
        std::uint64_t count;
        EXPECT_EQ(::read(ready, &count, sizeof count), 8);
        --depth;
    }));
    EXPECT_TRUE(waitUntil([&] { return calls > 0; }, in(30000), 10));
    auto took = std::chrono::steady_clock::now() - started;
    unwatchDescriptor(ready);
    ::close(ready);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(deepest, 1) << "a post ran the handler again";
    EXPECT_TRUE(allTaken);
    EXPECT_LT(took, std::chrono::seconds(5)) << "the posts waited for the stopped peer";
    // Woken again, the helper works through the backlog and then reaches the closing message,
    // which reports 50000 if nothing was lost.
    ASSERT_EQ(::kill(p.pid(), SIGCONT), 0);
    ASSERT_TRUE(PostMessage(there, peer::kSequenceDone, raw(me), 0));
    ASSERT_TRUE(arrived(1));
    EXPECT_EQ(got[0].w, 0) << "out of order";
    EXPECT_EQ(got[0].l, kPosts);
}

TEST_F(ProcessTest, TwoHomesStayApart) {
    testing::TempHome otherHome;  // sets VELTRX_HOME for what starts later
    testing::Peer p({"serve"}, otherHome.path().string());
    HWND there = serve(p);
    ASSERT_NE(there, kNoWindow);
    // Our own messaging was opened under the first home, so the helper's window in the other home
    // must not be found.
    EXPECT_EQ(FindWindow(peer::kClass, {}), kNoWindow);
    HGLOBAL block = GlobalAlloc(kShareableFlags, 10);
    testing::Peer look({"look", "Test", std::to_string(raw(block))}, otherHome.path().string());
    EXPECT_EQ(look.line(), "window no block no");
    // The same lookup under our home finds both, which shows that the "no" answers above come from
    // the separate home and not from a wrong name or handle.
    testing::Peer sameHome({"look", "Test", std::to_string(raw(block))}, home_.path().string());
    EXPECT_EQ(sameHome.line(), "window yes block yes");
    GlobalFree(block);
}

TEST_F(ProcessTest, AHomeWithALongPathStillConnects) {
    // Socket paths hold 107 bytes; a longer home is reached through an open folder.
    closeMessaging();
    // The two folder names alone take 120 characters, so the path is too long whatever the
    // temporary home is called.
    std::filesystem::path deep = home_.path() / std::string(60, 'd') / std::string(60, 'e');
    std::filesystem::create_directories(deep);
    ::setenv("VELTRX_HOME", deep.c_str(), 1);
    // openMessaging returns an error text or nothing, so false means it worked.
    ASSERT_FALSE(openMessaging());
    RegisterClass({"Test", [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; }});
    testing::Peer p({"serve"}, deep.string());
    HWND there = serve(p);
    EXPECT_EQ(SendMessage(there, peer::kDouble, 4, 0), 8);
}

TEST_F(ProcessTest, RegisteredMessagesAgreeAcrossProcesses) {
    UINT here = RegisterWindowMessage("TrellanorNodeChanged");
    testing::Peer p({"register", "TrellanorNodeChanged"});
    // The helper registers the same name in its own process and prints the number it got.
    EXPECT_EQ(p.line(), std::to_string(here));
}

TEST_F(ProcessTest, AProcessKilledWhileItAllocatesLeavesNothingBehind) {
    for (int round = 0; round < 4; ++round) {
        testing::Peer p({"churn"});
        ASSERT_EQ(p.line(), "ready");
        // The delays of 20, 35, 50 and 65 ms let the kill fall at different points of the helper's
        // work.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + round * 15));
        p.kill9();
        // Whoever looks next finds its windows gone and can take its blocks.
        EXPECT_TRUE(FindWindows("Churn").empty());
        // Allocating needs the table that the killed process may have been changing.
        HGLOBAL h = GlobalAlloc(kShareableFlags, 1000);
        ASSERT_NE(h, kNoBlock) << "the table lock was left usable";
        GlobalFree(h);
    }
    // Every block handle can be taken: nothing of the dead stays.
    std::vector<HGLOBAL> all;
    // Takes blocks until none is left. A single entry still held for a dead process would make the
    // count fall short of kBlockEntries.
    for (HGLOBAL h; (h = GlobalAlloc(GHND, 16)) != kNoBlock;) all.push_back(h);
    EXPECT_EQ(all.size(), messaging::kBlockEntries);
    for (HGLOBAL h : all) GlobalFree(h);
}

// A process killed inside the table's lock leaves what it had half written: slots marked
// for a block whose entry it never wrote, or the entry of a block whose slots it had
// already given back and another process has taken since.
TEST_F(ProcessTest, AnOwnerKilledMidUpdateLeavesNoSlotLostAndTakesNoneFromOthers) {
    // The child ends at once and is waited for, which leaves a process id that belongs to no
    // running process.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);

    HGLOBAL mine = GlobalAlloc(kShareableFlags, 1000);
    ASSERT_NE(mine, kNoBlock);
    // The pattern lets the end of the test see whether the live block's contents were touched.
    std::memset(GlobalLock(mine), 0x5A, 1000);
    GlobalUnlock(mine);

    messaging::SharedFile file;
    ASSERT_FALSE(messaging::SharedFile::open((home_.path() / "messaging.map").string(), file));
    // Held until the test ends, so no other process can change the table between the edits below
    // and the checks.
    messaging::TableLock lock(file);
    auto blocks = file.blocks();
    auto slots = file.slotMap();
    const messaging::BlockEntry* own = nullptr;
    for (const messaging::BlockEntry& b : blocks)
        if (b.handle == raw(mine)) own = &b;
    ASSERT_NE(own, nullptr);
    // 1000 bytes need one slot, so the slot after it should be free; the next check makes sure
    // before the test marks it.
    std::size_t stray = own->firstSlot + 1;
    ASSERT_EQ(slots[stray], 0);
    for (messaging::ProcessEntry& p : file.processes())
        if (p.pid == 0) {
            // Enters the dead process in the first free place, as if it had opened messaging and
            // been killed.
            p = {dead, 0, 1};
            break;
        }
    constexpr std::uint16_t kNeverWritten = 4321, kStale = 4322;
    // The first half-done state: a slot is marked for handle 4321, but no entry has that handle.
    slots[stray] = kNeverWritten;
    // The second: an entry of the dead process still names the slot that our live block now uses.
    // Its place in the table is the handle modulo the table's size.
    blocks[kStale % blocks.size()] =
        messaging::BlockEntry{kStale, 0, 0, own->slotCount, own->firstSlot, 1000, dead, 0, 0};

    int ended[messaging::kProcessEntries];
    // One process is reported as ended, the one entered above.
    EXPECT_EQ(file.reclaimDead(ended), 1u);
    EXPECT_EQ(slots[stray], 0) << "a slot that no block names stays taken";
    EXPECT_EQ(blocks[kStale % blocks.size()].handle, 0);
    // The stale entry may go, but a slot marked with another block's handle must be kept.
    EXPECT_EQ(slots[own->firstSlot], raw(mine)) << "the dead owner's entry freed a live block";
    EXPECT_EQ(file.slot(own->firstSlot)[999], 0x5A);
}

TEST_F(ProcessTest, ASenderWaitingOnAKilledProcessGoesOn) {
    testing::Peer p({"serve"});
    HWND there = serve(p);
    // A thread that only watches: when the helper says it hangs, kill it.
    std::thread killer([&] {
        // The main thread is stuck in SendMessage, so the kill has to come from here. Waiting for
        // "hanging" makes sure the helper has already taken the message.
        if (p.line() == "hanging") ::kill(p.pid(), SIGKILL);
    });
    // The helper never answers; the call returns 0 once its process is dead.
    EXPECT_EQ(SendMessage(there, peer::kHang, 0, 0), 0);
    // The thread uses p, so it must end before the main thread uses it again.
    killer.join();
    p.kill9();
    EXPECT_FALSE(IsWindow(there));
    EXPECT_FALSE(PostMessage(there, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(there, peer::kDouble, 1, 0), 0);
}

TEST_F(ProcessTest, TwoSimultaneousStartsCannotBothBeFirst) {
    // All six are started before any output is read, so they compete for the name. They hold their
    // claims until killed, and a late starter cannot win just because an earlier one ended.
    std::vector<std::unique_ptr<testing::Peer>> peers;
    for (int i = 0; i < 6; ++i)
        peers.push_back(
            std::make_unique<testing::Peer>(std::vector<std::string>{"claim", "kestova"}));
    int first = 0;
    // Reading a line waits for that helper to decide; the comparison adds 1 for a winner.
    for (auto& p : peers) first += p->line() == "first";
    EXPECT_EQ(first, 1);
    peers.clear();  // killed: the kernel drops the claim
    testing::Peer after({"claim", "kestova"});
    EXPECT_EQ(after.line(), "first");
}

}  // namespace
}  // namespace veltrx
