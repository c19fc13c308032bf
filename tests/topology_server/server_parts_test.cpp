// The server's small parts: its command line, request table, timer slots, work and record
// files, and the collections.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/text.h"
#include "services/topology_maps/record_file.h"
#include "tests/support/messaging_fixture.h"
#include "topology_server/command_line.h"
#include "topology_server/far_collections.h"
#include "topology_server/request_table.h"
#include "topology_server/work_file.h"
#include "translator/request_block.h"

namespace veltrx::topo {
namespace {

// Checks the server's helpers one at a time, in memory and on disk, without starting the server or
// opening a window. Each test builds its own objects and, where it writes files, its own temporary
// home, so the tests share no state. Within a test the steps do build on each other: a table, file
// or array is filled, changed and cut down in sequence. Sizes, counts and limits are written out
// as numbers, so a changed layout or growth rule fails here.
TEST(ServerCommandLine, CountsSixSwitchesAndRefusesWhatDoesNotFit) {
    // Limits are tested with neighbouring values, one taken and one refused: 25 and 26 characters
    // after -r, 65 and 66 after -t, and the message numbers 1087 and 1088, then 1092 and 1093.
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {"-c12 -i3 -m1025 -n10.1.2.3 -rpublic -t5", true},
        {"-c12 -c13 -i3 -m1025 -n10.1.2.3 -rpublic", true},  // -c twice and no -t: six
        {"-c12 -i3 -m1025 -n10.1.2.3 -rpublic", false},      // five
        {"-c12 -i3 -m1025 -n10.1.2.3 -r -t5", true},
        {"-c12 -i3 -m1025 -n10.1.2.3 -rabcdefghijklmnopqrstuvwxy -t5", true},    // 25
        {"-c12 -i3 -m1025 -n10.1.2.3 -rabcdefghijklmnopqrstuvwxyz -t5", false},  // 26
        {"-c12 -i3 -m1025 -n10.1.2.3 -rpublic -t65", true},
        {"-c12 -i3 -m1025 -n10.1.2.3 -rpublic -t66", false},
        {"-c12 -i3 -m1025 -nnowhere -rpublic -t5", false},
        {"-c12 -i3 -m1025 -n10.1.2.3 -rpublic -t5 -za.rec -yb.rec", false},
        {"-c12 -i3 -m1025 -n10.1.2.3 -rpublic -t5 -ya.rec", true},
        // The server's own messages.
        {"-c12 -i3 -m2 -n10.1.2.3 -rpublic -t5", false},
        {"-c12 -i3 -m16 -n10.1.2.3 -rpublic -t5", false},
        {"-c12 -i3 -m19 -n10.1.2.3 -rpublic -t5", false},
        {"-c12 -i3 -m1087 -n10.1.2.3 -rpublic -t5", true},
        {"-c12 -i3 -m1088 -n10.1.2.3 -rpublic -t5", false},
        {"-c12 -i3 -m1092 -n10.1.2.3 -rpublic -t5", false},
        {"-c12 -i3 -m1093 -n10.1.2.3 -rpublic -t5", true},
        {"-c12 -i3 -m32785 -n10.1.2.3 -rpublic -t5", false},  // 0x8011
    };
    for (const auto& c : cases) {
        // A fresh result for each line, so that an error text from an earlier refusal cannot
        // satisfy the check below.
        ServerCommandLine out;
        EXPECT_EQ(bParseCommandLine(splitTokens(c.line, " "), out), c.ok) << c.line;
        if (!c.ok) {
            EXPECT_FALSE(out.error.empty()) << c.line;
        }
    }
    ServerCommandLine out;
    ASSERT_TRUE(bParseCommandLine(
        splitTokens("-c12 -i3 -m1025 -n10.1.2.3 -rpublic -t5 -ya.rec", " "), out));
    // The number after -t is multiplied by 1000: 5 gives 5000. At the limit, 65 makes 65000 and 66
    // would make 66000, on either side of the 16-bit maximum of 65535.
    EXPECT_EQ(out.timeoutMs, 5000);
    EXPECT_EQ(out.mode, ServerMode::Playback);
}

TEST(RequestTable, KeepsWindowedEntriesFirstAndRefusesASecondRequest) {
    RequestTable t;
    auto key = [](std::uint8_t d) {
        RequestKey k;
        k.a1 = ipAddress(10, 0, 0, d);
        return k;
    };
    ASSERT_TRUE(t.bSaveAPPRequestInAPITable(HGLOBAL{1}, key(1)));
    ASSERT_TRUE(t.bSaveAPPRequestInAPITable(HGLOBAL{2}, key(2)));
    // The key decides, not the handle: block 3 is new, but key 2 still has a request.
    EXPECT_FALSE(t.bSaveAPPRequestInAPITable(HGLOBAL{3}, key(2)));
    ASSERT_TRUE(t.bSetTHWindowInAPITable(key(2), HWND{20}));
    // Key 2 was saved second; gaining a window moves its entry to index 0, ahead of the windowless
    // key 1. An index kept from before the call may therefore name another entry afterwards.
    EXPECT_EQ(t.entry(0).window, HWND{20});
    EXPECT_EQ(t.withWindow(), 1u);
    ASSERT_TRUE(t.bReleaseTHWindowInAPITable(key(2)));
    EXPECT_EQ(t.withWindow(), 0u);
    EXPECT_TRUE(
        t.bSaveAPPRequestInAPITable(HGLOBAL{4}, key(2)));  // released: it takes a request again
    EXPECT_TRUE(t.bRemoveAPITableEntry(key(1)));
    EXPECT_EQ(t.inUse(), 1u);
}

TEST(TimerSlots, FireOnTheirTickAndRefuseASixth) {
    TimerSlots s;
    // Slots are numbered from 1, which leaves 0 to say that all five are taken.
    EXPECT_EQ(s.iAddTHTimerEvent(-1, 0x8041), 1);
    EXPECT_EQ(s.iAddTHTimerEvent(40, 0x8043), 2);
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(s.iAddTHTimerEvent(5, static_cast<std::uint16_t>(i)), i);
    EXPECT_EQ(s.iAddTHTimerEvent(1, 9), 0);
    std::vector<std::uint16_t> fired;
    // The loop runs as long as the longest countdown, 40 ticks. Each of the two steps checked must
    // have fired exactly once by then, so the -1 slot does not fire again on later ticks although
    // it stays held.
    for (int tick = 1; tick <= 40; ++tick)
        s.tick([&](std::uint16_t step) { fired.push_back(step); });
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 0x8041), 1);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 0x8043), 1);
    EXPECT_TRUE(s.holds(0x8041));   // a -1 slot keeps its step until removed
    EXPECT_FALSE(s.holds(0x8043));  // a countdown slot is free after firing
}

