// The node view's real window on the lab: the boxes and stations of a switch and its hub,
// colours from running counters through a silence and back, a validation that keeps the
// selection and the counters, sorting in both views, a menu command that starts a program
// with the device's values, a rename in the device database; and a ring in ring order.
#include <gtest/gtest.h>

#include <fstream>

#include "agent_server/agent_srv.h"
#include "nodeview/common/draw_res.h"
#include "nodeview/conc_view.h"
#include "nodeview/list_view.h"
#include "nodeview/main_frame.h"
#include "nodeview/node_commands.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/ui/application.h"
#include "services/devices/change_notice.h"
#include "services/devices/device_store.h"
#include "services/devices/karbel.h"
#include "tests/nodeview/node_fixture.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/xvfb_fixture.h"

namespace veltrx::testing {
namespace {

using namespace nodeview;

constexpr std::uint64_t kPollMs = 20;
const char* const kNetwork =
    "[Device sw]\nAddress=127.0.61.1\nKind=ethernet-switch\nPorts=4\nStations=1\nUplinks=hub-b:4\n"
    "[Device hub-b]\nAddress=127.0.61.2\nKind=ethernet-hub\nGroups=1\nPorts=3\nStations=3\n"
    "[Device ring]\nAddress=127.0.61.3\nKind=token-ring\nStations=5\n";

class NodeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbServer::ensure()) GTEST_SKIP() << "Xvfb is not installed";
        app_ = std::make_unique<ui::Application>(argc_, argv_, "Node View");
        auto error = app_->open();
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(lab_.start(home_.path() / "lab", kNetwork));
        IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(lab_.port()));
            ini.set("Devices", "Timeout", "1");
            ini.set("Command Line", "SHOWNODE4",
                    (home_.path() / "record").string() + " -n%s -r%s -t%s -h%s");
        });
        IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
            ini.set("Defaults", "GlobalPollingTime(in secs)", "2");
            ini.set("Statistic Panel", "TotalEnetCells", "1");
        });
        std::ofstream(home_.path() / "record") << "#!/bin/sh\necho \"$@\" > \"$0.out\"\n";
        std::filesystem::permissions(home_.path() / "record", std::filesystem::perms::owner_all);
        DeviceStore store(DeviceStore::homeStorePath());
        DeviceStore::Update hub;
        hub.address = ipAddress(127, 0, 61, 2);
        hub.name = "hub-b";
        ASSERT_TRUE(store.put(hub));
        drawRes(DrawShare::NodeView).vLoadIniColorsFonts();
        frame_ = std::make_unique<CMvMainFrame>();
        ASSERT_NE(hOpenXltrWindow(0, frame_->hwnd(), "NodeWindow", 0), kNoWindow);
    }
    void TearDown() override {
        frame_.reset();
        if (app_) vCloseXltrWindow();
        app_.reset();
    }
    static std::uint64_t in(std::uint64_t ms) { return currentClock().nowMs() + ms; }
    bool until(const std::function<bool()>& f, std::uint64_t ms = 30000) {
        return waitUntil(f, in(ms), kPollMs);
    }
    CMvNodeTable* table() { return frame_->document() ? frame_->document()->table() : nullptr; }
    int nodeNamed(const std::string& label) {
        for (int i = 0; table() && i < table()->count(); ++i) {
            std::string t;
            table()->iGetNodeProperty(i, kPropBestLabel, t);
            if (t == label) return i;
        }
        return -1;
    }
    std::vector<std::string> labels(const std::vector<int>& nodes) {
        std::vector<std::string> out;
        for (int n : nodes) {
            std::string t;
            table()->iGetNodeProperty(n, kPropBestLabel, t);
            out.push_back(t);
        }
        return out;
    }
    bool installed() {
        return table() && table()->count() > 0 && !frame_->document()->requestOpen();
    }

    TempHome home_;
    int argc_ = 1;
    char name_[16] = "test_nodeview";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<ui::Application> app_;
    LabProcess lab_;
    std::unique_ptr<CMvMainFrame> frame_;
};

