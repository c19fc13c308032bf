// The node view's real window on the lab: the boxes and stations of a switch and its hub,
// colours from running counters through a silence and back, a validation that keeps the
// selection and the counters, sorting in both views, the node menu starting a program with
// the device's values, a rename in the device database; a ring in ring order; and the last
// row of a large list reached and clicked.
#include <gtest/gtest.h>

#include <QActionGroup>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "agent_server/agent_srv.h"
#include "nodeview/common/draw_res.h"
#include "nodeview/conc_view.h"
#include "nodeview/list_view.h"
#include "nodeview/main_frame.h"
#include "nodeview/node_commands.h"
#include "nodeview/spanel.h"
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
    "ReadCommunity=r3ad-secret\nWriteCommunity=wr1te-secret\n"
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
            // The shipped Show Nodes line, with the program replaced by one that records.
            std::string shipped = ini.getString("Command Line", "SHOWNODE4");
            EXPECT_EQ(shipped.rfind("mirvel ", 0), 0u) << shipped;
            ini.set("Command Line", "SHOWNODE4",
                    (home_.path() / "record").string() + shipped.substr(shipped.find(' ')));
            // Node Security's shipped line, started by one that copies its command line as
            // /proc shows it to every local user.
            shipped = ini.getString("Command Line", "NodeSecurity");
            EXPECT_EQ(shipped.rfind("kestova ", 0), 0u) << shipped;
            ini.set("Command Line", "NodeSecurity",
                    (home_.path() / "proc-record").string() + shipped.substr(shipped.find(' ')));
        });
        IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
            ini.set("&Applications,Alvor", "NodeSecurity", "&Node Security");
            ini.set("Defaults", "GlobalPollingTime(in secs)", "2");
            ini.set("Statistic Panel", "TotalEnetCells", "2");
        });
        std::ofstream(home_.path() / "record") << "#!/bin/sh\necho \"$@\" > \"$0.out\"\n";
        std::filesystem::permissions(home_.path() / "record", std::filesystem::perms::owner_all);
        std::ofstream(home_.path() / "proc-record")
            << "#!/bin/sh\ncat /proc/$$/cmdline > \"$0.part\"\nmv \"$0.part\" \"$0.out\"\n";
        std::filesystem::permissions(home_.path() / "proc-record",
                                     std::filesystem::perms::owner_all);
        DeviceStore store(DeviceStore::homeStorePath());
        DeviceStore::Update hub;
        hub.address = ipAddress(127, 0, 61, 2);
        hub.name = "hub-b";
        hub.readCommunity = "r3ad-secret";
        hub.writeCommunity = "wr1te-secret";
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
    // Right-clicks a view at a viewport point and chooses the node menu's item of that text,
    // in whichever submenu it is; false when the menu did not show it.
    static bool chooseFromNodeMenu(QAbstractScrollArea* view, QPoint at, const QString& text) {
        bool chosen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menu->objectName() != "nodeMenu") return;
            poll.stop();
            std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
                for (QAction* a : m->actions()) {
                    if (a->menu()) {
                        if (QAction* f = find(a->menu())) return f;
                    } else if (a->text() == text) {
                        return a;
                    }
                }
                return nullptr;
            };
            if (QAction* a = find(menu)) {
                a->trigger();
                chosen = true;
            }
            menu->close();
        });
        poll.start(kPollMs);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
        return chosen;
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

    // The panel's cells sit side by side, a cell width apart.
    auto* panel = frame_->findChild<CMvSPanel*>("statisticPanel");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(until([&] { return panel->cellCount() == 2; }));
    EXPECT_EQ(panel->cell(1).chart.left() - panel->cell(0).chart.left(), panel->cellWidth());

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

    // Sort by MAC address in the concentrator view, then in the list view. The sorts are
    // one choice, shown as radio items with the current one checked.
    conc = frame_->concView();
    frame_->run(kCmdSortMac);
    for (QMenu* m : frame_->findChildren<QMenu*>())
        if (m->title() == "&Sort") emit m->aboutToShow();
    for (int c : {kCmdSortAlias, kCmdSortLocation, kCmdSortMac, kCmdSortStatistic}) {
        auto* item = frame_->findChild<QAction*>(QString("command%1").arg(c));
        ASSERT_TRUE(item && item->actionGroup()) << c;
        EXPECT_TRUE(item->actionGroup()->isExclusive()) << c;
        EXPECT_EQ(item->isChecked(), c == kCmdSortMac) << c;
    }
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

    // Show Nodes from hub-b's menu starts the shipped template with hub-b's values.
    int hub = nodeNamed("hub-b");
    int hubRow = 0;
    while (hubRow < list->rowCount() && list->rowNode(hubRow) != hub) ++hubRow;
    ASSERT_LT(hubRow, list->rowCount());
    QPoint at = list->cellRect(hubRow, 0).center() - list->vGetScrollPosition() +
                QPoint(list->sizes().left, list->sizes().top);
    EXPECT_TRUE(chooseFromNodeMenu(list, at, "Show &Nodes"));
    std::filesystem::path out = home_.path() / "record.out";
    ASSERT_TRUE(
        until([&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; },
              10000));
    std::ifstream in(out);
    std::string args;
    std::getline(in, args);
    EXPECT_EQ(args, "-n127.0.61.2 -t1");

    // Node Security from the same menu: its command line names the hub, not its communities.
    EXPECT_TRUE(chooseFromNodeMenu(list, at, "&Node Security"));
    std::filesystem::path seen = home_.path() / "proc-record.out";
    ASSERT_TRUE(until([&] { return std::filesystem::exists(seen); }, 10000));
    std::ifstream proc(seen);
    std::string cmdline((std::istreambuf_iterator<char>(proc)), {});
    EXPECT_NE(cmdline.find(std::string("-n127.0.61.2\0", 13)), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("secret"), std::string::npos) << cmdline;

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

    // Fault > Status and Performance > Activity open pop-ups that Esc closes.
    for (int command : {kCmdStatus, kCmdActivity}) {
        frame_->run(command);
        QPointer<QWidget> popup;
        ASSERT_TRUE(until([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName().endsWith("Popup")) popup = w;
            return !popup.isNull();
        })) << command;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(popup, &esc);
        EXPECT_TRUE(until([&] { return popup.isNull() || !popup->isVisible(); })) << command;
    }
}

