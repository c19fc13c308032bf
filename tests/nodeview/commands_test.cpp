// Launch templates, the command line, the tool menus, the command tables and the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "nodeview/launch_template.h"
#include "nodeview/node_commands.h"
#include "nodeview/quicksort.h"
#include "nodeview/scroll_view.h"
#include "nodeview/tool_menu.h"
#include "nodeview/view_command_line.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "services/popups/popup_records.h"
#include "tests/nodeview/node_fixture.h"

namespace veltrx::testing {
namespace {

using namespace nodeview;

TEST(LaunchTemplates, AFailedStartShowsTheLineWithoutCommunities) {
    BoxRecorder boxes;
    LaunchValues v;
    v.address = ipAddress(127, 0, 10, 1);
    v.readCommunity = "public";
    EXPECT_LT(iLaunchTemplate("no-such-program-here -r%s -n%s", v), 32u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "WinExec (no-such-program-here -r***** -n127.0.10.1) : ErrCode = 2");
}

class ShippedTemplates : public MessagingTest {};

// Show Nodes and Node Security start their programs without a community: any local user
// can read a command line in /proc. The programs take the communities from the device
// database by address.
TEST_F(ShippedTemplates, ShowNodesAndNodeSecurityPutNoCommunityOnTheCommandLine) {
    ASSERT_FALSE(prepareHome());
    IniFile shipped = IniFile::load(homeFile("VELTRX.INI"));
    std::filesystem::path recorder = home_.path() / "record";
    // The child writes its own command line, as /proc shows it to everyone.
    std::ofstream(recorder) << "#!/bin/sh\ncat /proc/$$/cmdline > \"$0.part\"\n"
                               "mv \"$0.part\" \"$0.out\"\n";
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    LaunchValues v;
    v.address = ipAddress(127, 0, 10, 1);
    v.readCommunity = "r3ad-secret";
    v.writeCommunity = "wr1te-secret";
    v.timeout = 4;
    for (const char* key : {"SHOWNODE", "SHOWNODE4", "BEXILSHOWNODE", "NodeSecurity"}) {
        std::string line = shipped.getString("Command Line", key);
        ASSERT_NE(line.find(' '), std::string::npos) << key;
        ASSERT_EQ(iLaunchTemplate(recorder.string() + line.substr(line.find(' ')), v), 33u) << key;
        std::filesystem::path out = home_.path() / "record.out";
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(std::filesystem::exists(out)) << key;
        std::ifstream file(out);
        std::string cmdline((std::istreambuf_iterator<char>(file)), {});
        EXPECT_NE(cmdline.find(std::string("-n127.0.10.1\0", 13)), std::string::npos) << key;
        EXPECT_EQ(cmdline.find("secret"), std::string::npos) << key << ": " << cmdline;
        std::filesystem::remove(out);
    }
}

class CommandLine : public MessagingTest {};

TEST_F(CommandLine, ValuesEndAtAHyphenAndMissingOnesComeFromTheDatabase) {
    BoxRecorder boxes;
    auto d = bParseViewCmdLine("-n127.0.10.1 -rpub-lic -t7");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->readCommunity, "pub");
    EXPECT_EQ(d->timeout, 7);
    EXPECT_EQ(d->name, "127.0.10.1");
    EXPECT_EQ(d->label, "127.0.10.1");
    EXPECT_EQ(d->writeCommunity, "private");  // the defaults of VELTRX.INI [Devices]
    EXPECT_FALSE(bParseViewCmdLine("-m00600801 -t3"));
    EXPECT_FALSE(bParseViewCmdLine("-hnobody"));
    EXPECT_FALSE(bParseViewCmdLine("   "));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"MV-001 : Invalid command line.",
                                                     "Cannot find the Karbel Record.",
                                                     "MV-001 : Invalid command line."}));
}

// A pop-up request: a long label (and a group's name) is cut inside its field and touches
// nothing else; a community is kept whole or refused.
template <typename D>
void expectRequestTexts(std::size_t labelRoom, std::size_t communityRoom) {
    const std::string longText(300, 'x');
    const std::string fits(communityRoom, 'c');
    D d{};
    EXPECT_TRUE(popups::bPutRequestTexts(d, longText, fits));
    std::size_t groupRoom = 0;
    if constexpr (std::is_same_v<D, popups::stGROUP_POPUP>) {
        d.group.assign(longText);
        groupRoom = sizeof d.group - 1;
        EXPECT_EQ(d.group.view().size(), groupRoom);
    }
    EXPECT_EQ(d.label.view().size(), labelRoom);
    EXPECT_EQ(d.community.view(), fits);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&d);
    EXPECT_EQ(static_cast<std::size_t>(
                  std::count_if(bytes, bytes + sizeof d, [](std::uint8_t b) { return b != 0; })),
              labelRoom + groupRoom + communityRoom);
    D refused{};
    EXPECT_FALSE(popups::bPutRequestTexts(refused, "label", fits + "c"));
}

