// The program's main window in this process, with real dialogs (off screen) and the lab:
// pop-ups for two hubs that each reach their own, Apply's objects, a wrong write
// community, a hub that cannot be identified, blocks from elsewhere, shutdown and the
// idle close.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <fstream>

#include "node_security/kestova_strings.h"
#include "node_security/kestova_wnd.h"
#include "node_security/status_strip.h"
#include "node_security/tbl_dlg.h"
#include "platform/core/diagnostics.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/windows.h"
#include "platform/ui/grid_view.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/mouse.h"
#include "tests/support/offscreen_app.h"

namespace veltrx::kestova {
namespace {

// Drives the main window as a later instance of the program would: a command line is parsed into a
// record, put in a shared block and sent with the registered message. The window opens a dialog
// that walks a hub of the lab; tests then change settings through the dialog's mode and press
// Apply. Results are read from the dialog and, through the lab's command channel, from the hub
// itself. startLab() must come before a request, and settled() before the grid or the settings are
// relied on.
QApplication& app() {
    return testing::offscreenApp();
}

// The station counts differ, 30 and 10, so a dialog that showed the other hub's table would be
// noticed by its rows.
const char* const kHubs =
    "[Device one]\nAddress=127.0.40.1\nKind=token-ring-hub\nStations=30\nAuthStatus=on\n"
    "AuthAction=warnOnly\n"
    "[Device two]\nAddress=127.0.40.2\nKind=token-ring-hub\nVersion=3.0\nStations=10\n"
    "AuthStatus=on\nAuthAction=warnOnly\n"
    "[Device mute]\nAddress=127.0.40.3\nKind=token-ring-hub\n";

class KestovaWndTest : public testing::MessagingTest {
  protected:
    void SetUp() override {
        // The application object has to exist before a widget is made, so it comes ahead of
        // everything else.
        app();
        MessagingTest::SetUp();
        vInstallKestovaStrings();
        // Message boxes are recorded and answered with OK at once; a real one would wait for a
        // user and stop the test.
        previous_ = setMessageBoxHandler([this](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        // The window goes first, while the message box handler and the home are still in place.
        // Left to the fixture's destructor, it would outlive both.
        wnd.reset();
        setMessageBoxHandler(previous_);
        MessagingTest::TearDown();
    }
    void startLab() {
        ASSERT_TRUE(lab.start(home_.path() / "lab", kHubs));
        // The lab runs first because its port goes into this file, and the file is complete before
        // the window is made. The timeout of one second keeps the tests with silent hubs short.
        std::ofstream(home_.path() / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n\n[Network]\nSnmpPort=" << lab.port()
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n\n[Devices]\nTimeout=1\n";
        vMakeIniPath();
        wnd = std::make_unique<CKestovaWnd>([this] { ++closed; });
        ASSERT_TRUE(wnd->ok());
    }
    // Hands a command line to the main window as a later instance does.
    LRESULT request(const std::string& line) {
        // Returns the window's own answer: the tests expect 0 for an opened pop-up and a negative
        // number for a refusal.
        TBLPOPUPREQ r = preparedRequest();
        EXPECT_EQ(parseCommandLine(line, r).result, ParseResult::Ok) << line;
        return send(&r, sizeof r);
    }
    // Takes raw bytes and a size, so that a test can also send a record that is cut short or
    // damaged.
    LRESULT send(const void* record, std::size_t size) {
        OwnedBlock block = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
        // The lock is a temporary and is released at the end of this statement, before the window
        // gets the handle. The block itself stays owned here, and SendMessage returns only after
        // the message is handled, so it lives long enough.
        BlockLock(block).bytes().put(0, ByteView(record, size));
        return SendMessage(wnd->hwnd(), RegisterWindowMessage(kCreatePopupMessage), 0,
                           raw(block.get()));
    }
    // Follows the order of the tag list; n must be below its size.
    CTblDlg& dialog(std::size_t n) {
        auto it = wnd->tags()->tags().begin();
        std::advance(it, n);
        return *(*it)->dialog();
    }
    bool settled(CTblDlg& d) {
        // Both conditions are needed: a walk that has not begun is not running either, and one
        // that has data may still be reading rows.
        return waitUntil([&] { return !d.walk().running() && d.walk().gotData(); }, in(20000));
    }
    std::string labValue(const char* device, const char* object) {
        return lab.command(std::string("get ") + device + " " + object);
    }

    testing::LabProcess lab;
    std::unique_ptr<CKestovaWnd> wnd;
    std::vector<std::string> shown;
    int closed = 0;
    MessageBoxHandler previous_;
};

TEST_F(KestovaWndTest, TwoHubsEachApplyReachesItsOwn) {
    startLab();
    ASSERT_EQ(request("-n127.0.40.1 /NodeSecurity -rpublic -wprivate -t1"), 0);
    ASSERT_EQ(request("-n127.0.40.2 /NodeSecurity -rpublic -wprivate -t1 -c1f"), 0);
    ASSERT_EQ(wnd->tags()->size(), 2u);
    // The value of -c is hexadecimal, so -c1f is looked up as 0x1F.
    EXPECT_NE(wnd->tags()->pFindTag(0x1F), nullptr);
    CTblDlg& first = dialog(0);
    CTblDlg& second = dialog(1);
    ASSERT_TRUE(settled(first));
    ASSERT_TRUE(settled(second));
    EXPECT_EQ(first.grid().rows(), 30);
    EXPECT_EQ(second.grid().rows(), 10);
    EXPECT_EQ(first.windowTitle().toStdString(), "Node Security - 127.0.40.1");
    EXPECT_EQ(first.mode().security(), kEnable);
    EXPECT_EQ(first.mode().actions(),
              (std::vector<std::string>{"warnOnly", "disablePort", "isolateStation"}));

    // One row is selected, and it is the one clicked.
    EXPECT_EQ(first.grid().selectedRows(), std::vector<int>{0});
    auto* view = first.findChild<ui::GridView*>("grid");
    ASSERT_TRUE(view);
    first.show();
    // Row 1 is clicked twice, to show that a click on the selected row does not clear the
    // selection. The walk counts rows from 1, so grid row 4 is its row 5.
    for (int row : {4, 1, 1}) {
        testing::clickCell(view, row, 1);
        EXPECT_EQ(first.grid().selectedRows(), std::vector<int>{row}) << row;
        EXPECT_EQ(first.walk().selectedRow(), row + 1);
    }
    // The row numbers show, and a click on one selects its row; a double click on one
    // also fits the columns to their texts again.
    ASSERT_TRUE(view->verticalHeader()->isVisible());
    testing::clickRowNumber(view, 6);
    EXPECT_EQ(first.grid().selectedRows(), std::vector<int>{6});
    // The column is cut to a third, so its return to the old width can only come from the double
    // click.
    int fitted = view->columnWidth(0);
    view->setColumnWidth(0, fitted / 3);
    testing::doubleClickRowNumber(view, 2);
    EXPECT_EQ(first.grid().selectedRows(), std::vector<int>{2});
    EXPECT_EQ(view->columnWidth(0), fitted);

    // Disable sends the one object; Enable sends both.
    first.mode().OnNodeSecurityChange(kDisable);
    // A change is only held until Apply sends it: the request is ready and the strip says "Hold",
    // but the hub still has its old value.
    EXPECT_EQ(first.mode().applyRequest().count, 1);
    EXPECT_TRUE(first.mode().hold());
    EXPECT_EQ(statePane(first.strip()).text, "  Hold") << "the strip shows the held choice";
    first.OnApply();
    ASSERT_TRUE(waitUntil([&] { return !first.mode().hold(); }, in(10000)));
    EXPECT_EQ(first.mode().security(), kDisable);
    EXPECT_EQ(labValue("one", "q7TrNmmAuthStatus"), "off");
    EXPECT_EQ(labValue("two", "q7TrNmmAuthStatus"), "on") << "the other hub is untouched";

    // Index 2 is the third action, isolateStation. The request joins its values with a newline,
    // the status before the action.
    second.mode().OnActionChange(2);
    CSecurityMode::SetRequest both = second.mode().applyRequest();
    EXPECT_EQ(both.count, 2);
    EXPECT_EQ(both.values, "on\nisolateStation");
    second.OnApply();
    ASSERT_TRUE(waitUntil([&] { return !second.mode().hold(); }, in(10000)));
    EXPECT_EQ(labValue("two", "q7TrNmmAuthAction"), "isolateStation");
    EXPECT_EQ(labValue("one", "q7TrNmmAuthAction"), "warnOnly");
}

TEST_F(KestovaWndTest, AWrongWriteCommunityShowsAsAnErrorAndTheChoiceStays) {
    startLab();
    // The read community is right, so the table loads and only the set fails. The hub does not
    // answer a wrong community, which the dialog sees as a timeout.
    ASSERT_EQ(request("-n127.0.40.1 /NodeSecurity -rpublic -wwrong -t1"), 0);
    CTblDlg& d = dialog(0);
    ASSERT_TRUE(settled(d));
    d.mode().OnNodeSecurityChange(kDisable);
    d.OnApply();
    ASSERT_TRUE(waitUntil([&] { return d.walk().lastStatus() != 0; }, in(20000)));
    EXPECT_TRUE(d.mode().hold()) << "to be applied again";
    EXPECT_TRUE(d.mode().applyEnabled());
    // The choice is still held and the last status is an error; the pane shows the error rather
    // than "Hold".
    StatePane pane = statePane({d.walk().gotData(), d.mode().hold(), d.walk().lastStatus(), 0, 0});
    EXPECT_EQ(pane.text, "  Time out");
    EXPECT_EQ(pane.fill, QColor(255, 0, 0));
    EXPECT_EQ(labValue("one", "q7TrNmmAuthStatus"), "on");
}

TEST_F(KestovaWndTest, RefusedRequestsAndAHubThatCannotBeIdentified) {
    startLab();
    // No count follows "drop", so the hub stays silent for as long as the dialog tries to identify
    // it.
    ASSERT_EQ(lab.command("fault mute drop"), "ok");
    EXPECT_EQ(request("-n127.0.40.3 /NodeSecurity -rpublic -wprivate -t1"), -2);
    EXPECT_EQ(request("-n127.0.40.1 /NoSuchGroup -rpublic -wprivate -t1"), -2);
    // A message without a block gets -1, apart from the -2 for a request that was read and
    // refused.
    EXPECT_EQ(SendMessage(wnd->hwnd(), RegisterWindowMessage(kCreatePopupMessage), 0, 0), -1);
    EXPECT_EQ(shown, (std::vector<std::string>{messageText(IDS_CANNOTIDENTIFY),
                                               messageText(IDS_NOMIBDEFINITIONS),
                                               messageText(IDS_NOARGUMENT)}));
    // A block too short for the record, and one whose texts run past their fields.
    TBLPOPUPREQ r = preparedRequest();
    EXPECT_EQ(send(&r, 100), -2);
    // Filling the whole field leaves no terminating zero, so the text would run on into the field
    // behind it.
    std::memset(r.szReadCommunity.bytes, 'x', sizeof r.szReadCommunity.bytes);
    EXPECT_EQ(send(&r, sizeof r), -2);
    EXPECT_TRUE(wnd->tags()->empty());
}

TEST_F(KestovaWndTest, EndsTwentyTicksAfterItsLastPopupAndOnTheSuiteShutdown) {
    ManualClock clock;
    // Set before the window exists, so that its idle timer runs on this clock from the start. The
    // clock is a local, so it is taken out again before the test ends.
    setClock(&clock);
    startLab();
    wnd->vStartIdleTimer();
    ASSERT_EQ(request("-n127.0.40.2 /NodeSecurity -rpublic -wprivate -t1"), 0);
    // Moves the clock by one tick and then lets the timers and messages that are due run. The wait
    // has a condition that is never true and no time to spend, so it returns after one pass.
    auto tick = [&] {
        clock.advance(kIdleTickMs);
        waitUntil([] { return false; }, in(0));
        processPendingMessages();
    };
    // 30 ticks are more than the 20 that close an idle window, so this shows that an open pop-up
    // keeps the count from running out.
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(closed, 0) << "a pop-up is open";
    dialog(0).close();
    // Starts at 1 and so makes one tick fewer than needed: 19 of 20.
    for (int i = 1; i < kIdleTicksToClose; ++i) tick();
    EXPECT_EQ(wnd->idleTicks(), kIdleTicksToClose - 1);
    EXPECT_EQ(closed, 0);
    tick();  // the 20th: the window closes itself
    EXPECT_EQ(closed, 1);
    setClock(nullptr);
}

TEST_F(KestovaWndTest, SuiteShutdownClosesEveryPopup) {
    startLab();
    ASSERT_EQ(request("-n127.0.40.1 /NodeSecurity -rpublic -wprivate -t1"), 0);
    EXPECT_TRUE(dialog(0).isVisible());
    EXPECT_EQ(SendMessage(wnd->hwnd(), RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN"), 0, 0), 1);
    EXPECT_EQ(closed, 1);
    // The dialog object can still be reached through its tag; closing has only hidden it.
    EXPECT_FALSE(dialog(0).isVisible());
    EXPECT_EQ(FindWindow("", kMainTitle), kNoWindow) << "no later instance hands it a request";
}

}  // namespace
}  // namespace veltrx::kestova
