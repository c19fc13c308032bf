// The report manager's window in this process, on a display of its own, with its
// collections polling a real snmpd or the lab: a collection through its whole life, the
// commands after a sort, a full disk on export, the suite's shutdown answered No, and a
// collecting process killed with SIGKILL.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/windows.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "report_manager/command_table.h"
#include "report_manager/main_frame.h"
#include "services/collections/dialog/params_dialog.h"
#include "services/collections/nevska.h"
#include "services/collections/service.h"
#include "services/collections/zorvat.h"
#include "tests/support/dialog_waiter.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/mouse.h"
#include "tests/support/snmp_peers.h"
#include "tests/support/xvfb_fixture.h"

// POSIX leaves the declaration of environ to the program. KillNineLosesNoCommittedSample copies it
// so that the spawned process gets this one's environment plus one variable.
extern char** environ;

namespace veltrx::zeda {
namespace {

using testing::XvfbServer;
using namespace collections;

// An upper bound, not a pause: a wait for a condition ends at the first poll that finds it true,
// so a large value costs time only when a test fails.
constexpr std::uint64_t kWaitMs = 30'000;
constexpr std::uint32_t kPollMs = 20;

// A file that cannot be opened gives an empty string, the same as an empty file, so the comparison
// in the caller fails instead of this helper.
std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns a duration into the absolute deadline that waitUntil takes: with the clock at 5,000,
// in(200) is 5,200. Call it in the wait itself, as a stored result grows stale.
std::uint64_t in(std::uint64_t ms) {
    return currentClock().nowMs() + ms;
}

class ZedaWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp with app_ still null. TearDown and the SetUp of ZedaLabTest
        // test app_ for this reason.
        if (!XvfbServer::ensure()) GTEST_SKIP() << "Xvfb is not installed";
        app_ = std::make_unique<ui::Application>(argc_, argv_, "Report Manager");
        auto error = app_->open();
        ASSERT_FALSE(error) << *error;
        // Without this handler a question would open a modal box and the test would hang on it.
        // The lambda holds this, so TearDown has to put the old handler back before the fixture
        // dies.
        old_ = setMessageBoxHandler([this](const MessageBoxRequest& r) {
            shown_.push_back(r.text);
            // One entry for each box, so helps_[i] belongs to shown_[i].
            helps_.push_back(r.flags & MB_HELP ? r.help.context : 0);
            // A box that the test did not expect gets an answer chosen from its flags and still
            // lands in shown_, where the checks on shown_ find it. Scripted answers are used up
            // from the front, one a box.
            if (answers_.empty()) return cautiousAnswer(r.flags);
            int a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        });
    }
    // Also runs after a skipped SetUp, hence the test of app_. The order matters: the frame goes
    // while the service and the application still exist, then the service, and the application
    // last.
    void TearDown() override {
        frame_.reset();
        if (!app_) return;
        Service::close();
        setMessageBoxHandler(old_);
        // A report display that a test started ends with the suite.
        PostMessage(HWND_BROADCAST, RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN"), 0, 0);
        // Waits for the window to go, because a display left over here would satisfy a later test
        // that looks for one with FindWindows.
        waitUntil([] { return FindWindows("ReportDisplay").empty(); }, in(kWaitMs), kPollMs);
        app_.reset();
    }
    // Points the collections at the test's own agent instead of the usual SNMP port. The tests
    // call it before they open the window or submit a collection.
    void useAgentPort(std::uint16_t port) {
        IniFile::update(homeFile("VELTRX.INI"), [port](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(port));
            ini.set("Devices", "Timeout", "1");
        });
    }
    CMainFrame& open() {
        // The new frame is built before the assignment destroys an earlier one, and a reference
        // from an earlier open() dangles from then on. A test that opens twice resets frame_ in
        // between.
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
        return *frame_;
    }
    // The selected report as Save As writes it to a file of that name in the home, with no
    // box shown.
    std::stringstream savedAs(const char* name) {
        // Needs an open frame with a report selected. It also needs shown_ to be empty on entry,
        // since a box from an earlier step would fail the check below as well.
        auto path = home_.path() / name;
        frame_->setSavePathForTests(path.string());
        frame_->run(kSaveAs);
        // The streamed part is evaluated only when the check fails, so front() is not reached on
        // an empty vector.
        EXPECT_TRUE(shown_.empty()) << shown_.front();
        return std::stringstream(fileText(path));
    }
    // Clicks a cell of the grid as the mouse would.
    void click(int row, int column = kDescriptionColumn) {
        // A click on the row that is already selected clears the selection, so a test that wants a
        // row selected must know that it is not selected yet.
        testing::clickCell(frame_->view(), row, column);
    }
    // A row past the end gives "", so a comparison fails with a readable text. That also makes it
    // fit for a wait that starts before the row exists.
    QString cell(int row, int column) {
        return frame_->list().rows() > row ? gridText(row, column) : "";
    }
    QString gridText(int row, int column) {
        return frame_->view()->model()->index(row, column).data().toString();
    }
    int rows() { return frame_->list().rows(); }
    std::uint32_t idOf(int row) { return gridText(row, kIdColumn).toUInt(); }
    // The samples that the collection service holds for a report (0 when it cannot say).
    static std::uint32_t samplesOf(std::uint32_t id) {
        // The count comes from the service's own report block, not from the grid. OwnedBlock takes
        // the handle before rc is looked at, so both returns leave the release to it.
        HGLOBAL h = kNoBlock;
        int rc = iOpenReportData(0, id, &h);
        OwnedBlock data(h);
        if (rc != 0) return 0;
        BlockLock b(data);
        // The count is a little-endian 32-bit number at byte 2172 of the block. A block too short
        // to hold it counts as 0 samples, so a caller that waits for more simply goes on waiting.
        return b.view().le32(2172).value_or(0);
    }
    // Fills the collection dialog when it opens, and presses OK.
    void fillDialogWith(const std::string& description, const std::string& device, int ifIndex,
                        int interval) {
        // This only arms the filling: call it before the command that opens the dialog, because
        // that command does not return until the dialog closes. The lambda captures by value since
        // it runs after this function has returned and its arguments are gone.
        testing::whenDialogOpens<QDialog>(frame_.get(), "collectionDialog", [=](QDialog* d) {
            auto* text = testing::namedChild<QLineEdit>(d, "description");
            auto* at = testing::namedChild<QLineEdit>(d, "device");
            auto* index = testing::namedChild<QSpinBox>(d, "interface");
            auto* every = testing::namedChild<QSpinBox>(d, "interval");
            auto* minutes = testing::namedChild<QSpinBox>(d, "duration");
            // Cancelling when a field is not found closes the modal dialog, so the test goes on
            // and fails at its next check instead of hanging.
            if (!text || !at || !index || !every || !minutes) return d->reject();
            text->setText(QString::fromStdString(description));
            at->setText(QString::fromStdString(device));
            index->setValue(ifIndex);
            every->setValue(interval);
            // Ten minutes is far longer than the 30 s of a single wait, so a collection does not
            // reach its planned end while a test is watching it.
            minutes->setValue(10);
            d->accept();
        });
    }