TEST_F(NodeWindow, ASwitchSegmentColoursSortsValidatesLaunchesAndRenames) {
    ASSERT_TRUE(frame_->openDocument("-n127.0.61.1 -t1"));
    frame_->show();
    ASSERT_TRUE(until([&] { return installed(); }));
    CMvConcView* conc = frame_->concView();
    ASSERT_TRUE(conc);
    ASSERT_EQ(conc->boxCount(), 2);
    EXPECT_EQ(labels(conc->column(0)), (std::vector<std::string>{"sw", "10.1.100.1"}));
    // hub-b's stations, sorted by location on its ports.
    EXPECT_EQ(labels(conc->column(1)),
              (std::vector<std::string>{"hub-b", "10.2.1.1", "10.2.1.2", "10.2.1.3"}));

    // Counters run: every station answers.
    int station = nodeNamed("10.2.1.2");
    ASSERT_GE(station, 0);
    ASSERT_TRUE(until([&] { return table()->iGetColorState(station) == 0; }, 60000));
    // hub-b falls silent: one miss, then two, then it answers again.
    lab_.command("fault hub-b drop");
    EXPECT_TRUE(until([&] { return table()->iGetColorState(station) == 4; }));
    EXPECT_TRUE(until([&] { return table()->iGetColorState(station) == 6; }));
    lab_.command("fault hub-b none");
    EXPECT_TRUE(until([&] { return table()->iGetColorState(station) == 0; }));

    // A validation keeps the selection and the running counters.
    table()->selected = static_cast<std::int16_t>(station);
    std::uint8_t mac[6];
    std::memcpy(mac, table()->peek(station)->topo.nodeMac, 6);
    int collection = table()->peek(station)->stat.color.collectionId;
    frame_->run(kCmdValidateNow);
    ASSERT_TRUE(until([&] { return frame_->document()->requestOpen(); }, 5000));
    ASSERT_TRUE(until([&] { return installed(); }));
    int again = table()->iFindNodeByMac(mac);
    EXPECT_EQ(table()->selected, again);
    EXPECT_EQ(table()->peek(again)->stat.color.collectionId, collection);
    EXPECT_EQ(table()->iGetColorState(again), 0);

    // Sort by MAC address in the concentrator view, then in the list view.
    conc = frame_->concView();
    conc->bOnSortCommand(kCmdSortMac);
    std::vector<int> column = conc->column(1);
    for (std::size_t k = 2; k < column.size(); ++k)
        EXPECT_LT(table()->iCompareNodes(column[k - 1], column[k], kPropMac), 0);
    // Redraws go to each node's cell in the new order.
    for (std::size_t k = 0; k < column.size(); ++k)
        EXPECT_EQ(conc->cellOf(column[k]),
                  QRect(kCellWidth, kCellHeight * static_cast<int>(k), kCellWidth, kCellHeight));
    frame_->run(kCmdListView);
    ASSERT_TRUE(until([&] { return frame_->listView() && frame_->listView()->rowCount() == 6; }));
    CMvListView* list = frame_->listView();
    list->bOnListSort(kCmdSortMac);
    for (int r = 1; r < list->rowCount(); ++r)
        EXPECT_LE(table()->iCompareNodes(list->rowNode(r - 1), list->rowNode(r), kPropMac), 0);

    // Show Nodes on hub-b starts its template with hub-b's values.
    int hub = nodeNamed("hub-b");
    table()->selected = static_cast<std::int16_t>(hub);
    list->onCommand(kCmdShowNodes);
    std::filesystem::path out = home_.path() / "record.out";
    ASSERT_TRUE(
        until([&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; },
              10000));
    std::ifstream in(out);
    std::string args;
    std::getline(in, args);
    EXPECT_EQ(args, "-n127.0.61.2 -rpublic -t1 -hhub-b");

    // A rename in the device database shows at once, also for a station that had no
    // record when the table was read; the second rename finds it by its new key.
    DeviceStore store(DeviceStore::homeStorePath());
    DeviceStore::Update u;
    u.address = ipAddress(10, 2, 1, 3);
    for (const char* name : {"plotter", "big-plotter"}) {
        u.name = name;
        auto key = store.put(u);
        ASSERT_TRUE(key);
        notifyDeviceChange(kDeviceRecordChanged, *key);
        EXPECT_TRUE(until([&] { return nodeNamed(name) >= 0; }, 5000)) << name;
    }
}

TEST_F(NodeWindow, ARingIsListedInRingOrder) {
    ASSERT_TRUE(frame_->openDocument("-n127.0.61.3 -t1"));
    frame_->show();
    ASSERT_TRUE(until([&] { return installed(); }));
    frame_->run(kCmdListView);
    CMvListView* list = frame_->listView();
    ASSERT_TRUE(list);
    ASSERT_TRUE(until([&] { return list->rowCount() == 6; }));
    EXPECT_EQ(list->sortColumn(), kRingOrderColumn);
    std::vector<std::string> macs, nauns;
    for (int r = 0; r < list->rowCount(); ++r) {
        std::string m, n;
        table()->iGetNodeProperty(list->rowNode(r), kPropMac, m);
        table()->iGetNodeProperty(list->rowNode(r), kPropUpstream, n);
        macs.push_back(m);
        nauns.push_back(n);
    }
    for (std::size_t r = 1; r < macs.size(); ++r) EXPECT_EQ(nauns[r], macs[r - 1]);
    EXPECT_EQ(frame_->document()->segmentType(), 3);
}

}  // namespace
}  // namespace veltrx::testing
