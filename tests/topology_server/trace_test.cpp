// The trace dumps: transposed tables, written whole, and nothing without a trace file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/messaging_fixture.h"
#include "tests/topology_server/map_check.h"
#include "tests/topology_server/network_model.h"
#include "topology_server/trace.h"

namespace veltrx::topo {
namespace {

// The map is built in process, and the callback receives each trace text in place of a file. The
// checks work on whole texts, so a step and its dump must arrive together in one write; a dump
// sent as a text of its own would fail.
TEST(TraceDumps, EveryStepOfTheHierarchyIsFollowedByItsDump) {
    std::vector<std::string> written;
    auto maps = model::runInProcess(model::sampleNetwork(), [&](int level, const std::string& t) {
        // Texts above level 4 are left out here, so a dump raised to level 5 would be missing from
        // every check below.
        if (level <= 4) written.push_back(t);
    });
    ASSERT_EQ(maps.error, 0);
    struct Step {
        const char* text;
        const char* dump;
    } steps[] = {
        {"\r\nprocessed ancestor/bBuildFNMapTask()\r\n",
         "\r\n----- stTH_NMM_TOPDATA/e_NMMTopologyData -----\r\n"},
        {"\r\ncreated NMM link list/bBuildFNMapTask()\r\n",
         "\r\n----- stTH_NMM_LINKLIST/e_NMMLinkListData -----\r\n"},
        {"vCreateSegmentLink() - segment links updated\r\n", "----- stTH_SEGMENTTABLE -----\r\n"},
        {"vCreateSegmentLink() - after stTH_SEGMENTTABLE created\r\n",
         "----- stTH_SEGMENTTABLE -----\r\n"},
        {"----- bBuildFNMapTask()/e_compto ----- exit ---\r\n",
         "----- stTH_SEGMENTTABLE -----\r\n"},
    };
    for (const auto& step : steps) {
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        // find_if takes the first text that passes it.
        auto at = std::find_if(written.begin(), written.end(),
                               [&](const std::string& w) { return w.rfind(step.text, 0) == 0; });
        ASSERT_NE(at, written.end()) << step.text;
        // The prefix match guarantees that the text is at least as long as the step, so substr
        // cannot throw here. The dump has to begin at the very next byte.
        EXPECT_EQ(at->substr(std::strlen(step.text), std::strlen(step.dump)), step.dump)
            << step.text;
    }
    auto holds = [&](const std::string& part) {
        return std::any_of(written.begin(), written.end(),
                           [&](const std::string& w) { return w.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(
        holds("wTotalSegmentLinkInFN=   0\r\n--  byOwnSlot=0x01, byOwnPort=0x01, "
              "byOwnSlotType=   5\r\n"));
    EXPECT_TRUE(holds("  bSuccess= 0, byLastLevel=00, \r\n"));
    auto exit = std::find_if(written.begin(), written.end(), [](const std::string& w) {
        return w.rfind("----- bBuildFNMapTask()/e_compto ----- exit", 0) == 0;
    });
    ASSERT_NE(exit, written.end());
    // The exit text carries a second dump besides the segment table checked above; its place in
    // the text is left open.
    EXPECT_NE(exit->find("----- stTH_SEGMENTLINK -----"), std::string::npos);
    // The segment maps: their entry with both dumps, the boxes they make.
    auto count = [&](const std::string& start) {
        return std::count_if(written.begin(), written.end(),
                             [&](const std::string& w) { return w.rfind(start, 0) == 0; });
    };
    std::string entry = "----- bCreateOrvikMap() - at entry -----\r\n";
    auto first = std::find_if(written.begin(), written.end(),
                              [&](const std::string& w) { return w.rfind(entry, 0) == 0; });
    ASSERT_NE(first, written.end());
    std::string links = "\r\n----- stTH_NMM_LINKLIST/e_NMMLinkListData -----";
    // The link list has to come straight after the entry line, while the topology data may stand
    // anywhere later in the same text.
    EXPECT_EQ(first->substr(entry.size(), links.size()), links);
    EXPECT_NE(first->find("----- stTH_NMM_TOPDATA/e_NMMTopologyData -----"), std::string::npos);
    // count_if gives a signed number and size() an unsigned one; the cast keeps the comparison
    // between signed values. One entry text is due for each segment map.
    EXPECT_EQ(count(entry), long(maps.segments.size()));
    EXPECT_EQ(count("----- bCreateOrvikMap() - after checking for boxes\r\n"),
              long(maps.segments.size()));
    EXPECT_EQ(count("+++ Black Box: IP="), 1);  // two hubs behind one port
    auto box = std::find_if(written.begin(), written.end(), [](const std::string& w) {
        return w.rfind("+++ Black Box: IP=", 0) == 0;
    });
    ASSERT_NE(box, written.end());
    // regex_match needs the whole text to fit: three dotted numbers, one line end and nothing
    // after it.
    EXPECT_TRUE(std::regex_match(*box, std::regex(R"(\+\+\+ Black Box: IP=\d+\.\d+\.\d+\r\n)")))
        << *box;
}

// The dump is transposed, so the number of entries shown is read off as the number of values in a
// single row.
TEST(TraceDumps, AnNMMTableDumpStopsAtASlotOfZero) {
    model::Network net = model::sampleNetwork();
    auto table = net.nmmTable(0);
    auto reply = model::nmmTableReply(table);
    std::string full = gdhDumpNMMTable(ByteView(reply.data(), reply.size()));
    // One row a field, one value an entry: the first row holds every entry.
    std::string first = full.substr(
        full.find("  bySlot"), full.find("\r\n", full.find("  bySlot")) - full.find("  bySlot"));
    std::istringstream tokens(first);
    std::size_t values = 0;
    for (std::string token; tokens >> token;) ++values;
    EXPECT_EQ(values - 1, table.size());  // the field's name, then a value an entry
    // The second entry becomes the end mark. Entry 0 is still shown, so one value must remain in
    // each row, whatever the later entries hold.
    table[1].bySlot = 0;
    // The reply was built from the table before the change, so it has to be built again.
    reply = model::nmmTableReply(table);
    std::string cut = gdhDumpNMMTable(ByteView(reply.data(), reply.size()));
    // substr takes a length and not an end, hence the subtraction of the row's start.
    std::string row = cut.substr(cut.find("  byPort"),
                                 cut.find("\r\n", cut.find("  byPort")) - cut.find("  byPort"));
    EXPECT_EQ(row, "  byPort            0x01");
}

// The values of one row of a dump, without its label.
std::size_t valuesInRow(const std::string& dump, const std::string& label) {
    auto at = dump.find(label);
    if (at == std::string::npos) return 0;
    auto from = at + label.size();
    std::istringstream tokens(dump.substr(from, dump.find("\r\n", at) - from));
    std::size_t n = 0;
    for (std::string token; tokens >> token;) ++n;
    return n;
}

// Both buffers have room for six entries, but the count in byte 314 says 5 and 3. As all six are
// filled in, only that count can end the dump.
TEST(TraceDumps, ChassisTablesShowExactlyTheirCountOfEntries) {
    // Chassis hub: 37-byte entries from 327; multi-segment: 26-byte entries from 316.
    std::vector<std::uint8_t> hub(327 + 6 * 37), ms(316 + 6 * 26);
    hub[314] = 5;
    ms[314] = 3;
    for (int i = 0; i < 6; ++i) {
        hub[327 + 37 * i + 11] = 1;      // slot, even past the count
        ms[316 + 26 * i + 13] = 40 + i;  // segment id
    }
    std::string h = gdhDumpBexilNMMTable(ByteView(hub.data(), hub.size()));
    EXPECT_NE(h.find("----- BexilNMMTABLE ----- (5 entries)\r\n"), std::string::npos);
    for (const char* row : {"  naIfAddr          ", "  bySlot            ", "  byNMMStatus       "})
        EXPECT_EQ(valuesInRow(h, row), 5u) << row;
    std::string m = gdhDumpBexilMsNMMTable(ByteView(ms.data(), ms.size()));
    EXPECT_NE(m.find("----- Bexil MST NMMTABLE ----- (3 entries)\r\n"), std::string::npos);
    // Entries 0 to 2 carry 40, 41 and 42; a 43 would mean that the dump ran past its count of 3.
    EXPECT_NE(m.find("  bySegId              40   41   42\r\n"), std::string::npos) << m;
    // Seven entries would need 327 + 7 * 37 = 586 bytes, and the buffer has 549.
    hub[314] = 7;  // more entries than the reply holds: no dump
    EXPECT_EQ(gdhDumpBexilNMMTable(ByteView(hub.data(), hub.size())), "");
}

TEST(TraceDumps, ABridgeTableSetsItsColumnsTwoApart) {
    std::vector<stTH_LOCBRIDGETABLE> table(2);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The addresses end in 7 and 8, and that last number is all the dump shows of them.
        table[i].lpBridgeIPAddress = ipAddress(10, 200, 0, static_cast<std::uint8_t>(7 + i));
        table[i].wBridgeNumber = static_cast<std::uint16_t>(300 + i);
    }
    std::string d = gdhDumpLocBridgeTable(table, 9);
    EXPECT_EQ(d.rfind("----- stTH_LOCBRIDGETABLE, from NMM    9 -----\r\n", 0), 0u) << d;
    // After a label of 20 characters, each value is right-aligned in four, with two spaces between
    // values. So 7 and 300 both end at character 24, and 8 and 301 at character 30.
    EXPECT_NE(d.find("  lpBridgeIPAddress    7     8\r\n"), std::string::npos) << d;
    EXPECT_NE(d.find("  wBridgeNumber      300   301\r\n"), std::string::npos) << d;
}

TEST(TraceDumps, OldFNResponseShowsABridgeARecordAndTwoPortsARecord) {
    std::vector<stFNWORKRECORD> work(3);
    for (std::size_t i = 0; i < work.size(); ++i) {
        work[i].head.byBridgeNumber = static_cast<std::uint8_t>(i + 1);
        work[i].port[0].byPortNumber = 1;
        work[i].port[1].byPortNumber = 2;
    }
    std::string d = vDumpOldFNResponse(work);
    EXPECT_EQ(d.rfind("----- Old FN Response -----\r\n  byNumberOfBridge  0x03\r\n\r\n", 0), 0u);
    // A bridge's single value is padded to the width of its two port values, which keeps each
    // bridge above its own pair in the port rows.
    EXPECT_NE(d.find("  byBridgeNumber    0x01       0x02       0x03 \r\n"), std::string::npos);
    EXPECT_NE(d.find("  byPortNumber      0x01 0x02  0x01 0x02  0x01 0x02 \r\n"),
              std::string::npos);
    // Three records of two ports give six values. The field was never set, so unset ports are
    // shown too.
    EXPECT_EQ(valuesInRow(d, "  byIntConnModType  "), 6u);
    // The dump closes with an empty line.
    EXPECT_EQ(d.substr(d.size() - 4), "\r\n\r\n");
}

TEST(TraceDumps, WriteNothingWithoutAFileAndAWholeDumpWithOne) {
    veltrx::testing::TempHome home;
    Trace t;
    t.level = 4;
    // The level is already 4 here, so it is the lack of an open file that makes the write return
    // 0.
    EXPECT_EQ(t.write("nothing"), 0u);
    ASSERT_TRUE(t.open(home.path() / "trace.EFN"));
    std::string big(200'000, 'x');  // beyond the old text buffer: written whole
    EXPECT_EQ(t.write(big), big.size());
    // The file is closed before its size is read, so that no text can still be waiting in a
    // buffer.
    t.close();
    EXPECT_EQ(std::filesystem::file_size(home.path() / "trace.EFN"), big.size());
}

TEST(TraceDumps, FileNamesFollowTheRepresentativeOrTheInstance) {
    EXPECT_EQ(traceFileName(ipAddress(10, 1, 2, 3), ".EFN", false, 0), "0302010A.EFN");
    // With the flag set, the name is made of the extension without its dot and the instance in
    // four hex digits; the address plays no part.
    EXPECT_EQ(traceFileName(ipAddress(10, 1, 2, 3), ".ESG", true, 0x1a2b), "ESG1A2B.LOG");
}

}  // namespace
}  // namespace veltrx::topo