TEST(WorkFile, NamesByAddressAndReadsToTheEnd) {
    EXPECT_EQ(vMakeWorkFileName(ipAddress(10, 1, 2, 3)), "a123.SEG");
    EXPECT_EQ(vMakeWorkFileName(ipAddress(10, 0, 12, 255)), "a0cff.SEG");
    veltrx::testing::TempHome home;
    auto path = home.path() / "w.SEG";
    std::vector<stTH_NMM_TOPDATA> records(3);
    for (int i = 0; i < 3; ++i)
        records[i].lpIPAddress = ipAddress(10, 0, 0, static_cast<std::uint8_t>(i + 1));
    ASSERT_TRUE(bWriteSegWorkFile(path, 77, records));
    // Four bytes of creation time, three records of 52 bytes and a zero record that ends the list:
    // 4 + 208 = 212.
    EXPECT_EQ(std::filesystem::file_size(path), 4u + 52u * 4);
    auto w = readWorkFile(path, 255);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->creationTime, 77u);
    EXPECT_EQ(w->records.size(), 3u);
    std::filesystem::resize_file(path, 4 + 52 * 2);  // no zero record: the end of the file ends it
    EXPECT_EQ(readWorkFile(path, 255)->records.size(), 2u);
    // Two records are left in the file at this point. A table for one gets no result at all,
    // rather than the first record alone.
    EXPECT_FALSE(readWorkFile(path, 1));  // more records than the table holds
    EXPECT_FALSE(readWorkFile(home.path() / "none.SEG", 255));
}