    // Declared first, so it is made before the other members and removed after them: the
    // application, the frame and, in ZedaLabTest, the lab work in this directory.
    testing::TempHome home_;
    int argc_ = 1;
    // A writable array because argv holds char*, not const char*. QApplication needs argc and argv
    // for its whole life, so they are members declared ahead of app_ and not locals of SetUp.
    char name_[16] = "test_zeda";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<ui::Application> app_;
    std::unique_ptr<CMainFrame> frame_;
    // Taken from the front, and left over if no box asks. Tests therefore assign the whole vector
    // instead of appending to it.
    std::vector<int> answers_;
    std::vector<std::string> shown_;
    std::vector<int> helps_;  // the help context of each box, 0 without Help
    // The handler that was in force before SetUp, kept for TearDown.
    MessageBoxHandler old_;
};

// ifInOctets.1 of the agent, read with snmpget.
std::uint64_t loopbackOctets(const testing::Snmpd& snmpd) {
    std::string out = testing::commandOutput("snmpget -v1 -c public -Oqv " + snmpd.endpoint() +
                                             " 1.3.6.1.2.1.2.2.1.10.1 2>/dev/null");
    // With -Oqv the output is the bare value. Text that does not start with a number, an empty one
    // included, gives 0.
    return std::strtoull(out.c_str(), nullptr, 10);
}

TEST_F(ZedaWindowTest, ACollectionFromSnmpdLivesThroughTheWindow) {
    testing::Snmpd snmpd(home_.path() / "snmpd");
    if (!snmpd.available()) GTEST_SKIP() << "snmpd is not unpacked (scripts/fetch-peers)";
    useAgentPort(snmpd.port());
    CMainFrame& f = open();
    EXPECT_EQ(f.statusPane(1), "Entries = 0");
    EXPECT_FALSE(f.action(kDeleteAll)->isEnabled());
    // Read before the collection exists. Together with the reading after the last stop it brackets
    // the exported values.
    std::uint64_t before = loopbackOctets(snmpd);

    fillDialogWith("loopback", "127.0.0.1", 1, 1);
    f.run(kCreateNew);
    // On a timeout the number of boxes shown tells whether the creation ended in a message.
    ASSERT_TRUE(waitUntil([&] { return rows() == 1; }, in(kWaitMs), kPollMs)) << shown_.size();
    EXPECT_EQ(cell(0, kStatusColumn), "In Progress");
    EXPECT_EQ(cell(0, kTargetColumn), "Interface 1");
    EXPECT_EQ(f.statusPane(1), "Entries = 1");
    std::uint32_t id = idOf(0);
    EXPECT_FALSE(f.action(kPauseCollection)->isEnabled()) << "nothing is selected yet";
    click(0);
    ASSERT_TRUE(f.action(kPauseCollection)->isEnabled());

    f.run(kPauseCollection);
    EXPECT_EQ(cell(0, kStatusColumn), "Paused");
    // The state is checked twice, in the grid and in the service, so a list that shows a pause the
    // service did not make is caught.
    EXPECT_EQ(iGetJobState(0, id, 0), kPaused);
    EXPECT_FALSE(f.action(kPauseCollection)->isEnabled());
    f.run(kResumeCollection);
    EXPECT_EQ(cell(0, kStatusColumn), "In Progress");
    // Four samples are awaited before the stop, because the export further down must hold at least
    // four readings.
    ASSERT_TRUE(waitUntil([&] { return samplesOf(id) >= 4; }, in(kWaitMs), kPollMs));
    f.run(kStopCollection);
    EXPECT_EQ(cell(0, kStatusColumn), "Stopped");
    // End shows when it stopped, and after a Resume when it is planned to end, at once.
    stCOLLECT_PARAMS p{};
    // Read between the stop and the resume, so lEndTime holds the moment of the stop. The planned
    // end is worked out from the same record: a start at 1,000 s with a duration of 10 minutes
    // gives 1,600 s.
    ASSERT_EQ(bGetJobRecord(id, &p), 0);
    auto dateText = [](std::int64_t t) { return QString::fromStdString(vFormatDateTime(t)); };
    EXPECT_EQ(cell(0, kEndColumn), dateText(p.lEndTime));
    f.run(kResumeCollection);
    EXPECT_EQ(cell(0, kStatusColumn), "In Progress");
    EXPECT_EQ(cell(0, kEndColumn), dateText(p.lStart + 60 * p.lDuration));
    // Guards the two checks of the End column. If the stop and the planned end gave the same text,
    // an End that did not change on Resume would pass both.
    EXPECT_NE(dateText(p.lEndTime), dateText(p.lStart + 60 * p.lDuration));
    f.run(kStopCollection);
    EXPECT_EQ(cell(0, kStatusColumn), "Stopped");
    // Taken after the final stop, so no sample can be newer than this reading.
    std::uint64_t after = loopbackOctets(snmpd);

    f.run(kDisplayReport);
    EXPECT_TRUE(shown_.empty()) << shown_.front();
    EXPECT_TRUE(
        waitUntil([] { return !FindWindows("ReportDisplay").empty(); }, in(kWaitMs), kPollMs))
        << "the report display opened";

    // The report is still selected from the click near the start, which is what Save As exports.
    std::stringstream lines = savedAs("loopback.tab");
    std::string line;
    std::getline(lines, line);
    // getline removes only the line feed. The carriage return of the exported line end stays, and
    // it ends up in the last cell, Note.
    EXPECT_EQ(line, "Time\tIn Octets\tIn Octets/s\tOut Octets\tOut Octets/s\tNote\r");
    int exported = 0;
    // The machine's own counter is 32 bits wide and may wrap while the test runs: then each
    // reading lies above the first or below the last, and the readings rise but once drop.
    const bool wrapped = after < before;
    // Starts at 0 so that the first reading, whatever its value, does not count as a drop.
    std::uint64_t last = 0;
    int drops = 0;
    while (std::getline(lines, line)) {
        std::stringstream cells(line);
        // In this loop in is the text of the In Octets cell and hides the deadline helper of that
        // name.
        std::string time, in;
        std::getline(cells, time, '\t');
        std::getline(cells, in, '\t');
        if (in.empty()) continue;  // a poll without an answer
        std::uint64_t v = std::stoull(in);
        // Example of a wrap: with before at 4,294,967,000 and after at 500, readings of
        // 4,294,967,200 and 300 both pass, while 2,000,000,000 fails because it lies between the
        // two.
        if (wrapped) {
            EXPECT_TRUE(v >= before || v <= after)
                << v << " lies between the readings " << after << " and " << before;
        } else {
            EXPECT_GE(v, before) << "the agent's counter as snmpget read it before";
            EXPECT_LE(v, after) << "and after";
        }
        if (v < last) ++drops;
        last = v;
        ++exported;
    }
    // A counter that wrapped goes back once, at the wrap itself. Any further drop, or one without
    // a wrap, means that samples were exported out of order or altered.
    EXPECT_LE(drops, wrapped ? 1 : 0) << "the exported readings go back";
    EXPECT_GE(exported, 4);

    answers_ = {IDYES};
    f.run(kDeleteReport);
    // Exactly one box in the whole test: the export has checked that none came before it.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0],
              "GAVO-005: All report samples will be permanently deleted from the database. Do "
              "you really want to delete Report - loopback?");
    EXPECT_EQ(helps_, std::vector<int>{32});
    EXPECT_EQ(rows(), 0);
    // The service answers -1 for the deleted report, so it is gone there and not just from the
    // list.
    EXPECT_EQ(iGetJobState(0, id, 0), -1);
}

