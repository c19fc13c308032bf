/*
 * Tests the global memory blocks from the raw handle calls up to the classes that wrap them. The
 * first tests allocate, lock, resize and free by handle and use up the handle table; the later
 * ones check leak tracking and the passing of ownership between OwnedBlock objects and through a
 * posted message. Blocks are freed before a test ends, as the handles come from a table of limited
 * size.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/messaging/blocks.h"
#include "platform/messaging/shared_layout.h"
#include "platform/messaging/windows.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx {
namespace {

using BlockTest = testing::MessagingTest;

TEST_F(BlockTest, AllocatesLocksAndSizesBlocks) {
    struct Case {
        unsigned flags;
        std::uint32_t size;
        bool ok;
    };
    // The sizes sit on both sides of the limits: 256 KiB fills one slot and one byte more needs a
    // second, while zero and one byte over kMaxBlockSize must be refused.
    const Case cases[] = {
        {GHND, 1, true},
        {kShareableFlags, 4096, true},
        {GHND, 256u << 10, true},                   // exactly one slot
        {kShareableFlags, (256u << 10) + 1, true},  // a run of two
        {GHND, kMaxBlockSize, true},
        {GHND, 0, false},
        {GHND, kMaxBlockSize + 1, false},
    };
    for (const Case& c : cases) {
        HGLOBAL h = GlobalAlloc(c.flags, c.size);
        ASSERT_EQ(h != kNoBlock, c.ok) << c.size;
        if (!c.ok) continue;
        EXPECT_EQ(GlobalSize(h), c.size);
        auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[c.size - 1], 0);  // zeroed
        // Writing the last byte shows that the whole size is usable, also where the block runs
        // over several slots.
        p[c.size - 1] = 7;
        // The flags give the lock count here: 1 after one lock. The unlock then returns 0 because
        // no lock is left, and the free returns kNoBlock for success.
        EXPECT_EQ(GlobalFlags(h), 1u);
        EXPECT_EQ(GlobalUnlock(h), 0);
        EXPECT_EQ(GlobalFree(h), kNoBlock);
    }
}

TEST_F(BlockTest, ReAllocatesKeepingContents) {
    HGLOBAL h = GlobalAlloc(kShareableFlags, 100);
    ASSERT_NE(h, kNoBlock);
    HGLOBAL other = GlobalAlloc(GHND, 10);  // may sit right after it, so growing moves it
    {
        // The lock lasts to the end of this scope, so the resize inside it must fail and those
        // after it can succeed.
        BlockLock block(h);
        ASSERT_TRUE(block);
        for (std::size_t i = 0; i < block.size(); ++i)
            block.span()[i] = static_cast<std::uint8_t>(i);
        EXPECT_EQ(GlobalReAlloc(h, 200, GHND), kNoBlock) << "a locked block cannot move";
    }
    // The sizes shrink, grow to twelve slots, shrink to one and grow to four. The handle must stay
    // the same throughout, even if the block moves.
    for (std::uint32_t size : {50u, 3u << 20, 300u, 1u << 20}) {
        ASSERT_EQ(GlobalReAlloc(h, size, GHND), h);
        BlockLock block(h);
        ASSERT_EQ(block.size(), size);
        for (std::size_t i = 0; i < std::min<std::size_t>(size, 50); ++i)
            ASSERT_EQ(block.span()[i], i) << size;
        // Bytes 50 to 99 held a pattern before the block shrank to 50. They must read as zero
        // after it grows, so old contents do not come back. At size 50 this loop does nothing.
        for (std::size_t i = 50; i < std::min<std::size_t>(size, 300); ++i)
            ASSERT_EQ(block.span()[i], 0) << "growth is zeroed: " << size;
    }
    GlobalFree(other);
    GlobalFree(h);
}

TEST_F(BlockTest, StaleHandlesFailCleanlyAndAreNotReusedAtOnce) {
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, kNoBlock);
    ASSERT_EQ(GlobalFree(h), kNoBlock);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalUnlock(h), 0);
    EXPECT_EQ(GlobalSize(h), 0u);
    // A free that fails returns the handle it was given, while one that succeeds returns kNoBlock.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalReAlloc(h, 20, GHND), kNoBlock);
    EXPECT_FALSE(IsBlock(h));
    EXPECT_FALSE(BlockLock(h));
    EXPECT_EQ(GlobalLock(toBlock(0xFFFF)), nullptr);
    EXPECT_EQ(GlobalLock(kNoBlock), nullptr);
    // The freed handle goes in first, so the thousand blocks below must differ from it and from
    // one another, although each is freed before the next is allocated. A stale handle thus does
    // not soon name somebody else's block.
    std::set<std::uint16_t> seen{raw(h)};
    for (int i = 0; i < 1000; ++i) {
        HGLOBAL again = GlobalAlloc(GHND, 10);
        ASSERT_TRUE(seen.insert(raw(again)).second) << "handle reused at once";
        GlobalFree(again);
    }
}

TEST_F(BlockTest, RunningOutOfHandlesFailsCleanly) {
    std::vector<HGLOBAL> all;
    for (;;) {
        HGLOBAL h = GlobalAlloc(GHND, 16);
        if (h == kNoBlock) break;
        all.push_back(h);
        // Ends the test if allocation keeps succeeding past the size of the table, where the loop
        // would otherwise not stop.
        ASSERT_LE(all.size(), messaging::kBlockEntries);
    }
    EXPECT_GT(all.size(), messaging::kBlockEntries / 2);
    EXPECT_EQ(GlobalAlloc(GHND, 16), kNoBlock);
    // One free entry is enough for the next allocation to succeed. The new handle goes into the
    // list so that the final loop frees it too.
    GlobalFree(all.back());
    all.pop_back();
    HGLOBAL h = GlobalAlloc(GHND, 16);
    EXPECT_NE(h, kNoBlock) << "a freed handle can be taken again";
    all.push_back(h);
    for (HGLOBAL each : all) EXPECT_EQ(GlobalFree(each), kNoBlock);
}

TEST_F(BlockTest, TrackedBlocksReportLeaksBySourceLine) {
    // The file name and line are plain arguments, so the test can pass fixed ones and compare them
    // in the leak report.
    HGLOBAL kept = hTrackedGlobalAlloc(GHND, 32, "device_table.cpp", 120);
    HGLOBAL freed = hTrackedGlobalAlloc(kShareableFlags, 8, "device_table.cpp", 130);
    ASSERT_NE(kept, kNoBlock);
    ASSERT_NE(freed, kNoBlock);
    auto* p = static_cast<char*>(lpTrackedGlobalLock(freed, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    // Eight bytes are the seven letters and the terminator, which fill the block.
    vFarMemCopy(p, "abcdefg", 8);
    EXPECT_STREQ(p, "abcdefg");
    vFarMemZero(p, 8);
    EXPECT_EQ(p[0], 0);
    vTrackedGlobalUnlock(freed, __FILE__, __LINE__);
    vTrackedGlobalFree(freed, __FILE__, __LINE__);
    std::vector<TrackedLeak> leaks = trackedLeaks();
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_EQ(leaks[0].file, "device_table.cpp");
    EXPECT_EQ(leaks[0].line, 120);
    EXPECT_EQ(leaks[0].size, 32u);
    // The failure is expected: this passes if the check reports a nonfatal failure with that text,
    // and the test itself does not fail by it.
    EXPECT_NONFATAL_FAILURE(testing::expectNoTrackedLeaks(), "was never freed");
    vTrackedGlobalFree(kept, __FILE__, __LINE__);
    EXPECT_TRUE(trackedLeaks().empty());
}

TEST_F(BlockTest, AnOwnedBlockIsFreedOnEveryPathUnlessPostedOrReleased) {
    HGLOBAL h = kNoBlock;
    {
        OwnedBlock block = OwnedBlock::tracked(GHND, 24, __FILE__, __LINE__);
        ASSERT_TRUE(block);
        h = block.get();
        // Declared after the owner, the lock is destroyed before it, so the block is unlocked by
        // the time it is freed.
        BlockLock lock(block);
        // A four-byte record at 20 ends at byte 24, the block's size; at 21 it would end at 25.
        ASSERT_NE(lock.record<LeUint32>(20), nullptr);
        EXPECT_EQ(lock.record<LeUint32>(21), nullptr) << "a record past the block's end";
        EXPECT_EQ(lock.view().size(), 24u);
        EXPECT_TRUE(lock.bytes().putLe16(0, 0x1234));
        EXPECT_EQ(lock.view().le16(0), 0x1234);
    }
    EXPECT_FALSE(IsBlock(h)) << "freed when its owner went";

    OwnedBlock first = OwnedBlock::alloc(GHND, 8);
    h = first.get();
    OwnedBlock second = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from owner holds none
    second = OwnedBlock::alloc(GHND, 8);
    EXPECT_FALSE(IsBlock(h)) << "an owner that takes another block frees its old one";
    EXPECT_TRUE(second.resize(4000));
    EXPECT_EQ(second.size(), 4000u);

    HGLOBAL kept = second.release();
    EXPECT_FALSE(second);
    EXPECT_TRUE(IsBlock(kept)) << "a released block is its new owner's";
    // Taking a raw handle makes this object the owner, so its reset frees the block.
    OwnedBlock adopted(kept);
    adopted.reset();
    EXPECT_FALSE(IsBlock(kept));

    RegisterClass({"Sink", [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; }, 0});
    HWND sink = CreateWindow("Sink", "");
    OwnedBlock posted = OwnedBlock::alloc(kShareableFlags, 16);
    h = posted.get();
    ASSERT_TRUE(PostBlock(sink, WM_USER, 0, posted));
    EXPECT_FALSE(posted) << "the block went with the post";
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(toBlock(static_cast<std::uint32_t>(msg.lParam)), h);
    // The post gave the block to whoever takes the message, here the test, which adopts the handle
    // from the message and frees it.
    OwnedBlock(h).reset();

    OwnedBlock unsent = OwnedBlock::alloc(kShareableFlags, 16);
    // With its window gone the post must fail, and unsent then frees the block when the test ends.
    DestroyWindow(sink);
    EXPECT_FALSE(PostBlock(sink, WM_USER, 0, unsent));
    EXPECT_TRUE(unsent) << "a failed post leaves the block with its owner";
}

}  // namespace
}  // namespace veltrx
