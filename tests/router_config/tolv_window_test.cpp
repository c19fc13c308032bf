// The editor's real window on a display of its own, against the lab's router, with the
// real tftpd-hpa as this host's TFTP server: fetch, edit, To Router and WriteMem; the
// messages of a silent router and of one without the objects; one window a router.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPrinter>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/instance.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/tips_toolbar.h"
#include "router_config/main_frame.h"
#include "router_config/text_views.h"
#include "tests/support/dialog_waiter.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/program_process.h"
#include "tests/support/snmp_peers.h"
#include "tests/support/xvfb_fixture.h"

extern char** environ;

namespace veltrx::tolv {
namespace {

using testing::XvfbServer;

constexpr std::uint64_t kWaitMs = 15'000;
constexpr std::uint32_t kPollMs = 20;

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A tolv process of the test's home, from a command line of blank-separated words.
struct Tolv : testing::ProgramProcess {
    explicit Tolv(const std::string& line) : ProgramProcess("tolv", words(line)) {}
    static std::vector<std::string> words(const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string w; in >> w;) out.push_back(w);
        return out;
    }
};

class TolvWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbServer::ensure()) GTEST_SKIP() << "Xvfb is not installed";
        auto daemon = testing::peerProgram("tftpd-hpa", "in.tftpd");
        // tftpd-hpa always sets its groups, which only root may do: other users' runs take
        // the lab's own server of the root as this host's.
        bool realServer = ::geteuid() == 0;
        if (realServer && !std::filesystem::exists(daemon))
            GTEST_SKIP() << "run scripts/fetch-peers first";
        app_ = std::make_unique<ui::Application>(argc_, argv_, "Tolvane");
        auto error = app_->open();
        ASSERT_FALSE(error) << *error;
        answers_ = home_.path() / "answers";
        std::ofstream(answers_) << "";
        setMessageBoxHandler(ui::scriptedMessageBoxes(answers_));
        // This host's TFTP server is the real one, over a root of the test's own.
        root_ = home_.path() / "tftproot";
        std::filesystem::create_directories(root_);
        std::vector<std::string> labSwitches{"--tftp-root", root_.string()};
        if (realServer) {
            std::uint16_t tftp = testing::freeUdpPort();
            ASSERT_TRUE(tftpd_.start(
                daemon,
                {"--foreground", "--listen", "--address", "127.0.0.1:" + std::to_string(tftp),
                 "--create", "--user", "root", root_.string()},
                home_.path() / "tftpd"));
            labSwitches = {"--host-tftp-port", std::to_string(tftp)};
        }
        ASSERT_TRUE(lab_.start(home_.path() / "lab",
                               "[Device r]\nAddress=127.0.62.1\nKind=router\nReloadMs=1500\n"
                               "[Device plain]\nAddress=127.0.62.2\nKind=generic\n",
                               labSwitches));
        ASSERT_FALSE(IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(lab_.port()));
        }));
        ASSERT_FALSE(IniFile::update(homeFile("WIN.INI"), [&](IniFile& ini) {
            ini.set("QLTFTP", "ROOTDIR", root_.string());  // without a final separator
        }));
    }
    void TearDown() override {
        frame_.reset();
        app_.reset();
    }
    // The agent's time-out shortened, so that a silent router is told in seconds.
    CTolvFrame& open(const std::string& line, std::int16_t agentTimeout = 2) {
        TolvStart start;
        EXPECT_TRUE(bGetCmdLineArgs(line, start.args));
        start.root = vFindTftpRoot();
        start.agentTimeout = agentTimeout;
        frame_ = std::make_unique<CTolvFrame>(std::move(start));
        frame_->show();
        EXPECT_TRUE(frame_->OnCreate());
        return *frame_;
    }
    void answer(const std::string& lines) { std::ofstream(answers_, std::ios::app) << lines; }
    std::string shown() { return fileText(answers_.string() + ".shown"); }
    bool waitShown(const std::string& box) {
        return waitUntil([&] { return shown().find(box) != std::string::npos; },
                         currentClock().nowMs() + kWaitMs, kPollMs);
    }
    std::string routerConfig(const char* which) {
        auto file = home_.path() / which;
        EXPECT_EQ(
            lab_.command("config r " + std::string(which) + " " + file.string()).rfind("ok", 0),
            0u);
        return fileText(file);
    }
    void trigger(const char* action) {
        QAction* a = frame_->findChild<QAction*>(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    bool enabled(const char* action) {
        QAction* a = frame_->findChild<QAction*>(action);
        EXPECT_NE(a, nullptr) << action;
        return a && a->isEnabled();
    }
    bool waitFor(const std::function<bool()>& condition) {
        return waitUntil(condition, currentClock().nowMs() + kWaitMs, kPollMs);
    }
    // The frame fetched and shown, and the active window, so that its panes take the focus.
    CTolvFrame& fetched(const std::string& line) {
        CTolvFrame& f = open(line);
        EXPECT_TRUE(waitFor([&] { return !f.remoteView()->toPlainText().isEmpty(); })) << shown();
        f.activateWindow();
        EXPECT_TRUE(waitFor([&] { return f.isActiveWindow(); }));
        return f;
    }
    static void append(CTextPane* pane, const QString& text) {
        QTextCursor c = pane->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(text);
        pane->setTextCursor(c);
    }

    testing::TempHome home_;
    int argc_ = 1;
    char name_[24] = "test_router_config";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<ui::Application> app_;
    std::filesystem::path answers_, root_;
    testing::PeerDaemon tftpd_;
    testing::LabProcess lab_;
    std::unique_ptr<CTolvFrame> frame_;
};

TEST_F(TolvWindowTest, FetchEditToRouterAndWriteMemChangeTheRoutersConfigurations) {
    CTolvFrame& f = open("-n127.0.62.1 -rpublic -wprivate");
    std::string original = routerConfig("running");
    EXPECT_EQ(f.remoteView()->placeholderText(), CRView::kWaiting);
    ASSERT_TRUE(waitUntil([&] { return !f.remoteView()->toPlainText().isEmpty(); },
                          currentClock().nowMs() + kWaitMs, kPollMs))
        << shown() << tftpd_.log();
    EXPECT_EQ(f.remoteView()->toPlainText().toStdString(), original);
    EXPECT_EQ(f.localView()->toPlainText().toStdString(), original);
    EXPECT_TRUE(f.localView()->isReadOnly());
    EXPECT_FALSE(f.remoteView()->isReadOnly());
    EXPECT_EQ(fileText(root_ / "7f003e01.cfg"), original);

    // To Router and WriteMem: running and saved hold the edit.
    append(f.remoteView(), "banner motd first edit\n");
    trigger("loadToRouterWriteMem");
    ASSERT_TRUE(waitShown("Tolvane: writeNet succeed")) << shown();
    EXPECT_TRUE(
        waitUntil([&] { return routerConfig("saved") == original + "banner motd first edit\n"; },
                  currentClock().nowMs() + kWaitMs, kPollMs));
    EXPECT_EQ(routerConfig("running"), original + "banner motd first edit\n");
    EXPECT_EQ(f.localView()->toPlainText().toStdString(), original + "banner motd first edit\n");

    // To Router leaves the saved one alone.
    append(f.remoteView(), "banner motd second edit\n");
    trigger("loadToRouter");
    ASSERT_TRUE(
        waitUntil([&] { return routerConfig("running").find("second edit") != std::string::npos; },
                  currentClock().nowMs() + kWaitMs, kPollMs));
    ASSERT_TRUE(waitUntil([&] { return f.transfer()->state() == WriteNetState::None; },
                          currentClock().nowMs() + kWaitMs, kPollMs));
    EXPECT_EQ(routerConfig("saved"), original + "banner motd first edit\n");
    EXPECT_EQ(shown().find("Tolvane: Router"), std::string::npos) << shown();

    // Closing with text that was not saved asks first: Cancel stays, No closes.
    answer("Cancel\nNo\n");
    f.close();
    EXPECT_TRUE(f.isVisible());
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_NE(shown().find("Tolvane: Save changes to Remote?"), std::string::npos);
}

TEST_F(TolvWindowTest, ASilentRouterAndOneWithoutTheObjectsSaySoAndTheWaitingTextIsNeverSent) {
    ASSERT_EQ(lab_.command("fault r drop"), "ok");
    CTolvFrame& f = open("-n127.0.62.1 -rpublic -wprivate", 1);
    ASSERT_TRUE(waitShown("Tolvane: Router doesn't respond to SNMP writeNet request.")) << shown();
    EXPECT_TRUE(f.remoteView()->toPlainText().isEmpty());  // the waiting text is a hint only
    trigger("loadToRouter");
    EXPECT_NE(shown().find("Tolvane: No text in the edit control"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root_ / "7f003e01.cfg"));
    EXPECT_EQ(lab_.command("count r"), "count 1");  // the fetch, and nothing after it
    frame_.reset();

    CTolvFrame& plain = open("-n127.0.62.2 -rpublic -wprivate", 1);
    ASSERT_TRUE(waitShown("Tolvane: Router doesn't support SNMP writeNet request")) << shown();
    (void)plain;
}

TEST_F(TolvWindowTest, AnEditedPaneIsNotReplacedUnaskedByALateReply) {
    ASSERT_EQ(lab_.command("fault r delay 700"), "ok");
    answer("No\n");
    CTolvFrame& f = open("-n127.0.62.1 -rpublic -wprivate", 3);
    append(f.remoteView(), "hostname typed-while-waiting\n");
    ASSERT_TRUE(waitShown("Tolvane: The router's configuration file has arrived.")) << shown();
    EXPECT_EQ(f.remoteView()->toPlainText(), "hostname typed-while-waiting\n");
    EXPECT_EQ(f.localView()->toPlainText().toStdString(), routerConfig("running"));
}

TEST_F(TolvWindowTest, SaveReplaceAndPrintWorkOnTheLeftPane) {
    CTolvFrame& f = open("-n127.0.62.1 -rpublic -wprivate");
    ASSERT_TRUE(waitUntil([&] { return !f.remoteView()->toPlainText().isEmpty(); },
                          currentClock().nowMs() + kWaitMs, kPollMs));
    std::string original = routerConfig("running");
    ui::FindRequest r;
    r.text = "ETHERNET";
    r.replacement = "serial";
    f.onFind(ui::FindAction::ReplaceAll, r);
    EXPECT_EQ(f.remoteView()->toPlainText().toStdString().find("ethernet"), std::string::npos);
    r.matchCase = true;
    r.text = "Serial";  // nothing of that case is left to find
    f.onFind(ui::FindAction::FindNext, r);
    EXPECT_FALSE(f.remoteView()->textCursor().hasSelection());
    r.text = "serial";
    f.onFind(ui::FindAction::FindNext, r);
    EXPECT_EQ(f.remoteView()->textCursor().selectedText(), "serial");
    EXPECT_TRUE(f.remoteView()->edited());
    auto saved = home_.path() / "saved.cfg";
    ASSERT_TRUE(f.saveTo(saved.string()));
    EXPECT_FALSE(f.remoteView()->edited());
    std::string expected = original;
    expected.replace(expected.find("ethernet"), 8, "serial");
    EXPECT_EQ(fileText(saved), expected);

    // Save As gives a name without an extension the one of configuration files, in a grey
    // dialog with black text.
    QColor background;
    testing::whenDialogOpens<QFileDialog>(&f, "saveAsDialog", [&](QFileDialog* dialog) {
        background = dialog->palette().color(QPalette::Window);
        dialog->selectFile(QString::fromStdString((home_.path() / "named").string()));
        static_cast<QDialog*>(dialog)->accept();
    });
    trigger("fileSaveAs");
    EXPECT_EQ(background, QColor(192, 192, 192));
    EXPECT_EQ(fileText(home_.path() / "named.cfg"), expected);

    std::string pdftotext = XvfbServer::onPath("pdftotext");
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((home_.path() / "out.pdf").string()));
    ASSERT_TRUE(f.printText(printer));
    std::string text =
        testing::commandOutput(pdftotext + " " + (home_.path() / "out.pdf").string() + " -");
    EXPECT_NE(text.find("interface serial 0"), std::string::npos) << text;
}