TEST_F(ZedaWindowTest, ACollectionOnInterface100024ReadsThatInterfaceAcrossAWrap) {
    testing::SwitchSnmpd snmpd(home_.path() / "snmpd");
    if (!snmpd.available()) GTEST_SKIP() << "snmpd is not unpacked (scripts/fetch-peers)";
    useAgentPort(snmpd.port());
    CMainFrame& f = open();
    // 100024 does not fit in 16 bits: cut to 16 bits it would be 34,488. The target text and the
    // measured rate would both show an index lost on the way.
    fillDialogWith("uplink", "127.0.0.1", 100024, 1);
    f.run(kCreateNew);
    ASSERT_TRUE(waitUntil([&] { return rows() == 1; }, in(kWaitMs), kPollMs)) << shown_.size();
    EXPECT_EQ(cell(0, kTargetColumn), "Interface 100024");
    std::uint32_t id = idOf(0);
    // Its octets run at 1,000,000 a second and go round 2^32 2.5 s after the first poll.
    ASSERT_TRUE(waitUntil([&] { return samplesOf(id) >= 6; }, in(kWaitMs), kPollMs));
    click(0);
    f.run(kStopCollection);
    std::stringstream lines = savedAs("uplink.tab");
    std::string line;
    std::getline(lines, line);
    // Counts the lines that carry a rate. Six samples have five gaps between them, so asking for
    // four leaves room for one poll without an answer.
    int rates = 0;
    bool wrapped = false;
    std::uint64_t last = 0;
    while (std::getline(lines, line)) {
        std::stringstream cells(line);
        std::string time, in, perSecond;
        std::getline(cells, time, '\t');
        std::getline(cells, in, '\t');
        std::getline(cells, perSecond, '\t');
        if (in.empty()) continue;
        std::uint64_t v = std::stoull(in);
        // A reading below the one before it is the wrap at 2^32. The test of last keeps the first
        // reading from being compared with the initial 0.
        if (last && v < last) wrapped = true;
        last = v;
        if (perSecond.empty()) continue;
        // Across the wrap the difference has to be taken modulo 2^32: from 4,294,000,000 to 32,704
        // is 967,296 + 32,704 = 1,000,000 octets, which over one second is the usual pace. Plain
        // subtraction would fall far outside the limits.
        double rate = std::stod(perSecond);
        EXPECT_GT(rate, 500000) << line;  // interface 100024's own pace, also across the wrap
        EXPECT_LT(rate, 1500000) << line;
        ++rates;
    }
    // Without a wrap in the data the limits on the rate would prove nothing about it, so its
    // presence is checked too.
    EXPECT_TRUE(wrapped);
    EXPECT_GE(rates, 4);
}

