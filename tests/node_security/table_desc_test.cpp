// Table descriptions from TBLPOPUP.INI: the section lookup, columns and request groups,
// the block's layout, and entries that do not fit their fields.
#include <gtest/gtest.h>

#include <fstream>

#include "node_security/table_desc.h"
#include "platform/core/home.h"
#include "platform/messaging/blocks.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::kestova {
namespace {

class TableDescTest : public testing::MessagingTest {
  protected:
    void write(const std::string& text) {
        std::ofstream(home_.path() / "TBLPOPUP.INI") << text;
        vMakeIniPath();
    }
};

TEST_F(TableDescTest, SectionByTypeAndVersionElseEveryVersion) {
    write("[TR]\nHub:2.1=TblA\nHub:*=TblB\n");
    struct Case {
        const char* type;
        const char* version;
        const char* section;
    } cases[] = {{"Hub", "2.1", "TblA"}, {"Hub", "3.0", "TblB"}, {"Hub2", "2.1", ""}};
    for (const Case& c : cases) {
        std::string section;
        std::int16_t n = iLookupTableSection("TR", c.type, c.version, section);
        EXPECT_EQ(section, c.section) << c.type << ":" << c.version;
        EXPECT_EQ(n, static_cast<std::int16_t>(section.size()));
    }
}

TEST_F(TableDescTest, ColumnsAndGroupsFillTheBlock) {
    write(
        "[T]\nTotalObjs=4\nTotalCols=5\nC1=Station,k1\nC2=Status\nC3=Name,k3\nC5=Other,nokey\n"
        "TotalGrps=3\nG1=k1,k2\nG2=k3\nG3=k4\nk1=objA\nk2=objB\nk3=objC\nk4=objD\n");
    TAGHEAD head{};
    head.wRequest = 0x1F;
    head.szGroup.assign("TR");
    OwnedBlock b = hBuildTableDesc("T", head);
    ASSERT_TRUE(b);
    EXPECT_EQ(b.size(), 1457u);  // 1057 + 80 x 5
    BlockLock l(b);
    TableDescView view = readTableDesc(l.view());
    ASSERT_TRUE(view);
    const TBLDESC* d = view.desc;
    EXPECT_EQ(d->head.wRequest, 0x1F);
    EXPECT_EQ(d->head.szGroup.view(), "TR");
    EXPECT_EQ(d->szGroup1.view(), "objA\nobjB");
    EXPECT_EQ(d->wGroup1Count, 2);
    EXPECT_EQ(d->szGroup2.view(), "objC\nobjD");
    EXPECT_EQ(d->wGroup2Count, 2);
    ASSERT_EQ(view.columns.size(), 5u);
    std::span<const TBLCOLUMN> c = view.columns;
    EXPECT_EQ(c[0].szLabel.view(), "Station");
    EXPECT_EQ(c[0].szObject.view(), "objA");
    EXPECT_EQ(c[1].szLabel.view(), "Status");  // no comma: a label, never a value
    EXPECT_EQ(c[1].szObject.view(), "");
    EXPECT_EQ(c[3].szLabel.view(), "");   // no line: empty
    EXPECT_EQ(c[4].szObject.view(), "");  // a key without a value
}

TEST_F(TableDescTest, GroupsSkipKeysWithoutValuesAndZeroGroups) {
    write("[A]\nTotalGrps=1\nG1=k1,k2\nk1=objA\n[B]\nTotalGrps=0\nG1=k1\nk1=objA\n");
    std::string g1 = "untouched", g2 = "untouched";
    EXPECT_EQ(iReadRequestGroups("A", g1, g2), 1);
    EXPECT_EQ(g1, "objA");
    EXPECT_EQ(iCountObjectNames(g1.c_str()), 1);
    EXPECT_EQ(g2, "");
    g1 = g2 = "untouched";
    EXPECT_EQ(iReadRequestGroups("B", g1, g2), 0);
    EXPECT_EQ(g1, "untouched");
    EXPECT_EQ(iCountObjectNames(""), 0);
    EXPECT_EQ(iCountObjectNames(nullptr), 0);
}

TEST_F(TableDescTest, UnusableSectionsAndEntriesTooLong) {
    const std::string longName(40, 'x');
    write(
        "[NoObjs]\nTotalCols=2\n[NoCols]\nTotalObjs=1\n[LongObject]\nTotalObjs=1\nTotalCols=1\n"
        "C1=Label,k\nk=" +
        longName + "\n[LongLabel]\nTotalObjs=1\nTotalCols=1\nC1=" + longName +
        ",k\n[LongSection]\nHub:*=" + longName + "\n");
    TAGHEAD head{};
    for (const char* s : {"NoObjs", "NoCols"}) {
        TooLong tooLong;
        EXPECT_FALSE(hBuildTableDesc(s, head, &tooLong)) << s;
        EXPECT_EQ(tooLong.key, "") << s;
    }
    struct Case {
        const char* section;
        const char* key;
    } cases[] = {{"LongObject", "k"}, {"LongLabel", "C1"}};
    for (const Case& c : cases) {
        TooLong tooLong;
        EXPECT_FALSE(hBuildTableDesc(c.section, head, &tooLong)) << c.section;
        EXPECT_EQ(tooLong.section, c.section);
        EXPECT_EQ(tooLong.key, c.key);
    }
    std::string section;
    TooLong tooLong;
    EXPECT_EQ(iLookupTableSection("LongSection", "Hub", "1", section, &tooLong), 0);
    EXPECT_EQ(tooLong.key, "Hub:*");
    EXPECT_EQ(section, "");
}

TEST_F(TableDescTest, ABlockShorterThanItsColumnsReadsAsNoDescription) {
    for (std::uint32_t size : {descSize(0) - 1, descSize(2)}) {
        OwnedBlock b = OwnedBlock::alloc(GHND, size);
        BlockLock l(b);
        if (auto* d = l.record<TBLDESC>()) d->wColumns = 5;
        EXPECT_FALSE(readTableDesc(l.view())) << size;
    }
}

TEST_F(TableDescTest, ShippedFileDescribesTheHubTable) {
    vMakeIniPath();  // the shipped file, copied when messaging opened the home
    std::string section;
    ASSERT_GT(iLookupTableSection("NodeSecurity", "TokenRingHub", "3.0", section), 0);
    OwnedBlock b = hBuildTableDesc(section, TAGHEAD{});
    BlockLock l(b);
    const TBLDESC* d = readTableDesc(l.view()).desc;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->wGroup1Count, 4);
    EXPECT_EQ(d->wGroup2Count, 5);
    EXPECT_EQ(d->wColumns, 8);
}

}  // namespace
}  // namespace veltrx::kestova
