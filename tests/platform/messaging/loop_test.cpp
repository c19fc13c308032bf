/*
 * Tests the message loop and what feeds it: posted and sent messages, watched descriptors,
 * signals, timers and a Qt event loop. Two windows share a procedure that logs what it gets, and
 * the tests compare that log after pumping the queue. Timer tests mostly put a manual clock in
 * place of the real one, so periods of minutes pass without waiting. The last test checks claims
 * on an instance name, which need no loop.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <vector>

#include "platform/messaging/clock.h"
#include "platform/messaging/instance.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/timers.h"
#include "platform/messaging/windows.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx {
namespace {

// The window procedure captures this fixture and writes to its log, so the windows must not
// receive messages once the fixture is gone.
class LoopTest : public testing::MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        RegisterClass({"Log",
                       [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                           log.push_back({h, m, w, l});
                           return LRESULT{0};
                       },
                       0});
        a = CreateWindow("Log", "a");
        b = CreateWindow("Log", "b");
        // Drops whatever creating the windows logged, so that a test starts from an empty log.
        log.clear();
    }
    struct Seen {
        HWND h;
        UINT message;
        WPARAM w;
        LPARAM l;
        bool operator==(const Seen&) const = default;
    };
    // Dispatches what is there now; the messages dispatched.
    std::vector<UINT> drain() {
        // Clearing first limits the result to this call. PeekMessage does not wait, so the loop
        // ends as soon as nothing is ready.
        log.clear();
        MSG msg;
        while (PeekMessage(msg)) DispatchMessage(msg);
        std::vector<UINT> numbers;
        for (const Seen& s : log) numbers.push_back(s.message);
        return numbers;
    }
    std::vector<Seen> log;
    HWND a{}, b{};
};

TEST_F(LoopTest, PostedMessagesArriveInOrder) {
    // The posts alternate between the two windows, so the order is checked across windows and not
    // just within one.
    for (UINT i = 0; i < 5; ++i) ASSERT_TRUE(PostMessage(i % 2 ? a : b, WM_USER + i, i, -1));
    EXPECT_EQ(drain(),
              (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
    EXPECT_EQ(SendMessage(a, WM_USER, 1, 2), 0);
    // SendMessage runs the procedure before it returns, so the entry is there without pumping the
    // queue.
    EXPECT_EQ(log.back(), (Seen{a, WM_USER, 1, 2}));
}

TEST_F(LoopTest, AWatchedDescriptorIsServedWhileTheLoopWaits) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int reads = 0;
    ASSERT_TRUE(watchDescriptor(fds[0], [&] {
        char c;
        while (::read(fds[0], &c, 1) == 1) ++reads;
        PostMessage(a, WM_USER + 7, 0, 0);
    }));
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // The read end is non-blocking by now. The handler reads until the pipe is empty, and on a
    // blocking descriptor its third read would hang.
    ASSERT_EQ(::write(fds[1], "xy", 2), 2);
    MSG msg;
    ASSERT_TRUE(GetMessage(msg, a, WM_USER + 7, WM_USER + 7));  // sleeps until the pipe wakes it
    EXPECT_EQ(reads, 2);
    unwatchDescriptor(fds[0]);
    // The byte stays unread in the pipe, yet the loop must not call the handler, whose post would
    // show in the log.
    ASSERT_EQ(::write(fds[1], "z", 1), 1);
    EXPECT_TRUE(drain().empty());  // no longer served
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(LoopTest, SigtermAndSigintRunTheHandlerWithinTheLoop) {
    int calls = 0;
    ASSERT_TRUE(onTerminationSignal([&] {
        ++calls;
        PostMessage(a, WM_USER + 8, 0, 0);
    }));
    MSG msg;
    // One handler serves both signals. Its post is what lets GetMessage return, so a signal that
    // is not delivered would leave the test waiting.
    for (int signal : {SIGTERM, SIGINT}) {
        ASSERT_EQ(::raise(signal), 0);
        ASSERT_TRUE(GetMessage(msg, a, WM_USER + 8, WM_USER + 8)) << signal;
    }
    EXPECT_EQ(calls, 2);
}

TEST_F(LoopTest, FilteredLoopsTakeOnlyTheirMessages) {
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, b));
    EXPECT_EQ(msg.message, WM_USER + 2);
    // PM_NOREMOVE leaves the message queued, so the GetMessage below can take the same one again.
    ASSERT_TRUE(PeekMessage(msg, kNoWindow, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3);
    ASSERT_TRUE(GetMessage(msg, a, WM_USER + 3, WM_USER + 9));
    EXPECT_EQ(msg.message, WM_USER + 3);
    EXPECT_FALSE(PeekMessage(msg, b));
    // The first message was passed over by the filters and must still be in the queue.
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_USER + 1}));
}

TEST_F(LoopTest, QuitEndsTheInnermostLoop) {
    std::vector<int> exits;
    RegisterClass({"Nests",
                   [&](HWND, UINT m, WPARAM, LPARAM) {
                       if (m == WM_USER) {
                           PostMessage(a, WM_USER + 1, 0, 0);
                           PostQuitMessage(4);
                           // The outer loop dispatched WM_USER to this procedure. The inner loop
                           // gives the queued message to a and ends with 4; the quit posted after
                           // it then ends the outer loop with 5.
                           exits.push_back(runMessageLoop());  // the inner loop
                           PostQuitMessage(5);
                       }
                       return LRESULT{0};
                   },
                   0});
    HWND n = CreateWindow("Nests", "");
    PostMessage(n, WM_USER, 0, 0);
    exits.push_back(runMessageLoop());
    EXPECT_EQ(exits, (std::vector<int>{4, 5}));
    ASSERT_EQ(log.size(), 1u) << "the inner loop dispatched what came before its quit";

    // waitUntil hands the quit on to the outer loop.
    PostQuitMessage(6);
    // The condition never holds, so false here comes from the pending quit. It must stay pending,
    // for the GetMessage below returns false with the same exit code.
    EXPECT_FALSE(waitUntil([] { return false; }, in(10000)));
    MSG msg;
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(msg.wParam, 6);
}

TEST_F(LoopTest, TimersFireFromTheManualClockWithoutPilingUp) {
    ManualClock clock(5000);
    setClock(&clock);
    ASSERT_EQ(SetTimer(a, 7, 91000), 7u);
    EXPECT_EQ(SetTimer(toWindow(0x7777), 1, 10), 0u) << "not a window of ours";
    // One millisecond short of the period nothing may fire; the next millisecond makes the timer
    // due.
    clock.advance(90999);
    EXPECT_TRUE(drain().empty());
    clock.advance(1);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_TIMER}));
    EXPECT_EQ(log[0], (Seen{a, WM_TIMER, 7, 0}));
    // Ten periods pass without the queue being read, and they must give a single WM_TIMER.
    clock.advance(10 * 91000);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_TIMER})) << "one pending at most";
    // Low priority: posted messages go first.
    clock.advance(91000);
    // The timer is already due when this is posted, but the posted message is dispatched first.
    PostMessage(b, WM_USER, 0, 0);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_USER, WM_TIMER}));
    EXPECT_TRUE(KillTimer(a, 7));
    EXPECT_FALSE(KillTimer(a, 7));
    clock.advance(1000000);
    EXPECT_TRUE(drain().empty());
}

TEST_F(LoopTest, TimerProceduresAndThePaskovenServiceRunOnDispatch) {
    ManualClock clock(0);
    setClock(&clock);
    std::vector<std::pair<UINT, std::uint32_t>> calls;
    TIMERPROC record = [&](HWND, UINT, UINT id, std::uint32_t tick) {
        calls.push_back({id, tick});
    };
    // With no window and an id of 0 the service picks the id. It must be kept, because it is what
    // stops the timer later.
    UINT fresh = SetTimer(kNoWindow, 0, 50, record);
    ASSERT_NE(fresh, 0u);
    // PASKOVEN counts 100 ms ticks: 150 ms is two ticks.
    ASSERT_EQ(PASKOVENSETTIMER(a, 3, 150, record), 3u);
    ASSERT_EQ(PASKOVENSETTIMER(b, 4, 150), 4u);
    clock.advance(50);
    drain();
    clock.advance(150);
    drain();
    // At 50 the first timer fires. The clock then jumps to 200, past its times of 100 and 150, and
    // it fires once with tick 200. The 150 ms timer is rounded up to 200 and fires there too.
    EXPECT_EQ(calls,
              (std::vector<std::pair<UINT, std::uint32_t>>{{fresh, 50}, {fresh, 200}, {3, 200}}));
    EXPECT_EQ(log.back(), (Seen{b, WM_TIMER, 4, 0}));
    EXPECT_TRUE(PASKOVENKILLTIMER(a, 3));
    EXPECT_FALSE(KillTimer(a, 3)) << "the services keep their own timers";
    EXPECT_TRUE(KillTimer(kNoWindow, fresh));
}

TEST_F(LoopTest, ALongWaitPassesAtOnceOnAnIdleManualClock) {
    // With true the clock moves itself on when the loop would otherwise sleep, so 91 seconds of
    // timers run at once.
    ManualClock clock(0, true);
    setClock(&clock);
    int ticks = 0;
    SetTimer(a, 1, 1000, [&](HWND, UINT, UINT, std::uint32_t) { ++ticks; });
    EXPECT_TRUE(waitUntil([&] { return ticks == 91; }, 91000));
    EXPECT_EQ(clock.nowMs(), 91000u);
    // The limit is a point in time, not a length: the wait starts at 91000 and ends at 200000, not
    // at 291000.
    EXPECT_FALSE(waitUntil([] { return false; }, 200000));
    EXPECT_EQ(clock.nowMs(), 200000u);
}

TEST_F(LoopTest, RealTimersWaitBySleeping) {
    int fired = 0;
    SetTimer(a, 1, 20, [&](HWND, UINT, UINT, std::uint32_t) { ++fired; });
    std::uint64_t start = currentClock().nowMs();
    EXPECT_TRUE(waitUntil([&] { return fired == 3; }, in(5000)));
    // Three periods of 20 ms make 60; the bound leaves 5 ms for rounding.
    EXPECT_GE(currentClock().nowMs() - start, 55u);
}

TEST_F(LoopTest, AToolkitLoopDrivesMessagingAndANestedLoopKeepsItAlive) {
    int argc = 1;
    char name[] = "loop_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QSocketNotifier* notifier = nullptr;
    int fd = loopDescriptor();
    ASSERT_GE(fd, 0);
    QSocketNotifier watch(fd, QSocketNotifier::Read);
    // Qt watches the messaging descriptor and hands over when it is readable; this is how messages
    // get dispatched under app.exec.
    QObject::connect(&watch, &QSocketNotifier::activated, [] { processPendingMessages(); });
    (void)notifier;
    // The -1 stays if the nested wait never finishes, and the check at the end then fails.
    int qtTicks = 0, nestedSawQt = -1;
    QTimer qtTimer;
    QObject::connect(&qtTimer, &QTimer::timeout, [&] { ++qtTicks; });
    qtTimer.start(5);
    RegisterClass({"Nested",
                   [&](HWND, UINT m, WPARAM, LPARAM) {
                       if (m == WM_USER) {
                           // A nested loop waits for b's message; Qt's timer goes on.
                           QTimer::singleShot(60, [&] { PostMessage(b, WM_USER + 5, 0, 0); });
                           MSG msg;
                           // The message awaited here is posted by a Qt timer after 60 ms. If the
                           // nested wait did not run Qt's events, it would not return. A 5 ms
                           // timer ticks about twelve times meanwhile, and the test asks for
                           // three.
                           GetMessage(msg, b);
                           nestedSawQt = qtTicks;
                           DispatchMessage(msg);
                           PostQuitMessage(9);
                       }
                       return LRESULT{0};
                   },
                   0});
    HWND n = CreateWindow("Nested", "");
    // Posted from a timer so that it happens once app.exec is running.
    QTimer::singleShot(0, [&] { PostMessage(n, WM_USER, 0, 0); });
    EXPECT_EQ(app.exec(), 9) << "WM_QUIT reaches the toolkit's loop";
    EXPECT_GE(nestedSawQt, 3);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().message, WM_USER + 5);
}

TEST_F(LoopTest, OneInstanceClaimsAName) {
    // All three claims are alive together, so the second is refused even though the holder is in
    // the same process.
    InstanceClaim first("pluverin");
    InstanceClaim second("pluverin");
    InstanceClaim other("mirvel");
    EXPECT_TRUE(first.first());
    EXPECT_FALSE(second.first());
    EXPECT_TRUE(other.first());
}

}  // namespace
}  // namespace veltrx