TEST_F(ZedaWindowTest, BubbleHelpShowsAtThePointerOnlyInTheActiveWindow) {
    CMainFrame& f = open();
    auto* toolbar = f.findChild<ui::CTipsToolBar*>("toolbar");
    ASSERT_TRUE(toolbar);
    // The first tip of a visit waits; later ones come at once.
    ui::TipSettings tips = toolbar->tips();
    // Long enough to see that no tip is there at once, and well under the second that tipShown
    // allows. A delay of 0 for the following tips makes them appear while the move event is still
    // being handled.
    tips.delayMs = 200;
    tips.followDelayMs = 0;
    toolbar->setTips(tips);
    // Sends the move straight to the button, without touching the real pointer, and returns the
    // global position that the tip's place is measured from. sendEvent returns when the event has
    // been handled, so its direct effects can be checked next.
    auto moveOver = [&](int command) {
        QWidget* button = toolbar->widgetForAction(f.action(command));
        QPoint at = button->rect().center();
        QMouseEvent e(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(button, &e);
        return button->mapToGlobal(at);
    };
    // Waits up to one second, five times the tip delay. Where no tip is expected the whole second
    // passes before the answer is false.
    auto tipShown = [&] {
        return waitUntil([&] { return !toolbar->shownTip().isEmpty(); }, in(1000), kPollMs);
    };

    QWidget other;
    other.show();
    other.activateWindow();
    // The window system hands over the focus in its own time, so both changes of the active window
    // are waited for before the pointer moves.
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }, in(kWaitMs), kPollMs));
    moveOver(kCreateNew);
    EXPECT_FALSE(tipShown()) << "another window has the focus";
    other.hide();
    f.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return f.isActiveWindow(); }, in(kWaitMs), kPollMs));

    QPoint pointer = moveOver(kCreateNew);
    ASSERT_TRUE(tipShown());
    EXPECT_EQ(toolbar->shownTip(), "Create New ...");
    auto* tip = f.findChild<QLabel*>("toolbarTip");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->mapToGlobal(QPoint(0, 0)), pointer + QPoint(0, 16)) << "half a pointer lower";
    moveOver(kCreateFromCopy);
    EXPECT_FALSE(toolbar->shownTip().isEmpty()) << "the next tip of the visit at once";

    // A key starts the visit over: the next tip waits again.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(&f, &key);
    EXPECT_TRUE(toolbar->shownTip().isEmpty());
    moveOver(kViewParams);
    // This check and the next belong together: no tip at once, then one within the wait. Had the
    // visit not started over, the zero delay would have shown the tip already.
    EXPECT_TRUE(toolbar->shownTip().isEmpty());
    EXPECT_TRUE(tipShown());
}

TEST_F(ZedaWindowTest, AQuestionsHelpOpensItsTopicWhileTheBoxWaits) {
    ui::installMessageBoxes();  // the real boxes; the fixture's come back at its end
    bool helped = false;
    QTimer timer;
    // messageBox below blocks in the box's own event loop. The timer is what still runs there, so
    // the presses on the box have to come from its ticks.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks before the box is up find no modal message box and do nothing.
        if (!box) return;
        // The first tick with a box presses Help, and a later one presses No. If the help viewer
        // does not show over the box, Yes ends it instead, so the test finishes and the answer
        // differs from IDNO.
        if (!helped) {
            ASSERT_TRUE(box->button(QMessageBox::Help));
            box->button(QMessageBox::Help)->click();
            auto* viewer = box->findChild<QWidget*>("helpViewer");
            helped = viewer && viewer->isVisible() && box->isVisible();
            if (!helped) box->button(QMessageBox::Yes)->click();
            return;
        }
        box->button(QMessageBox::No)->click();
    });
    timer.start(50);
    int answer = messageBox(0, "GAVO-006: delete all?", kTitle, MB_YESNO | MB_HELP,
                            {kHelpFile, kQuestionHelpContext});
    EXPECT_TRUE(helped) << "the help viewer opened over the box, which stayed";
    EXPECT_EQ(answer, IDNO);
}