TEST(RecordFile, KeepsItsLayoutWithTheCommunityZeroed) {
    veltrx::testing::TempHome home;
    auto path = home.path() / "r.rec";
    // Filled with a value other than zero, so that a zero read back must have been written by the
    // record file.
    std::vector<std::uint8_t> block(400, 0xAB);
    {
        RecordFile f;
        ASSERT_TRUE(f.create(path));
        ASSERT_TRUE(f.append(block));
        ASSERT_TRUE(f.append(std::vector<std::uint8_t>(10, 1)));
    }
    // Each block is preceded by its length in two bytes, so 400 and 10 bytes take 414. The second
    // block ends before offset 48, where the zeroed range begins, and still keeps its full length.
    EXPECT_EQ(std::filesystem::file_size(path), 2u + 400 + 2 + 10);
    auto records = readRecordFile(path);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    const auto& r = (*records)[0];
    for (std::size_t i = 48; i < 128; ++i) ASSERT_EQ(r[i], 0) << i;
    // The bytes on both sides of the zeroed range are untouched, which fixes it at exactly offsets
    // 48 to 127.
    EXPECT_EQ(r[47], 0xAB);
    EXPECT_EQ(r[128], 0xAB);
    std::filesystem::resize_file(path, 2 + 400 + 2 + 5);  // a length past the end
    // The second record announces 10 bytes and only 5 are left. The whole file is refused,
    // including the intact first record.
    EXPECT_FALSE(readRecordFile(path));
}

TEST(FarCollections, GrowAsTheirGrowByAsks) {
    CFarByteArray a;
    a.SetAtGrow(9, 7);
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a.capacity(), 10);
    EXPECT_EQ(a.GetAt(8), 0);
    CFarWordArray w;
    w.SetSize(10, 5);
    w.SetSize(11);
    // The eleventh element does not fit in 10, so the array grows by the 5 asked for earlier, to
    // 15 rather than 11.
    EXPECT_EQ(w.capacity(), 15);
    CFarObArray o;
    EXPECT_EQ(o.Add(nullptr), 0);
    EXPECT_EQ(o.GetAt(-1), nullptr);
    EXPECT_EQ(o.GetAt(1), nullptr);
    // The cast only supplies a pointer value to store and compare; there is no CObject behind it,
    // so it must not be dereferenced.
    o.SetAt(0, reinterpret_cast<CObject*>(&o));
    EXPECT_EQ(o.ElementAt(0), reinterpret_cast<CObject*>(&o));
    EXPECT_EQ(o.GetUpperBound(), 0);
    o.RemoveAll();
    EXPECT_EQ(o.GetUpperBound(), -1);
    a.RemoveAt(0, a.GetSize());
    EXPECT_EQ(a.GetSize(), 0);
    // Removing elements keeps the storage; only FreeExtra gives it up.
    EXPECT_EQ(a.capacity(), 10);
    a.FreeExtra();
    EXPECT_EQ(a.capacity(), 0);
    CFarByteArray b;
    b.Add(1);
    b.Add(4);
    // Puts two copies of 9 at index 1, which moves the 4 from index 1 to 3: 1, 9, 9, 4.
    b.InsertAt(1, 9, 2);
    EXPECT_EQ(b.GetSize(), 4);
    EXPECT_EQ(b.GetAt(1), 9);
    EXPECT_EQ(b.GetAt(3), 4);
    CFarString s("chassis serial");
    // A count past the end is cut to what is there: 6 characters from offset 8.
    EXPECT_EQ(s.Mid(8, 100).str(), "serial");
    EXPECT_EQ(s.Left(3).str(), "cha");
    EXPECT_EQ(s.Right(3).str(), "ial");
    EXPECT_EQ(s.SpanIncluding("achis").str(), "chassis");
    EXPECT_EQ(s.SpanExcluding(" ").str(), "chassis");
    EXPECT_EQ(s.Find("ser"), 8);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    CSlotPortCounter c;
    c.Add(2, 1);
    c.Add(1, 2);  // another key: port x 256 + slot
    c.Add(2, 1);
    // Three additions but two keys, 258 and 513, so swapping the two numbers does not mix their
    // counts.
    EXPECT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c.GetCount(2, 1), 2);
    EXPECT_EQ(c.GetCount(1, 2), 1);
    EXPECT_EQ(c.GetCount(3, 3), 0);
}

}  // namespace
}  // namespace veltrx::topo