TEST_F(NodeWindow, ThePanelForgetsAnEmptyTargetAndScrollsByCellsAndTheStatisticIsNotReadBack) {
    // Written by an earlier run; the concentrator view starts without it.
    IniFile::update(homeFile("MIRVEL.INI"),
                    [&](IniFile& ini) { ini.set("ConcView", "Statistic", "9"); });
    ASSERT_TRUE(frame_->openDocument("-n127.0.61.1 -t1"));
    frame_->show();
    ASSERT_TRUE(until([&] { return installed(); }));
    ASSERT_TRUE(frame_->concView());
    EXPECT_NE(frame_->concView()->selectedStatistic(), 9);

    auto* panel = frame_->findChild<CMvSPanel*>("statisticPanel");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(until([&] { return panel->cellCount() == 2; }));
    int station = nodeNamed("10.2.1.2");
    ASSERT_GE(station, 0);
    CMvObject target = vFillTarget(*frame_->document(), *table(), station);
    panel->vSetPanelTarget(target, 2);
    EXPECT_TRUE(bIsSameNetAddress(&panel->target().address, &target.agent));
    // An Ethernet target without address leaves the cells and forgets the old values.
    CMvObject empty = target;
    empty.agent = NETADDRESS{};
    panel->vSetPanelTarget(empty, 2);
    EXPECT_TRUE(bIsNetAddressNull(&panel->target().address));
    EXPECT_EQ(panel->target().port, 0);
    EXPECT_EQ(panel->target().interfaceIndex, 0u);

    // Two cells in a panel 100 pixels wide: a dragged thumb stops on whole cells.
    panel->resize(100, panel->height());
    auto* bar = panel->findChild<QScrollBar*>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->maximum(), 2 * panel->cellWidth() - 100);
    bar->setSliderDown(true);
    bar->setSliderPosition(panel->cellWidth() + 40);
    EXPECT_EQ(bar->sliderPosition(), panel->cellWidth());
    bar->setSliderPosition(bar->maximum());
    EXPECT_EQ(bar->sliderPosition(), bar->maximum());  // the end stays reachable
    bar->setSliderDown(false);
}

// With statistics switched off, no collection will start: an active node shows its
// state, not "not yet read", before and after the node lists are validated again.
TEST_F(NodeWindow, WithoutStatisticsAnActiveNodeShowsItsState) {
    IniFile::update(homeFile("MIRVEL.INI"),
                    [&](IniFile& ini) { ini.set("Defaults", "Fml and Poll", "0"); });
    BoxRecorder boxes;  // the request to a silent address fails; the table stays
    ASSERT_TRUE(frame_->openDocument("-n127.0.61.9 -t1"));
    nodes::Topology lan;
    lan.nodes = {hub(1, "hub"), station(0, 1, 1, 1)};
    for (int install = 0; install < 2; ++install) {
        ASSERT_TRUE(frame_->document()->bInstallNodeTable(nodes::hBuildTopoReply(lan, 0)));
        ASSERT_EQ(table()->count(), 2);
        EXPECT_FALSE(frame_->document()->statisticsPending());
        EXPECT_FALSE(table()->bNotYetRead(1)) << install;
        EXPECT_EQ(table()->iGetColorState(1), 5) << install;
    }
}