TEST_F(ZedaWindowTest, ContextHelpReachesDisabledCommands) {
    CMainFrame& f = open();
    ASSERT_FALSE(f.action(kDeleteAll)->isEnabled()) << "no reports";
    // The current topic of each help viewer under the frame. Each request opens a viewer of its
    // own, which is why the second one below yields two titles.
    auto shownPages = [&] {
        QStringList titles;
        for (auto* topics : f.findChildren<QListWidget*>("helpTopics"))
            if (topics->currentItem()) titles << topics->currentItem()->text();
        return titles;
    };
    auto* toolbar = f.findChild<ui::CTipsToolBar*>("toolbar");
    ASSERT_TRUE(toolbar);
    // Puts the window in the mode where the next click asks about a command instead of running it.
    // The mode lasts for one click, so it is entered again before the menu part.
    f.run(kContextHelp);
    QWidget* button = toolbar->widgetForAction(f.action(kDeleteAll));
    testing::clickAt(button, button->rect().center());
    EXPECT_EQ(shownPages(), QStringList{"Delete All"}) << "from the toolbar";

    f.run(kContextHelp);
    QMenu* edit = nullptr;
    // The menu has no name to look for, so it is found by the action it shares with the toolbar.
    for (QMenu* m : f.findChildren<QMenu*>())
        if (m->actions().contains(f.action(kDeleteAll))) edit = m;
    ASSERT_TRUE(edit);
    // popup returns at once, unlike exec, so the test can go on to click inside the open menu.
    edit->popup(f.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(waitUntil([&] { return edit->isVisible(); }, in(kWaitMs), kPollMs));
    testing::clickAt(edit, edit->actionGeometry(f.action(kDeleteAll)).center());
    EXPECT_EQ(shownPages(), (QStringList{"Delete All", "Delete All"})) << "from the menu";
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(rows(), 0);
}

// Adds a simulated device to the window fixture and shortcuts that start collections in the
// service directly, without the dialog.
class ZedaLabTest : public ZedaWindowTest {
  protected:
    void SetUp() override {
        ZedaWindowTest::SetUp();
        // A skip in the base's SetUp returns only from that function, so it has to be noticed
        // here. A null app_ means there is nothing to run the lab for.
        if (!app_) return;
        ASSERT_TRUE(lab_.start(home_.path() / "lab",
                               "[Device edge]\nAddress=127.0.50.1\nKind=traffic\nInterfaces=4\n"));
        useAgentPort(lab_.port());
    }
    // Hands the job to the service as the dialog would, for the address that the lab's device has.
    // Reports submitted before open() are in the list when the window appears.
    std::uint32_t submit(const std::string& description, int ifIndex) {
        stCOLLECT_PARAMS p{};
        p.szDevice.assign("127.0.50.1");
        p.szDescription.assign(description);
        p.dwIfIndex = static_cast<std::uint32_t>(ifIndex);
        p.wCounters = 1;
        p.lInterval = 1;
        p.lDuration = 10;
        int id = iSubmitJob(&p);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_GT(id, 0) << description;
        return static_cast<std::uint32_t>(id);
    }
    // Looks through the grid as it stands now. A sort or a deletion moves the rows, so ask again
    // after each instead of keeping the number.
    int rowOf(const QString& description) {
        for (int r = 0; r < rows(); ++r)
            if (cell(r, kDescriptionColumn) == description) return r;
        return -1;
    }
    testing::LabProcess lab_;
};

TEST_F(ZedaLabTest, AfterASortEachCommandActsOnTheSelectedReport) {
    // The order of submission differs from the alphabetical one on purpose. After the sort charlie
    // is in row 2, while the third report stored is bravo, so a command that took the row for a
    // stored position would hit the wrong report.
    std::uint32_t c = submit("charlie", 1), a = submit("alpha", 2), b = submit("bravo", 3);
    // Samples enough for a display, stored at once.
    std::vector<PendingSample> samples;
    // Four samples for each report, one millisecond apart, so the display and export commands do
    // not have to wait for real polls.
    for (std::uint32_t id : {a, b, c})
        for (int i = 0; i < 4; ++i) samples.push_back({id, {.timeMs = 1'800'000'000'000 + i}});
    ASSERT_TRUE(Service::get()->store().append(samples));
    CMainFrame& f = open();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, kDescriptionColumn), "charlie");
    // The Device column does not sort; the Description header does.
    emit f.view()->headerDoubleClicked(kDeviceColumn);
    EXPECT_EQ(f.statusPane(0), "GAVO-011: Sort: Unable to sort this column");
    emit f.view()->headerDoubleClicked(kDescriptionColumn);
    EXPECT_EQ(f.statusPane(0), "");
    EXPECT_TRUE(f.view()
                    ->model()
                    ->headerData(kDescriptionColumn, Qt::Horizontal, Qt::FontRole)
                    .value<QFont>()
                    .underline());
    ASSERT_EQ(cell(0, kDescriptionColumn), "alpha");
    ASSERT_EQ(cell(2, kDescriptionColumn), "charlie");

    click(rowOf("bravo"));
    f.run(kPauseCollection);
    click(rowOf("charlie"));
    f.run(kStopCollection);
    // alpha was not selected at any point, so it must still be running. A command sent to the
    // wrong row would show here or in one of the next two checks.
    EXPECT_EQ(iGetJobState(0, a, 0), kInProgress);
    EXPECT_EQ(iGetJobState(0, b, 0), kPaused);
    EXPECT_EQ(iGetJobState(0, c, 0), kStopped);
    EXPECT_EQ(cell(rowOf("bravo"), kStatusColumn), "Paused");
    EXPECT_EQ(cell(rowOf("charlie"), kStatusColumn), "Stopped");
    EXPECT_EQ(cell(rowOf("alpha"), kStatusColumn), "In Progress");

    // The other commands of a selected report: what reaches the service, the display or
    // the dialog is the selected report's. Block order is charlie, alpha, bravo.
    auto select = [&](const char* description) {
        auto r = f.list().selectedReport();
        // Clicks only when another report or none is selected, because a click on the selected row
        // would clear it. The table below uses bravo twice in a row.
        if (!r || r->szDescription.view() != description) click(rowOf(description));
        ASSERT_EQ(f.list().selectedReport()->szDescription.view(), description);
    };
    std::string seen;
    // The dialog's description and interface when it opens; it is cancelled.
    auto readDialog = [&] {
        // Has to be armed anew for each command that opens the dialog, and before the command
        // runs. The result goes into seen, which outlives the dialog.
        testing::whenDialogOpens<QDialog>(&f, "collectionDialog", [&seen](QDialog* d) {
            auto* text = testing::namedChild<QLineEdit>(d, "description");
            auto* index = testing::namedChild<QSpinBox>(d, "interface");
            if (text && index)
                seen = text->text().toStdString() + " " + std::to_string(index->value());
            d->reject();
        });
    };
    // Records what would be started and starts nothing, so the display command can be checked by
    // its program and argument.
    f.setStarterForTests([&](const std::string& program, const std::string& argument) {
        seen = program + " " + argument;
        return 33u;
    });
    auto exported = home_.path() / "selected.htm";
    f.setSavePathForTests(exported.string());
    // Each row names a command, the report to select for it and a function that gives the expected
    // text. Where neither the dialog nor the starter fills seen, that function first fetches the
    // result itself, from the service or from the exported file.
    const struct {
        int command;
        const char* description;
        std::function<std::string()> expected;
    } commands[] = {
        {kResumeCollection, "charlie",
         [&] {
             seen = statusText(static_cast<std::uint16_t>(iGetJobState(0, c, 0)));
             return "In Progress";
         }},
        {kDisplayReport, "bravo", [&] { return "REPORTS.EXE -D" + std::to_string(b); }},
        {kSaveAs, "bravo",
         [&] {
             seen = fileText(exported).find("<title>bravo") != std::string::npos ? "bravo" : "";
             return "bravo";
         }},
        {kViewParams, "alpha", [] { return "alpha 2"; }},
        {kCreateFromCopy, "bravo", [] { return "bravo 3"; }},
    };
    for (const auto& command : commands) {
        select(command.description);
        // A result left over from the command before must not pass for this one.
        seen.clear();
        if (command.command == kViewParams || command.command == kCreateFromCopy) readDialog();
        f.run(command.command);
        // Called ahead of the comparison because it may set seen. Inside EXPECT_EQ the order of
        // the two arguments would be open. For kViewParams on alpha, submitted with interface 2,
        // both sides become "alpha 2".
        std::string expected = command.expected();
        EXPECT_EQ(seen, expected) << command.command;
    }
    EXPECT_TRUE(shown_.empty()) << shown_.front();
    // Still three reports: the two dialogs were cancelled, so neither the copy nor the parameters
    // created anything.
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(iGetJobState(0, b, 0), kPaused);
    EXPECT_EQ(iGetJobState(0, a, 0), kInProgress);
    f.run(kStopCollection);  // bravo, selected last, is paused: nothing happens
    click(rowOf("charlie"));
    f.run(kStopCollection);
    ASSERT_EQ(iGetJobState(0, c, 0), kStopped);

    // A second click clears the selection, and with it the commands that need one.
    click(rowOf("charlie"));
    EXPECT_FALSE(f.action(kDeleteReport)->isEnabled());
    click(rowOf("alpha"));
    answers_ = {IDYES};
    f.run(kDeleteReport);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(rowOf("alpha"), -1);
    EXPECT_EQ(iGetJobState(0, a, 0), -1);

    // Find by description: whole word, any case, downwards and no further than the end.
    EXPECT_TRUE(f.list().bFindNextReport(true, true, false, "CHARLIE"));
    EXPECT_EQ(f.list().selectedReport()->dwReportId, c);
    // The search goes on below the selected row. charlie is in row 0, only bravo follows, so
    // nothing matches, and the failure also clears the selection. That is why the upward search
    // further down starts from the bottom.
    EXPECT_FALSE(f.list().bFindNextReport(true, true, false, "CHARLIE"));
    EXPECT_EQ(f.statusPane(0), "GAVO-012: Find: Unable to match string with Description");
    EXPECT_FALSE(f.list().selectedReport());
    // Upwards from the bottom; a match on the first row has nothing above it, and the
    // search does not start again from the bottom.
    ASSERT_EQ(rowOf("charlie"), 0);
    EXPECT_TRUE(f.list().bFindNextReport(false, true, false, "charlie"));
    EXPECT_EQ(f.list().selectedReport()->dwReportId, c);
    EXPECT_FALSE(f.list().bFindNextReport(false, true, false, "charlie"));
    EXPECT_EQ(f.statusPane(0), "GAVO-012: Find: Unable to match string with Description");
    EXPECT_FALSE(f.list().selectedReport());
}

