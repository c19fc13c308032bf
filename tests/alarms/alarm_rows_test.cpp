/*
 * Follows alarms through the list that shows them, from conversion of a trap's time to placing,
 * sorting, saving and deleting rows, with no window and no trap store. Settings parsed from ini
 * text choose the columns, and CMySpread then places alarms made by hand into a GridModel that the
 * tests read back. Deletion goes the other way: the grid's selection becomes queries, which a
 * function supplied by the test answers in the store's place. Column positions in settings and
 * sort keys count from 1, while the grid's cells count from 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "alarms/alarm_rows.h"
#include "alarms/command_line.h"
#include "alarms/row_output.h"
#include "alarms/row_sort.h"
#include "alarms/sort_criteria.h"
#include "alarms/trap_delete.h"
#include "platform/core/netaddress.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::alarms {
namespace {

TEST(TrapTime, ConvertsFrom1899AndShowsTwoDigitYears) {
    // Read as unsigned, 3221225472 less 2209075200, the seconds from 31 December 1899 to the start
    // of 1970, is 1012150272. The smaller value below already counts from 1970 and must stay as it
    // is.
    EXPECT_EQ(convertTrapTime(static_cast<std::int32_t>(3'221'225'472u)), 1'012'150'272);
    EXPECT_EQ(convertTrapTime(805'306'368), 805'306'368);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The time zone is set first because the expected hour is that of UTC.
    EXPECT_EQ(formatTrapTime(1'798'561'404), "12/29/26 16:23:24");
}

TEST(TabField, ComparesOneFieldByBytes) {
    struct Case {
        int n;
        const char* a;
        const char* b;
        int sign;
    };
    // Fields count from 1. A longer text sorts after its own beginning, fields beyond the chosen
    // one are ignored, and a field that both lines lack compares equal.
    for (const Case& c : {Case{1, "abc\tx", "abd\tx", -1}, Case{2, "a\tlonger", "a\tlong", 1},
                          Case{2, "a\tsame\t1", "b\tsame\t2", 0}, Case{3, "a\tb", "a\tb", 0}}) {
        int r = iCompareTabField(c.n, c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
}

// The trap id is the severity, so alarms given one severity also share a trap id, which the
// deletion tests depend on. The TAB in the description is there to try the grid's cells.
AlarmText alarm(const std::string& address, const std::string& type, int severity, std::int64_t t) {
    AlarmText a;
    a.address = address;
    a.typeText = type;
    a.description = type + "\tdesc";
    a.severity = severity;
    a.severityLabel = "S" + std::to_string(severity);
    a.converted = t;
    a.rawTime = static_cast<std::int32_t>(t);
    a.trapId = severity;
    return a;
}

// Each severity ranks as its own number, so 11 is graver than 5.
SeverityTables tables() {
    SeverityTables t;
    for (int i = 0; i < 12; ++i)
        t.ranks[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
    return t;
}

// The grid is declared before the rows that work on it, so it is built first and destroyed last.
// layOut has to run before an alarm is placed, since it sets up the columns.
struct Rows {
    explicit Rows(const std::string& ini)
        : rows(grid, AlarmSettings::read(IniFile::parse(ini)), tables(), {}) {
        rows.layOut();
    }
    ui::GridModel grid;
    CMySpread rows;
};

TEST(CMySpread, MergesByOwnTypeAndAddressEvenWhenTheyAreNotShown) {
    Rows r("[ColumnHeader]\nDisplayOrder=TimeDate Severity TrapCount\n");
    r.rows.place(alarm("10.1.1.1", "Link Down", 5, 100), true);
    r.rows.place(alarm("10.1.1.2", "Link Down", 5, 101), true);
    r.rows.place(alarm("10.1.1.1", "Link Down", 5, 102), true);
    ASSERT_EQ(r.grid.rows(), 2);
    EXPECT_EQ(r.grid.cellText(1, 2), "2");
    EXPECT_EQ(r.grid.cellText(1, r.rows.timeColumn()), "102");
    // Without a Count column equal traps each get a row; a TAB cannot shift cells.
    Rows plain("[ColumnHeader]\nDisplayOrder=TrapDesc,NetAddr\n");
    plain.rows.place(alarm("10.1.1.1", "Link Down", 5, 100), true);
    plain.rows.place(alarm("10.1.1.1", "Link Down", 5, 100), true);
    EXPECT_EQ(plain.grid.rows(), 2);
    EXPECT_EQ(plain.grid.cellText(0, 0), "Link Down desc");
    EXPECT_EQ(plain.grid.cellText(0, 1), "10.1.1.1");
}

class AlarmIntake : public testing::MessagingTest {};

// A trap block too short for a trap is dropped, and given back all the same, even when
// the part it holds reads as a source address.
TEST_F(AlarmIntake, AShortTrapBlockIsDroppedAndFreed) {
    Rows r("");
    OwnedBlock trap = OwnedBlock::tracked(GHND, sizeof(NETADDRESS), "test", __LINE__);
    ASSERT_TRUE(trap);
    {
        BlockLock lock(trap);
        auto* source = lock.record<NETADDRESS>();
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(bParseNetAddress(source, "10.1.1.1"));
    }
    HGLOBAL shortTrap = trap.release();  // the rows' from here
    r.rows.vAddIncomingTrap(shortTrap);
    EXPECT_EQ(r.grid.rows(), 0);
    // The test gave up the handle above, so the block can only have been freed by the rows.
    EXPECT_FALSE(IsBlock(shortTrap));
}

TEST(CMySpread, SortedPlacementPutsNewerAboveAndMovesAMergedRow) {
    Rows r("[SortOrder]\nSortIncomingTrap=Yes\n");
    for (int i = 0; i < 3; ++i)
        r.rows.place(alarm("10.1.1." + std::to_string(i), "T", i, 100 + i), true);
    ASSERT_TRUE(sortByHeader(r.rows, 5));   // Date/Time
    // Asking again for the order that incoming traps already keep changes nothing and returns
    // false.
    EXPECT_FALSE(sortByHeader(r.rows, 5));  // the incoming sort column again: nothing
    EXPECT_EQ(r.grid.cellText(0, 0), "10.1.1.2");
    r.rows.place(alarm("10.1.1.9", "T", 1, 200), true);
    EXPECT_EQ(r.grid.cellText(0, 0), "10.1.1.9");
    // A repeat of the oldest alarm moves to the top with the newest time.
    r.rows.place(alarm("10.1.1.0", "T", 0, 300), true);
    EXPECT_EQ(r.grid.cellText(0, 0), "10.1.1.0");
    // Column 6 of the grid is the count: the repeat was merged, so there are four rows and not
    // five.
    EXPECT_EQ(r.grid.cellText(0, 6), "2");
    EXPECT_EQ(r.grid.rows(), 4);
}

// A header double-click sorts by its column first, gravest or newest on top, and keeps the
// second and third keys of the last dialog sort for the ties.
TEST(CMySpread, AHeaderSortKeepsTheDialogsSecondAndThirdKeys) {
    Rows r("");
    r.rows.place(alarm("10.1.1.1", "A", 5, 100), true);
    r.rows.place(alarm("10.1.1.3", "B", 5, 101), true);
    r.rows.place(alarm("10.1.1.2", "C", 5, 102), true);
    r.rows.place(alarm("10.1.1.9", "D", 1, 103), true);
    r.rows.place(alarm("10.1.1.8", "E", 11, 104), true);
    SortKeys dialog;
    dialog.key[0] = 6;  // Type, ascending
    dialog.order[0] = 0;
    dialog.key[1] = 1;  // Net Address, descending
    dialog.order[1] = 1;
    vApplySort(r.rows, dialog);
    auto addresses = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < r.grid.rows(); ++i) out.push_back(r.grid.cellText(i, 0).toStdString());
        return out;
    };
    // No two types are equal, so the first key settles the order alone and the address key has no
    // effect yet.
    EXPECT_EQ(addresses(), (std::vector<std::string>{"10.1.1.1", "10.1.1.3", "10.1.1.2", "10.1.1.9",
                                                     "10.1.1.8"}));
    ASSERT_TRUE(sortByHeader(r.rows, 3, dialog));  // Severity
    // Severity 11 comes first and 1 last. The three alarms of severity 5 tie and fall to the
    // dialog's second key, address descending: .3, .2, .1. Had its first key, type, been kept,
    // they would read .1, .3, .2.
    EXPECT_EQ(addresses(), (std::vector<std::string>{"10.1.1.8", "10.1.1.3", "10.1.1.2", "10.1.1.1",
                                                     "10.1.1.9"}));
    // Position 3 of the sort is column 2 of the grid.
    EXPECT_TRUE(r.grid.headerBold(2));
}

TEST(DeleteBatch, GroupsIdsOfOneAddressAndAddressesOfOneId) {
    std::vector<std::pair<int, int>> queries;  // addresses, ids
    // Stands in for the store: it notes the shape of each query and reports every pairing of
    // address and id as one deleted trap.
    auto record = [&](const traps::TRAPQUERY& q) {
        queries.emplace_back(q.addressCount, q.idCount);
        return static_cast<std::int32_t>(q.idCount * q.addressCount);
    };
    {
        CTrapDeleteBatch b(7, record);
        for (int i = 0; i < 12; ++i) b.iAddRow("10.1.1.1", std::to_string(i), "0");
        EXPECT_EQ(b.lFinish(), 12);
    }
    // A query takes at most ten ids, so twelve go as ten and two, and lFinish returns the sum of
    // both.
    EXPECT_EQ(queries, (std::vector<std::pair<int, int>>{{1, 10}, {1, 2}}));
    queries.clear();
    {
        CTrapDeleteBatch b(7, record);
        for (int i = 1; i <= 3; ++i) b.iAddRow("10.1.1." + std::to_string(i), "4", "0");
        // An address that cannot be parsed is refused and does not disturb the group. lFinish is
        // not called here, yet the query has been made by the time the batch is gone.
        EXPECT_FALSE(b.iAddRow("not an address", "4", "0"));
    }
    EXPECT_EQ(queries, (std::vector<std::pair<int, int>>{{3, 1}}));
    queries.clear();
    {
        CTrapDeleteBatch b(0, record);
        b.iAddRow("10.1.1.1", "4", "100");
        b.iAddRow("10.1.1.1", "5", "200");
    }
    // In the first batch two ids of one address shared a query. Here, with 0 as the first argument
    // and third texts that differ, each row gets its own.
    EXPECT_EQ(queries.size(), 2u);
}

TEST(DeleteBatch, RowsOfAFailedQueryStay) {
    Rows r("");
    for (int i = 0; i < 3; ++i)
        r.rows.place(alarm("10.1.1." + std::to_string(i), "T", i, 100 + i), true);
    r.grid.selectAll(true);
    // A negative result means the query failed, so its rows must stay in the grid.
    DeleteOutcome out = deleteSelected(r.rows, [](const traps::TRAPQUERY&) { return -1; });
    EXPECT_EQ(out.deleted, 0);
    EXPECT_EQ(out.kept, 3);
    EXPECT_EQ(r.grid.rows(), 3);
    // Nothing is selected anew, so the rows kept after the failure must still be selected.
    out = deleteSelected(r.rows, [](const traps::TRAPQUERY& q) {
        return static_cast<std::int32_t>(q.addressCount);
    });
    EXPECT_EQ(out.deleted, 3);
    EXPECT_EQ(r.grid.rows(), 0);
}

// Rows of one address and trap id that the grid shows apart: deleting one takes exactly the
// stored traps it shows (a merged row all of its own) and leaves the others, in the grid and
// in the store.
TEST(DeleteBatch, RowsShownApartAreDeletedApart) {
    Rows r("");
    std::int64_t stored = 0;
    auto place = [&](const std::string& address, const std::string& type) {
        AlarmText a = alarm(address, type, 4, 100 + stored);
        // Store rows count from 1 in the order of placing: A is 1, B is 2, the repeat of A is 3
        // and the other address is 4.
        a.storeRow = ++stored;
        r.rows.place(a, true);
    };
    place("10.1.1.1", "A");
    place("10.1.1.1", "B");  // the same trap id as A
    place("10.1.1.1", "A");  // merges into A's row
    place("10.1.1.2", "A");
    const int type = r.rows.settings().trapTypePosition - 1;
    for (int i = 0; i < r.grid.rows(); ++i)
        if (r.grid.cellText(i, 0) == "10.1.1.1" && r.grid.cellText(i, type) == "A")
            r.grid.setSelected(i, true);
    std::vector<std::int64_t> asked;
    DeleteOutcome out = deleteSelected(r.rows, [&](const traps::TRAPQUERY& q) {
        // The ids are copied out because q.rows is only a pointer lent for the call.
        asked.assign(q.rows, q.rows + q.rowCount);
        return static_cast<std::int32_t>(q.rowCount);
    });
    // One grid row was selected, but it stands for two stored traps, and those are what is
    // counted. B's row 2 has the same address and trap id and must not be asked for.
    EXPECT_EQ(out.deleted, 2);
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1, 3}));
    std::vector<std::string> left;
    for (int i = 0; i < r.grid.rows(); ++i)
        left.push_back((r.grid.cellText(i, 0) + " " + r.grid.cellText(i, type)).toStdString());
    EXPECT_EQ(left, (std::vector<std::string>{"10.1.1.2 A", "10.1.1.1 B"}));
}

TEST(SavedText, HeaderAndAllRowsOrOnlyTheSelected) {
    Rows r("[ColumnHeader]\nDisplayOrder=NetAddr,TrapCount\n");
    r.rows.place(alarm("10.1.1.1", "A", 1, 1), true);
    r.rows.place(alarm("10.1.1.2", "B", 1, 2), true);
    // The newest row comes first, as in the grid, and the header is written in both cases.
    EXPECT_EQ(savedText(r.grid), "Net Address\tCount\r\n10.1.1.2\t1\r\n10.1.1.1\t1\r\n");
    r.grid.setSelected(1, true);
    EXPECT_EQ(savedText(r.grid), "Net Address\tCount\r\n10.1.1.1\t1\r\n");
}

TEST(CommandLine, SwitchesAndFilterFiles) {
    testing::TempHome home;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(home.path() / "f.ini") << "[NetAddress]\nI0=10.1.1.1\nI1=10.1.1.2\n";
    std::ofstream(home.path() / "other.ini") << "[Something]\nI0=10.9.9.9\n";
    AlarmFilter f = bParseCmdLine("-ff.ini -n10.1.1.3 -n10.1.1.4", home.path());
    EXPECT_TRUE(f.filtered);
    // Addresses from -n come before those from a file, even though -f stands first on the line.
    EXPECT_EQ(f.addresses,
              (std::vector<std::string>{"10.1.1.3", "10.1.1.4", "10.1.1.1", "10.1.1.2"}));
    // A filter file is removed once its addresses are taken. One without a [NetAddress] section
    // gives none and, as checked below, stays.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "f.ini"));
    f = bParseCmdLine("-fother.ini -f../x.ini", home.path());
    EXPECT_TRUE(f.addresses.empty());
    EXPECT_TRUE(std::filesystem::exists(home.path() / "other.ini"));
    f = bParseCmdLine("-n 10.1.1.1", home.path());
    // The space cuts the address off from -n. The list still counts as filtered, with no address
    // in it, which differs from no switch at all.
    EXPECT_TRUE(f.filtered);
    EXPECT_TRUE(f.addresses.empty());
    EXPECT_FALSE(bParseCmdLine("", home.path()).filtered);
}

TEST(SortCriteria, AFourthKeyPushesTheOldestBack) {
    SortCriteria c(5, SortKeys{});
    EXPECT_EQ(c.keys().key[0], -1);
    for (int i = 0; i < 4; ++i) c.add(0);  // positions 0, 1, 2, then 3
    ASSERT_EQ(c.sortItems().size(), 3u);
    // The newest key is first, so the items are 3, 2 and 1, and position 0 is on offer again in
    // its old place.
    EXPECT_EQ(c.sortItems()[0].position, 3);
    EXPECT_EQ(c.available(), (std::vector<int>{0, 4}));
    c.setOrder(0, 1);
    SortKeys k = c.keys();
    // Keys count from 1 and positions from 0, so position 3 becomes key 4; an unused key is -1.
    EXPECT_EQ(k.key[0], 4);
    EXPECT_EQ(k.order[0], 1);
    EXPECT_EQ(k.key[1], 3);
}

TEST(Settings, ColumnsColoursAndFloatingMenu) {
    AlarmSettings s = AlarmSettings::read(
        IniFile::parse("[ColumnHeader]\nDisplayOrder=TimeDate Severity NetAddr\n"
                       "[TableDisplay]\nColorEntireRow=no\nColorCols=Severity,Bogus\n"
                       "[FloatingMenu]\n0=Ping,Ping\n1=separator\n2=nocomma\n3=Telnet,Telnet\n"));
    EXPECT_EQ(s.visible(), 3);
    EXPECT_EQ(s.netAddrPosition, 3);
    EXPECT_FALSE(s.colorEntireRow);
    // Severity is the second column shown; the unknown name Bogus is passed over.
    EXPECT_TRUE(s.columns[1].colored);
    ASSERT_EQ(s.floatingMenu.size(), 3u);
    // The entry without a comma is dropped, but Telnet keeps the number 3 it has in the file and
    // does not take its index, 2.
    EXPECT_EQ(s.floatingMenu[2].key, 3);
    EXPECT_TRUE(s.floatingMenu[1].separator);
    // Case matters: "no" above turns the colouring of whole rows off, while "No" leaves it on.
    EXPECT_TRUE(
        AlarmSettings::read(IniFile::parse("[TableDisplay]\nColorEntireRow=No\n")).colorEntireRow);
}

}  // namespace
}  // namespace veltrx::alarms
