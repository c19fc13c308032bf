/*
 * Drives the window layer through real calls: a class is registered, windows are made from it, and
 * messages sent to them reach the class's procedure. Each test works in the order register,
 * create, use, destroy, because creation by an unregistered class name yields kNoWindow. Handles
 * are also used after destruction to show that they fail with false, zero or an empty string.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/messaging/shared_layout.h"
#include "platform/messaging/shutdown.h"
#include "platform/messaging/windows.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx {
namespace {

using WindowTest = testing::MessagingTest;

LRESULT quiet(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

TEST_F(WindowTest, KeepsClassTitleParentWordsAndProperties) {
    ASSERT_TRUE(RegisterClass({"Nodes", quiet, 8}));
    EXPECT_FALSE(RegisterClass({"Nodes", quiet, 8})) << "registered twice";
    // One byte over the limit refuses the whole class, and the name stays unregistered.
    EXPECT_FALSE(RegisterClass({"Wide", quiet, kMaxWindowWordBytes + 1}));
    HWND top = CreateWindow("Nodes", "Node View");
    HWND child = CreateWindow("Nodes", "Child", top);
    ASSERT_NE(top, kNoWindow);
    ASSERT_NE(child, kNoWindow);
    EXPECT_EQ(CreateWindow("Missing", "x"), kNoWindow);
    EXPECT_EQ(GetClassName(top), "Nodes");
    EXPECT_EQ(GetWindowText(top), "Node View");
    EXPECT_TRUE(SetWindowText(top, "Renamed"));
    EXPECT_EQ(GetWindowText(top), "Renamed");
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(top), kNoWindow);
    EXPECT_TRUE(IsOwnWindow(top));
    EXPECT_EQ(GetWindowProcess(top), ::getpid());

    struct WordCase {
        int offset;
        bool fits;
    };
    // The class has 8 extra bytes and a word takes 2, so offset 6 is the last that fits; 7 would
    // need byte 8. A refused write and a first write both return 0, so only the read back tells
    // them apart.
    for (WordCase c : {WordCase{0, true}, {6, true}, {7, false}, {-1, false}, {8, false}}) {
        EXPECT_EQ(SetWindowWord(top, c.offset, 0x1234), 0) << c.offset;
        EXPECT_EQ(GetWindowWord(top, c.offset), c.fits ? 0x1234 : 0) << c.offset;
    }
    // This relies on the loop above. The long covers bytes 4 to 7, where 4 and 5 are zero and 6
    // and 7 hold 0x1234, the upper half in little-endian order.
    EXPECT_EQ(SetWindowLong(top, 4, -5), 0x12340000) << "offset 6 held 0x1234";
    EXPECT_EQ(GetWindowLong(top, 4), -5);
    // A long at offset 5 would end at byte 8, one past the extra bytes, so the read gives 0.
    EXPECT_EQ(GetWindowLong(top, 5), 0);

    EXPECT_TRUE(SetProp(top, "hTable", 77));
    EXPECT_EQ(GetProp(top, "hTable"), 77u);
    EXPECT_EQ(RemoveProp(top, "hTable"), 77u);
    EXPECT_EQ(GetProp(top, "hTable"), 0u);

    // An empty class or title matches anything. Both windows have this class, and the one created
    // first is returned.
    EXPECT_EQ(FindWindow("Nodes", {}), top);
    EXPECT_EQ(FindWindow({}, "Child"), child);
    EXPECT_EQ(FindWindow("Nodes", "Nope"), kNoWindow);
    EXPECT_EQ(FindWindows("Nodes"), (std::vector<HWND>{top, child}));

    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(child)) << "children go first";
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetWindowText(top), "");
    EXPECT_FALSE(SetProp(top, "x", 1));
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
}

TEST_F(WindowTest, CreateAndDestroyReachTheProcedure) {
    std::vector<UINT> seen;
    ASSERT_TRUE(RegisterClass({"Seen",
                               [&](HWND, UINT m, WPARAM, LPARAM) {
                                   seen.push_back(m);
                                   return LRESULT{0};
                               },
                               0}));
    ASSERT_TRUE(RegisterClass({"Refuses", [](HWND, UINT m, WPARAM, LPARAM) {
                                   // Returning -1 for WM_CREATE vetoes the window: CreateWindow
                                   // gives kNoWindow and leaves nothing for FindWindow to find.
                                   return m == WM_CREATE ? LRESULT{-1} : LRESULT{0};
                               }}));
    HWND h = CreateWindow("Seen", "");
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    DestroyWindow(h);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CREATE, WM_USER, WM_DESTROY}));
    EXPECT_EQ(CreateWindow("Refuses", ""), kNoWindow);
    EXPECT_EQ(FindWindow("Refuses", {}), kNoWindow);
}

TEST_F(WindowTest, RunningOutOfWindowHandlesFailsCleanly) {
    ASSERT_TRUE(RegisterClass({"Many", quiet}));
    std::vector<HWND> all;
    for (HWND h; (h = CreateWindow("Many", "")) != kNoWindow;) {
        all.push_back(h);
        // Stops the loop if creation never fails, since its only other exit is kNoWindow.
        ASSERT_LE(all.size(), messaging::kWindowEntries);
    }
    EXPECT_GT(all.size(), messaging::kWindowEntries / 2);
    for (HWND h : all) EXPECT_TRUE(DestroyWindow(h));
    // Works only if the destroyed windows gave their table entries back.
    EXPECT_NE(CreateWindow("Many", ""), kNoWindow);
}

TEST_F(WindowTest, RegisteredMessagesAreStable) {
    UINT a = RegisterWindowMessage("TrellanorTopologyChanged");
    UINT b = RegisterWindowMessage("TrellanorAlarm");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("TrellanorTopologyChanged"), a);
    EXPECT_EQ(RegisterWindowMessage("trellanortopologychanged"), a) << "names match in any case";
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

// closingProcedure answers a closing message itself with 0 and sets the flag; anything else goes
// to the inner procedure, whose 7 comes back to the sender. The window itself stays, so one helper
// can take every closing message in turn.
TEST_F(WindowTest, AHelperWindowClosesOnWmCloseAndOnEitherShutdown) {
    UINT passed = 0;
    bool closed = false;
    ASSERT_TRUE(
        RegisterClass({"Helper", closingProcedure(closed, [&](HWND, UINT m, WPARAM, LPARAM) {
                           passed = m;
                           return LRESULT{7};
                       })}));
    HWND helper = CreateWindow("Helper", "helper");
    EXPECT_EQ(SendMessage(helper, WM_USER + 1, 0, 0), 7);
    EXPECT_EQ(passed, WM_USER + 1);
    EXPECT_FALSE(closed);
    std::vector<UINT> closing{WM_CLOSE};
    for (const char* name : kShutdownMessageNames) closing.push_back(RegisterWindowMessage(name));
    for (UINT m : closing) {
        // Both are reset for each message, or a result from the one before could satisfy the
        // checks.
        closed = false;
        passed = 0;
        EXPECT_EQ(SendMessage(helper, m, 0, 0), 0) << m;
        EXPECT_TRUE(closed) << m;
        EXPECT_EQ(passed, 0u) << m;
    }
    // The procedure writes to closed and passed by reference, and destruction sends it WM_DESTROY,
    // so the window goes while both still exist.
    DestroyWindow(helper);
}

}  // namespace
}  // namespace veltrx