TEST_F(NodeWindow, TheLastOfThreeThousandFortyRowsCanBeReachedAndClicked) {
    constexpr int kNodes = 3040;
    IniFile::update(homeFile("MIRVEL.INI"),
                    [&](IniFile& ini) { ini.set("Defaults", "Fml and Poll", "0"); });
    BoxRecorder boxes;  // the request to a silent address fails; the table stays
    ASSERT_TRUE(frame_->openDocument("-n127.0.61.9 -t1"));
    frame_->show();
    nodes::Topology many;
    many.nodes.push_back(hub(1, "hub"));
    for (int k = 1; k < kNodes; ++k) {
        NodeInfo n = station(0, 1, 1, 1);
        n.mac[4] = static_cast<std::uint8_t>(k >> 8);
        n.mac[5] = static_cast<std::uint8_t>(k);
        many.nodes.push_back(n);
    }
    ASSERT_TRUE(frame_->document()->bInstallNodeTable(nodes::hBuildTopoReply(many, 0)));
    frame_->run(kCmdListView);
    CMvListView* list = nullptr;
    ASSERT_TRUE(until([&] {
        list = frame_->listView();
        return list && list->rowCount() == kNodes && list->isVisible();
    }));
    // Narrower than the columns: the horizontal bar takes room from the rows.
    frame_->resize(500, 420);
    QApplication::processEvents();
    ASSERT_TRUE(until([&] { return list->horizontalScrollBar()->isVisible(); }));
    auto leftClick = [&](QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &e);
        }
    };
    for (bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "the thumb dragged to the end" : "the bar set to its end");
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(0);
        if (dragged) {
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum());
            bar->setSliderDown(false);
        } else {
            bar->setValue(bar->maximum());
        }
        QApplication::processEvents();
        const int last = kNodes - 1;
        QRect row = list->cellRect(last, 0).translated(
            QPoint(list->sizes().left, list->sizes().top) - list->vGetScrollPosition());
        EXPECT_TRUE(list->viewport()->rect().contains(row))
            << "the last row, " << row.top() << " to " << row.bottom() << ", is cut at "
            << list->viewport()->height();
        leftClick(row.center());
        EXPECT_EQ(table()->selected, list->rowNode(last));
    }
    // A left click on the segment row does nothing: the selection stays.
    int selected = table()->selected;
    leftClick(QPoint(40, list->sizes().top - 9));
    EXPECT_EQ(table()->selected, selected);

    // A change of the desktop's palette reaches the drawing resources.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, QColor(10, 120, 30));
    QApplication::setPalette(palette);
    QApplication::processEvents();
    EXPECT_EQ(drawRes().buttonFace(), QColor(10, 120, 30));
    EXPECT_EQ(drawRes().faceBrush().color(), QColor(10, 120, 30));
}

// A list column that shows a station statistic makes it the view's statistic: the
// Statistics menu checks that item once the list view has loaded its columns.
TEST_F(NodeWindow, AListColumnOfAStatisticChecksItInTheStatisticsMenu) {
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set("ListView", "Properties", std::to_string(kPropErrors));
    });
    ASSERT_TRUE(frame_->openDocument("-n127.0.61.1 -t1"));
    frame_->show();
    ASSERT_TRUE(until([&] { return installed(); }));
    frame_->run(kCmdListView);
    ASSERT_TRUE(until([&] { return frame_->listView() && frame_->listView()->rowCount() > 0; }));
    auto checked = [&] {
        for (QMenu* m : frame_->findChildren<QMenu*>())
            if (m->title() == "S&tatistics") emit m->aboutToShow();
        std::vector<int> out;
        for (int c : {kCmdStationTraffic, kCmdStationErrors, kCmdStationHealth}) {
            auto* item = frame_->findChild<QAction*>(QString("command%1").arg(c));
            if (item && item->isChecked()) out.push_back(c);
        }
        return out;
    };
    EXPECT_TRUE(until([&] { return checked() == std::vector<int>{kCmdStationErrors}; }, 5000))
        << checked().size() << " items checked";
    const QAction* errors =
        frame_->findChild<QAction*>(QString("command%1").arg(kCmdStationErrors));
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->text(), "Station &Errors");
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
    const CMvLviewSpecial* ring = list->segmentRow();
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->name, "Ring");
    EXPECT_EQ(ring->symbol, "TRSeg");
    EXPECT_EQ(ring->text.rfind("Number: ", 0), 0u) << ring->text;
}

}  // namespace
}  // namespace veltrx::testing