TEST(PopupRequests, TextsAreCutInsideTheirFieldsAndACommunityMustFitWhole) {
    expectRequestTexts<popups::stGROUP_POPUP>(59, 51);
    expectRequestTexts<popups::stRECORDER_POPUP>(71, 25);
    expectRequestTexts<popups::stACTIVITY_POPUP>(71, 25);
}

TEST(ToolMenus, ConfiguredItemsTakeIdsOnceAndNeedATemplate) {
    IniFile mirvel = IniFile::parse(
        "[&Fault,Alvor]\nPING=Ping\nNOTEMPLATE=Nothing\n"
        "[&Applications,Alvor]\nPING=Ping again\nALARMS=Alarms\n");
    std::string many = "[&Tools,Alvor]\n";
    std::string lines = "[Command Line]\nPING=ping -c 3 ~n%s\nALARMS=bellomar -n%s\n";
    for (int k = 0; k < 21; ++k) {
        many += "T" + std::to_string(k) + "=Tool " + std::to_string(k) + "\n";
        lines += "T" + std::to_string(k) + "=tool -n%s\n";
    }
    mirvel = IniFile::parse(mirvel.text() + many);
    IniFile veltrx = IniFile::parse(lines);
    CMvToolMenu menus;
    ASSERT_TRUE(menus.bBuildToolMenus(2, 0, mirvel, veltrx));
    EXPECT_EQ(menus.count(), 23u);
    EXPECT_EQ(menus.capacity(), 30u);  // the 21st command grew the table by 10
    const Menu* segment = menus.menuFor(MenuKind::Segment, 0);
    ASSERT_TRUE(segment);
    std::vector<std::string> titles;
    for (const auto& p : *segment) titles.push_back(p.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"&Fault", "&Configuration", "&Performance", "&RMON",
                                                "&Applications"}));
    const MenuItem& fault = segment->front();
    ASSERT_EQ(fault.items.size(), 2u);  // Diagnostics and Ping; no item without a template
    EXPECT_EQ(fault.items[1].command, kFirstToolCommand);
    EXPECT_EQ(segment->back().items[0].command, kFirstToolCommand);  // the same key, one id
    const Menu* station = menus.menuFor(MenuKind::Station, 0);
    ASSERT_TRUE(station);
    EXPECT_EQ((*station)[3].text, "&Tools");
    EXPECT_EQ((*station)[3].items.size(), 21u);
    EXPECT_EQ(std::string(menus.command(kFirstToolCommand)->line.view()), "ping -c 3 ~n%s");
    BoxRecorder boxes;
    EXPECT_FALSE(menus.bRunToolCommand(40000, {}));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"MV-006 : No such command!"}));
}

TEST(ToolMenus, ALongKeyKeepsOneEntryAndATemplateThatDoesNotFitGivesNoItem) {
    const std::string key(30, 'K'), tooLong = "tool -n%s " + std::string(110, 'x');
    IniFile mirvel = IniFile::parse("[&Fault,Alvor]\n" + key + "=Long key\nCUT=Cut\n" +
                                    "[&Applications,Alvor]\n" + key + "=Long key again\n");
    IniFile veltrx = IniFile::parse("[Command Line]\n" + key + "=tool -n%s\nCUT=" + tooLong + "\n");
    CMvToolMenu menus;
    ASSERT_TRUE(menus.bBuildToolMenus(2, 0, mirvel, veltrx));
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(menus.bBuildToolMenus(2, 0, mirvel, veltrx));
    EXPECT_EQ(menus.count(), 1u);  // one entry and one id, however often it is met
    const Menu* segment = menus.menuFor(MenuKind::Segment, 0);
    ASSERT_TRUE(segment);
    const MenuItem& fault = segment->front();
    ASSERT_EQ(fault.items.size(), 2u);  // Diagnostics and the long key, not the cut template
    EXPECT_EQ(fault.items[1].command, kFirstToolCommand);
    EXPECT_EQ(segment->back().items[0].command, kFirstToolCommand);
    EXPECT_EQ(std::string(menus.command(kFirstToolCommand)->line.view()), "tool -n%s");
}