// The WCAG contrast of two colours.
double contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto channel = [](double v) {
            // Undoes the gamma of an sRGB channel, which runs from 0 to 1: a straight line for the
            // darkest values, a power curve above.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black and white.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Only the selected row looks chosen, whether picked on its cells, on its number or by the
// arrow keys, and the commands that need a selection follow it; the selected row reads well.
TEST_F(ZedaLabTest, TheRowThatLooksSelectedIsTheSelection) {
    submit("alpha", 1);
    submit("bravo", 2);
    CMainFrame& f = open();
    ASSERT_EQ(rows(), 2);
    ui::GridView* v = f.view();
    const QColor selectedColour = QColor(0x70, 0x70, 0x70);
    // What the screen shows: the colour of a row's status cell, right of its text (the
    // cell that has the focus is tinted, and the keys leave it in the first columns).
    auto looksSelected = [&](int row) {
        // Compares a pixel of the drawn grid, 4 pixels in from the right edge and at half height,
        // where the status text does not reach. This tests what is painted and not what the model
        // says.
        QRect cell = v->visualRect(v->model()->index(row, kStatusColumn));
        QImage shown = v->viewport()->grab().toImage();
        return QColor(shown.pixel(cell.right() - 4, cell.center().y())) == selectedColour;
    };
    // The view's own mark, the current cell, lies in the selected row or nowhere.
    auto currentIsTheSelection = [&] {
        // Holds in both directions: a current cell must be in the selected row, and without one no
        // row may be selected.
        QModelIndex current = v->currentIndex();
        return current.isValid() ? current.row() == f.list().selectedRow()
                                 : f.list().selectedRow() < 0;
    };
    auto press = [&](Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(v, &down);
    };
    ASSERT_TRUE(v->focusPolicy() & Qt::TabFocus) << "the list is reached from the keyboard";
    f.activateWindow();
    v->setFocus(Qt::TabFocusReason);
    // Lets the activation and the focus change take effect before the first look at the grid.
    QApplication::processEvents();
    // At start and after Update Status, with the focus in the list: no row looks chosen,
    // none is, and the view has no current cell.
    for (bool update : {false, true}) {
        if (update) f.run(kUpdateStatus);
        QApplication::processEvents();
        EXPECT_FALSE(looksSelected(0) || looksSelected(1)) << update;
        EXPECT_FALSE(v->currentIndex().isValid()) << update;
        EXPECT_FALSE(f.action(kDisplayReport)->isEnabled()) << update;
    }
    // The arrow keys move the selection, and the current cell with it.
    press(Qt::Key_Down);
    // With no current cell, the first Down goes to the first row. The second one moves on to row
    // 1, and row 0 must lose its colour.
    EXPECT_TRUE(looksSelected(0));
    EXPECT_TRUE(currentIsTheSelection());
    EXPECT_TRUE(f.action(kDisplayReport)->isEnabled());
    press(Qt::Key_Down);
    EXPECT_TRUE(looksSelected(1));
    EXPECT_FALSE(looksSelected(0));
    EXPECT_TRUE(currentIsTheSelection());
    press(Qt::Key_Right);
    EXPECT_TRUE(looksSelected(1)) << "a move along the row keeps it";
    click(1);
    EXPECT_FALSE(looksSelected(1)) << "a second click clears the selection";
    EXPECT_TRUE(currentIsTheSelection());
    // A click on a row's number selects the row, a second one clears it.
    auto clickNumber = [&](int row) {
        // Makes sure that the point about to be clicked belongs to the intended row's number, so a
        // failure below is about selection and not about a click that went astray.
        ASSERT_EQ(v->verticalHeader()->logicalIndexAt(testing::rowNumberCentre(v, row)), row);
        testing::clickRowNumber(v, row);
    };
    clickNumber(1);
    EXPECT_TRUE(looksSelected(1));
    EXPECT_FALSE(looksSelected(0));
    EXPECT_TRUE(currentIsTheSelection());
    EXPECT_TRUE(f.action(kDisplayReport)->isEnabled());
    EXPECT_TRUE(f.action(kStopCollection)->isEnabled());
    QModelIndex selected = v->model()->index(1, kDescriptionColumn);
    // 4.5 is the WCAG AA minimum for text of normal size. White on the grey above, for instance,
    // would give about 4.95.
    EXPECT_GE(contrast(selected.data(Qt::ForegroundRole).value<QColor>(),
                       selected.data(Qt::BackgroundRole).value<QColor>()),
              4.5);
    EXPECT_TRUE(selected.data(Qt::FontRole).value<QFont>().bold());
    clickNumber(1);
    EXPECT_FALSE(looksSelected(1));
    EXPECT_TRUE(currentIsTheSelection());
    EXPECT_FALSE(f.action(kDisplayReport)->isEnabled());
    click(0);
    EXPECT_TRUE(looksSelected(0));
    EXPECT_TRUE(currentIsTheSelection());
}

TEST_F(ZedaLabTest, StartAndEndSortByTimeNotByTheirText) {
    // December's reports before January's, though "12/..." sorts after "01/..." as text.
    const std::pair<const char*, std::int64_t> stored[] = {
        {"new year", 1'798'848'000},   // 2027-01-02
        {"december", 1'798'502'400},   // 2026-12-29
        {"late year", 1'830'384'000},  // 2028-01-02
    };
    // Written straight into the store because submit() has no way to set the start. They are
    // stopped reports, so no polling touches them, and they go in out of time order so that an
    // unsorted list fails.
    for (auto [description, start] : stored) {
        Report r;
        r.description = description;
        r.device = ipAddress(127, 0, 50, 1);
        r.deviceText = "127.0.50.1";
        r.ifIndex = 1;
        r.counters = 1;
        r.interval = 1;
        r.start = start;
        r.duration = 60;
        // The end is one hour after the start, which matches the duration of 60 minutes. Both
        // columns therefore have the same expected order.
        r.ended = start + 3600;
        r.status = kStopped;
        ASSERT_TRUE(Service::get()->store().create(r));
    }
    CMainFrame& f = open();
    for (int column : {kStartColumn, kEndColumn}) {
        emit f.view()->headerDoubleClicked(column);
        EXPECT_EQ(cell(0, kDescriptionColumn), "december") << column;
        EXPECT_EQ(cell(1, kDescriptionColumn), "new year") << column;
        EXPECT_EQ(cell(2, kDescriptionColumn), "late year") << column;
        // By description the order is december, late year, new year, which is not the order by
        // time. The next column's sort thus has to move rows to pass.
        emit f.view()->headerDoubleClicked(kDescriptionColumn);  // another sort column first
    }
    ASSERT_EQ(cell(0, kDescriptionColumn), "december");
    // The month, the day and their separators take six characters, so the year starts at position
    // 6 and a space follows it.
    EXPECT_EQ(cell(0, kStartColumn).mid(6, 3), "26 ") << "the year in two digits";
}

TEST_F(ZedaLabTest, AFullDiskOnExportGivesGavo004AndKeepsTheFile) {
    submit("full", 1);
    CMainFrame& f = open();
    ASSERT_EQ(rows(), 1);
    click(0);
    auto path = home_.path() / "kept.htm";
    // The temporary stream is closed at the end of this statement, so the old text is in the file
    // before the export begins.
    std::ofstream(path) << "an earlier export\n";
    f.setSavePathForTests(path.string());
    {
        // The limit of 100 holds for this block alone: the export runs into it, and what the test
        // does afterwards writes without it.
        testing::FileSizeLimit full(100);
        f.run(kSaveAs);
    }
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0],
              "GAVO-004: Failed to save data to file. Please check disk space, filename and "
              "try again.");
    // The earlier export survives, so an export may replace its target only once the new contents
    // have been written completely.
    EXPECT_EQ(fileText(path), "an earlier export\n");
}

TEST_F(ZedaLabTest, SaveAsOffersTheTabbedNameAndTheFourFilters) {
    submit("named", 1);
    CMainFrame& f = open();
    click(0);
    QStringList filters;
    QString name;
    QTimer timer;
    // No path was set for this test, so Save As opens the file dialog and blocks in it. The timer
    // reads the dialog from inside that loop and then cancels it.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        // Read before reject(), which ends the dialog and lets the command return.
        filters = d->nameFilters();
        if (auto* edit = testing::namedChild<QLineEdit>(d, "fileNameEdit")) name = edit->text();
        d->reject();
    });
    timer.start(50);
    f.run(kSaveAs);
    EXPECT_EQ(name, "*.tab");
    EXPECT_EQ(filters, (QStringList{"Tabbed Files (*.tab)", "HTML3 Pages (*.ht3)",
                                    "HTML Pages (*.htm)", "All Files (*.*)"}));
    EXPECT_TRUE(shown_.empty()) << "Cancel exports nothing and says nothing";
}