TEST_F(TolvWindowTest, EditCommandsFollowTheActivePaneAndNeverChangeTheRightOne) {
    CTolvFrame& f = fetched("-n127.0.62.1 -rpublic -wprivate");
    const QString left = f.remoteView()->toPlainText();
    QApplication::clipboard()->setText("pasted\n");

    // The right pane: only Copy, and only with a selection.
    f.localView()->setFocus();
    ASSERT_TRUE(waitFor([&] { return f.localView()->hasFocus(); }));
    EXPECT_FALSE(enabled("editCopy"));
    f.localView()->selectAll();
    for (const char* off :
         {"editUndo", "editCut", "editPaste", "editDelete", "cutButton", "pasteButton"})
        EXPECT_FALSE(enabled(off)) << off;
    EXPECT_TRUE(enabled("editCopy"));
    EXPECT_TRUE(enabled("copyButton"));
    trigger("copyButton");
    EXPECT_EQ(QApplication::clipboard()->text(), f.localView()->toPlainText());

    // The find dialog takes the focus: Find Next still searches the right pane.
    trigger("editFind");
    auto* dialog = f.findChild<ui::FindDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return !f.localView()->hasFocus(); }));
    f.localView()->moveCursor(QTextCursor::Start);
    f.remoteView()->moveCursor(QTextCursor::Start);
    dialog->setFindText("interface");
    trigger("editFindNext");
    EXPECT_EQ(f.localView()->textCursor().selectedText(), "interface");
    EXPECT_FALSE(f.remoteView()->textCursor().hasSelection());
    dialog->close();
    EXPECT_EQ(f.remoteView()->toPlainText(), left);

    // The left pane: Cut, Delete and Undo as its selection and its edits allow.
    f.activateWindow();  // no window manager gives it back when the dialog closes
    f.remoteView()->setFocus();
    ASSERT_TRUE(waitFor([&] { return f.remoteView()->hasFocus(); }));
    EXPECT_FALSE(enabled("editCut"));
    EXPECT_FALSE(enabled("editUndo"));
    EXPECT_TRUE(enabled("editPaste"));
    QTextCursor first(f.remoteView()->document());
    first.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    f.remoteView()->setTextCursor(first);
    const QString word = first.selectedText();
    for (const char* on : {"editCut", "editDelete", "editCopy", "cutButton"})
        EXPECT_TRUE(enabled(on)) << on;
    trigger("editCut");
    EXPECT_EQ(QApplication::clipboard()->text(), word);
    EXPECT_EQ(f.remoteView()->toPlainText(), left.mid(word.size()));
    EXPECT_TRUE(enabled("editUndo"));
    trigger("editUndo");
    EXPECT_EQ(f.remoteView()->toPlainText(), left);
    EXPECT_EQ(f.localView()->toPlainText(), left);  // the right pane as it was fetched
}