TEST(NodeCommandTables, TemplatesAndGroupsFollowKindFamilyAndSegment) {
    EXPECT_EQ(templateKey(kCmdEnable, 0, kObjHub, 2), "BOARDENABLE");
    EXPECT_EQ(templateKey(kCmdEnable, 0, kObjStation, 2), "PORTENABLE");
    EXPECT_EQ(templateKey(kCmdEnable, 2, kObjStation, 2), "BEXILPORTENABLE");
    EXPECT_EQ(templateKey(kCmdShowNodes, 2, kObjHub, 2), "SHOWNODE4");
    EXPECT_EQ(templateKey(kCmdShowProfile, 1, kObjSegment, 3), "BEXILRINGPROFILE");
    EXPECT_FALSE(templateKey(kCmdStatus, 0, kObjHub, 2));
    EXPECT_FALSE(popupCommand(kCmdIsolating, 2));
    EXPECT_EQ(popupCommand(kCmdIsolating, 3)->key, "TRIso");
    EXPECT_EQ(popupCommand(kCmdIdentify, 2)->identify, -1);
    EXPECT_EQ(popupCommand(kCmdFrameSizeDist, 2)->distribution, 1);
    EXPECT_EQ(deviceKindCode(kObjHub, 2, 1), 11);
    EXPECT_EQ(deviceKindCode(kObjStation, 3, 0), 9);
    // The statistic commands both ways; command 0 is property 10, never the reverse.
    EXPECT_EQ(iStatisticCommand(8), kCmdStationErrors);
    EXPECT_EQ(iStatisticCommand(10), 0);
    EXPECT_EQ(iCommandStatistic(kCmdStationHealth), 9);
    EXPECT_EQ(iCommandStatistic(0), 10);
    EXPECT_EQ(iCommandStatistic(kCmdSortMac), 0);
}

TEST(QuickSort, SortsLikeTheLibraryAndLeavesEqualKeysAlikeInEveryRun) {
    auto byValue = [](int a, int b, int) { return (a > b) - (a < b); };
    std::vector<int> none;
    vQuickSortObjects(std::span<int>(none), 0, -1, 0, byValue);
    std::vector<int> two{5, 3};
    vQuickSortObjects(std::span<int>(two), 0, 1, 0, byValue);
    EXPECT_EQ(two, (std::vector<int>{3, 5}));
    std::vector<int> keys(500);
    for (int i = 0; i < 500; ++i) keys[static_cast<std::size_t>(i)] = (i * 7919) % 211;
    std::vector<int> want = keys;
    std::sort(want.begin(), want.end());
    vQuickSortObjects(std::span<int>(keys), 0, 499, 0, byValue);
    EXPECT_EQ(keys, want);
    // Equal keys: only the pivot swaps move them, the same way in every run.
    auto equal = [](int, int, int) { return 0; };
    std::vector<int> first(300), again(300);
    std::iota(first.begin(), first.end(), 0);
    std::iota(again.begin(), again.end(), 0);
    pivotGenerator().seed();
    vQuickSortObjects(std::span<int>(first), 0, 299, 0, equal);
    pivotGenerator().seed();
    vQuickSortObjects(std::span<int>(again), 0, 299, 0, equal);
    EXPECT_EQ(first, again);
}

}  // namespace
}  // namespace veltrx::testing

namespace veltrx::testing {
namespace {

TEST(ScrollSizes, PagesAreWholeLinesAndAThumbStopsOnALine) {
    nodeview::ScrollSizes s;
    s.set(130 * 30 + 2, 42 * 80 + 2, 650, 210, 130, 42);
    EXPECT_EQ(s.pageStep(500, s.lineX, s.pageX), 390);
    EXPECT_EQ(s.pageStep(300, s.lineY, s.pageY), 294);
    EXPECT_EQ(nodeview::ScrollSizes::thumbTrack(37, 10, 100), 30);
    EXPECT_EQ(nodeview::ScrollSizes::thumbTrack(95, 18, 95), 95);  // the last row in full
    nodeview::ScrollSizes missing;
    missing.set(1000, 54722, 0, 0, 0, 0);  // 3,040 rows of 18 pixels: past 16 bits
    EXPECT_EQ(missing.pageY, 5472);
    EXPECT_EQ(missing.lineY, 547);
}

TEST(ScrollSizes, ABarThatOneDirectionNeedsIsScrolledPastInTheOther) {
    // 100 list rows and a wide table in an area 400 x 300 with bars 15 pixels thick: the
    // horizontal bar covers 15 pixels of the rows, so the last row needs that much more.
    nodeview::ScrollSizes s;
    s.set(700, 100 * 18 + 2, 200, 90, 40, 18);
    EXPECT_EQ(s.needs(400, 300, 15, 15), std::make_pair(700 - 400 + 15, 1802 - 300 + 15));
    // Rows only: the vertical bar narrows the area, which then needs the horizontal too.
    s.set(395, 1802, 200, 90, 40, 18);
    EXPECT_EQ(s.needs(400, 300, 15, 15), std::make_pair(10, 1802 - 300 + 15));
    s.set(300, 200, 200, 90, 40, 18);
    EXPECT_EQ(s.needs(400, 300, 15, 15), std::make_pair(0, 0));
}

}  // namespace
}  // namespace veltrx::testing