TEST_F(ZedaLabTest, NoToTheShutdownQuestionLeavesAListThatTellsTheTruth) {
    std::uint32_t id = submit("running", 1);
    CMainFrame& f = open();
    ASSERT_EQ(cell(0, kStatusColumn), "In Progress");
    answers_ = {IDNO};
    // Posted to this window alone, and only queued at this point. The wait that follows gives the
    // window the chance to handle it.
    PostMessage(f.hwnd(), RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN"), 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !shown_.empty(); }, in(kWaitMs), kPollMs));
    EXPECT_EQ(shown_[0],
              "GAVO-009: Closing Report Manager will stop all report collections. Do you want "
              "to proceed ?");
    EXPECT_EQ(helps_, std::vector<int>{32});
    // The collection is stopped although the answer was No. The list has to show this by itself,
    // as the test runs no Update Status.
    EXPECT_TRUE(
        waitUntil([&] { return cell(0, kStatusColumn) == "Stopped"; }, in(kWaitMs), kPollMs))
        << "the shutdown stopped the collection";
    EXPECT_TRUE(f.isVisible());
    // The service works again: the collection resumes.
    click(0);
    f.run(kResumeCollection);
    EXPECT_EQ(cell(0, kStatusColumn), "In Progress");
    EXPECT_EQ(iGetJobState(0, id, 0), kInProgress);
}

TEST_F(ZedaLabTest, AnEndThatComesDuringAnIdentificationWaitsForIt) {
    // The device stops answering, so the identification that Create New begins with stays in
    // progress long enough for the timer below to act during it.
    ASSERT_EQ(lab_.command("fault edge drop"), "ok");
    struct Case {
        const char* name;
        bool signal;  // else the suite's shutdown, answered Yes
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"signal", true, {}},
        {"shutdown",
         false,
         {"GAVO-009: Closing Report Manager will stop all report collections. Do you want to "
          "proceed ?"}},
    };
    // Both ends run through the same steps. The signal must show no box at all, the shutdown only
    // its question, and neither a message about the failed identification.
    for (const Case& c : cases) {
        CMainFrame& f = open();
        shown_.clear();
        answers_ = {IDYES};
        fillDialogWith("silent", "127.0.50.1", 1, 1);
        bool heldCommands = false;
        // A child of the frame, so it goes with the frame even if no call was ever seen in
        // progress.
        auto* watch = new QTimer(&f);
        // Runs while f.run(kCreateNew) is still waiting further down. Ticks before the service
        // call starts do nothing, and the first one during it notes the disabled commands and asks
        // for the end.
        QObject::connect(watch, &QTimer::timeout, watch, [&] {
            if (!Service::callInProgress()) return;
            heldCommands = !f.action(kCreateNew)->isEnabled() && !f.action(kAbout)->isEnabled();
            if (c.signal)
                f.closeWithoutQuestion();
            else
                PostMessage(HWND_BROADCAST, RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN"), 0, 0);
            // One request for each case is enough. deleteLater and not delete, since this code is
            // running inside the timer's own signal.
            watch->deleteLater();
        });
        watch->start(50);
        f.run(kCreateNew);
        // Also proves that the end really came during the call: the flag can become true only in a
        // tick that found one in progress.
        EXPECT_TRUE(heldCommands) << c.name;
        EXPECT_FALSE(Service::callInProgress()) << c.name;
        EXPECT_EQ(shown_, c.shown) << c.name << ": no GAVO-001, and the question only after";
        EXPECT_FALSE(f.isVisible()) << c.name << ": the end came once the wait was over";
        // The collection dialog must be gone as well, not left open without its main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == "collectionDialog" && w->isVisible()) << c.name;
        ASSERT_TRUE(Service::get());
        EXPECT_TRUE(Service::get()->store().list()->empty()) << c.name << ": nothing started";
        // Destroys this case's frame before the next round opens another, so two main frames do
        // not exist at once.
        frame_.reset();
    }
}

// The collecting process of the next test: runs a collection and says how many samples
// are committed, until it is killed.
TEST(ZedaCollectingChild, RunsUntilKilled) {
    const char* port = std::getenv("ZEDA_TEST_CHILD_PORT");
    // In an ordinary run of the suite the variable is not set and the test skips. Only its
    // presence counts, as the value is not used.
    if (!port) GTEST_SKIP() << "run by KillNineLosesNoCommittedSample";
    // There is no fixture here, so the process opens the messaging layer itself before it submits
    // the job.
    ASSERT_FALSE(openMessaging());
    stCOLLECT_PARAMS p{};
    p.szDevice.assign("127.0.50.1");
    p.szDescription.assign("killed");
    p.dwIfIndex = 1;
    p.wCounters = 1;
    p.lInterval = 1;
    p.lDuration = 10;
    int id = iSubmitJob(&p);
    std::printf("report %d\n", id);
    // Output to a pipe is held in a buffer, and SIGKILL gives no chance to write it out. Without a
    // flush after each line the parent would wait in vain.
    std::fflush(stdout);
    for (;;) {
        // The condition is never true, so this is a pause of 300 ms between two reports.
        waitUntil([] { return false; }, in(300));
        // Flushes before counting, so the number printed covers samples that are already in the
        // store. The parent relies on that promise.
        Service::get()->collector().flush();
        std::printf("committed %u\n",
                    Service::get()->store().find(static_cast<std::uint32_t>(id))->samples);
        std::fflush(stdout);
    }
}

TEST_F(ZedaLabTest, KillNineLosesNoCommittedSample) {
    // This test binary again, as the process that collects.
    int out[2];
    // Both ends close in the child at exec. The copy that dup2 makes on descriptor 1 does not
    // carry the flag, so the child keeps just its standard output.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ZedaCollectingChild.*";
    std::vector<char*> argv{self.data(), filter.data(), nullptr};
    std::vector<std::string> env{"ZEDA_TEST_CHILD_PORT=1"};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    // The pointers are taken in a second loop, once env has its final size. Growth moves the
    // strings, and pointers taken earlier would dangle.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its own copy of the write end by now. Otherwise fgets would not see
    // the end of the output if the child died early.
    std::FILE* lines = ::fdopen(out[0], "r");
    unsigned committed = 0;
    int report = 0;
    char line[128];
    // Ends when the child has reported five committed samples or its output stops. A line that
    // fits neither pattern, such as GoogleTest's own output, leaves both numbers as they are.
    while (committed < 5 && std::fgets(line, sizeof line, lines)) {
        std::sscanf(line, "report %d", &report);
        std::sscanf(line, "committed %u", &committed);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::fclose(lines);
    ASSERT_GT(report, 0);
    // Fewer than five means that the child ended by itself, and then the kill tested nothing.
    ASSERT_GE(committed, 5u);

    // The child has been killed and waited for, so the store is opened as the dead process left
    // it.
    CMainFrame& f = open();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, kStatusColumn), "Stopped") << "a report left running shows as stopped";
    auto stored = Service::get()->store().find(static_cast<std::uint32_t>(report));
    ASSERT_TRUE(stored);
    // At least, not exactly: the child may have committed more between the last line read and the
    // kill.
    EXPECT_GE(stored->samples, committed) << "every committed sample is kept";
    click(0);
    f.run(kResumeCollection);
    EXPECT_EQ(cell(0, kStatusColumn), "In Progress");
    ASSERT_TRUE(waitUntil(
        [&] {
            // Flushes in each round, so that samples still held by the collector are counted as
            // soon as they arrive.
            Service::get()->collector().flush();
            return Service::get()->store().find(static_cast<std::uint32_t>(report))->samples >
                   stored->samples;
        },
        in(kWaitMs), kPollMs))
        << "it collects again";
}

}  // namespace
}  // namespace veltrx::zeda