TEST_F(TolvWindowTest, AnOpenedLocalFileShowsOnTheRightAndLoadStillWritesTheRoutersFile) {
    CTolvFrame& f = fetched("-n127.0.62.1 -rpublic -wprivate");
    const std::string fetchedText = fileText(root_ / "7f003e01.cfg");
    auto other = home_.path() / "other.cfg";
    std::ofstream(other) << "hostname other\n";
    ASSERT_TRUE(f.openLocalFile(other.string()));
    EXPECT_EQ(f.localView()->toPlainText(), "hostname other\n");
    EXPECT_FALSE(f.openLocalFile((home_.path() / "missing.cfg").string()));
    EXPECT_NE(shown().find("Tolvane: Failed to open config file"), std::string::npos);
    EXPECT_EQ(f.localPath(), other.string());
    EXPECT_EQ(f.localView()->toPlainText(), "hostname other\n");

    append(f.remoteView(), "banner motd loaded\n");
    trigger("loadToRouter");
    EXPECT_EQ(fileText(root_ / "7f003e01.cfg"), fetchedText + "banner motd loaded\n");
    ASSERT_TRUE(waitShown("Tolvane: writeNet succeed")) << shown();
    EXPECT_EQ(fileText(other), "hostname other\n");
    EXPECT_EQ(f.localView()->toPlainText(), "hostname other\n");

    // The Open dialog offers the configuration files and all files.
    QStringList filters;
    testing::whenDialogOpens<QFileDialog>(&f, "openLocalDialog", [&](QFileDialog* d) {
        filters = d->nameFilters();
        d->reject();
    });
    trigger("openLocalButton");
    EXPECT_EQ(filters, (QStringList{"Config Files (*.cfg)", "All Files (*.*)"}));

    // A full disk: Load says that the local file's bytes did not all land, and sends nothing.
    std::string count = lab_.command("count r");
    std::vector<std::string> boxes;  // kept in memory: no file grows while the disk is full
    MessageBoxHandler scripted = setMessageBoxHandler([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    {
        testing::FileSizeLimit full(16);
        trigger("loadToRouter");
    }
    setMessageBoxHandler(std::move(scripted));
    EXPECT_EQ(boxes, std::vector<std::string>{"File writing error"});
    EXPECT_EQ(lab_.command("count r"), count);
}

// The pointer on a toolbar button, or a press and release there.
void mouseOn(ui::CTipsToolBar* bar, const char* button, QEvent::Type type = QEvent::MouseMove) {
    QWidget* w = bar->widgetForAction(bar->findChild<QAction*>(button));
    ASSERT_NE(w, nullptr) << button;
    QPointF at(w->width() / 2.0, w->height() / 2.0);
    Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), b,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(TolvWindowTest, TheToolbarTipsComeFromTheProfileAndAPressGivesTheFocusBack) {
    auto tipColour = [](ui::CTipsToolBar* bar) {
        auto* tip = bar->parentWidget()->findChild<QLabel*>("toolbarTip");
        if (!tip || bar->shownTip().isEmpty()) return QColor();
        return tip->grab().toImage().pixelColor(1, tip->height() / 2);
    };
    auto profile = [&](const std::string& text) {
        std::ofstream(homeFile("TOLV.INI"), std::ios::trunc) << text;
    };
    const std::string tips = "[ToolbarTips]\n0=Open a local file\n1=Save the remote file\n4=Copy\n";

    // No tips section: no tip at all.
    profile("[Defaults]\nToolTipsBkClr=200 200 255\n");
    auto* bar = open("-n127.0.62.1 -rpublic -wprivate").findChild<ui::CTipsToolBar*>("toolbar");
    ASSERT_NE(bar, nullptr);
    for (const char* b : {"openLocalButton", "saveButton", "copyButton"}) {
        mouseOn(bar, b);
        EXPECT_EQ(bar->shownTip(), "") << b;
    }
    frame_.reset();

    // Yellow without the key; the next button's tip replaces the first.
    profile(tips);
    CTolvFrame& f = fetched("-n127.0.62.1 -rpublic -wprivate");
    bar = f.findChild<ui::CTipsToolBar*>("toolbar");
    ASSERT_NE(bar, nullptr);
    mouseOn(bar, "openLocalButton");
    EXPECT_EQ(bar->shownTip(), "Open a local file");
    EXPECT_EQ(tipColour(bar), QColor(255, 255, 0));
    mouseOn(bar, "saveButton");
    EXPECT_EQ(bar->shownTip(), "Save the remote file");
    EXPECT_EQ(f.findChildren<QLabel*>("toolbarTip").size(), 1);

    // A press removes the tip, and the focus goes back to the active pane.
    f.localView()->setFocus();
    ASSERT_TRUE(waitFor([&] { return f.localView()->hasFocus(); }));
    f.localView()->selectAll();
    mouseOn(bar, "copyButton");
    EXPECT_EQ(bar->shownTip(), "Copy");
    mouseOn(bar, "copyButton", QEvent::MouseButtonPress);
    EXPECT_EQ(bar->shownTip(), "");
    mouseOn(bar, "copyButton", QEvent::MouseButtonRelease);
    EXPECT_TRUE(f.localView()->hasFocus());
    EXPECT_EQ(QApplication::clipboard()->text(), f.localView()->toPlainText());
    frame_.reset();

    profile(tips + "[Defaults]\nToolTipsBkClr=200 200 255\n");
    bar = open("-n127.0.62.1 -rpublic -wprivate").findChild<ui::CTipsToolBar*>("toolbar");
    ASSERT_NE(bar, nullptr);
    mouseOn(bar, "saveButton");
    EXPECT_EQ(tipColour(bar), QColor(200, 200, 255));
}

TEST_F(TolvWindowTest, OneWindowARouter) {
    // The programs' boxes take scripted answers too.
    ::setenv("VELTRX_BOX_ANSWERS", answers_.c_str(), 1);
    {
        // An editor of the router that starts and never shows its window: a second start
        // fails rather than end as if it had raised it.
        InstanceClaim starting("tolv-7f003e01");
        ASSERT_TRUE(starting.first());
        Tolv again("-n127.0.62.1 -rpublic -wprivate");
        EXPECT_EQ(again.exitCode(kWaitMs), 1);
    }
    CTolvFrame& first = open("-n127.0.62.1 -rpublic -wprivate");
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(waitFor([&] { return elsewhere.isActiveWindow() && !first.isActiveWindow(); }));
    Tolv again("-n127.0.62.1 -rpublic -wprivate");
    EXPECT_EQ(again.exitCode(kWaitMs), 0);  // it brought the first one forward and ended
    EXPECT_TRUE(waitFor([&] { return first.isActiveWindow(); }));
    Tolv other("-n127.0.62.2 -rpublic -wprivate");
    EXPECT_TRUE(waitFor([] { return FindWindows(kFrameClass).size() == 2; }));
    EXPECT_EQ(other.exitCode(300), -1);  // its own window, still open
    Tolv wrong("-rpublic");
    EXPECT_EQ(wrong.exitCode(kWaitMs), 1);
    ::unsetenv("VELTRX_BOX_ANSWERS");
    EXPECT_NE(shown().find("Tolvane: Invalid Command Line"), std::string::npos);
}

}  // namespace
}  // namespace veltrx::tolv
