// The file manager's real window on a display of its own, against the lab's router: Get
// from Router saves a file whose name holds quotes under that whole name, and a name that
// the router's directory table may have cut is acted on by no command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/library.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "router_files/file_list.h"
#include "router_files/gauglet.h"
#include "router_files/main_window.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/xvfb_fixture.h"

namespace veltrx::dravole {
namespace {

using veltrx::testing::XvfbServer;

constexpr std::uint64_t kWaitMs = 20'000;
constexpr std::uint32_t kPollMs = 20;
constexpr const char* kAddress = "127.0.21.9";

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DravoleWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbServer::ensure()) GTEST_SKIP() << "Xvfb is not installed";
        app_ = std::make_unique<ui::Application>(argc_, argv_, "Router File Manager");
        auto error = app_->open();
        ASSERT_FALSE(error) << *error;
        answers_ = home_.path() / "answers";
        std::ofstream(answers_) << "";
        setMessageBoxHandler(ui::scriptedMessageBoxes(answers_));
        ASSERT_TRUE(lab_.start(home_.path() / "lab",
                               std::string("[Device r]\nAddress=") + kAddress +
                                   "\nKind=router\nReadCommunity=tavrel\nWriteCommunity=private\n"
                                   "TftpDisable=enabled\nCards=1a 2097152\nFiles.1a=say\"hi\".cfg "
                                   "1200, " +
                                   std::string(300, 'm') + " 50\n"));
        ASSERT_FALSE(IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(lab_.port()));
            ini.set("Network", "TftpPort", std::to_string(lab_.tftpPort()));
        }));
    }
    void TearDown() override {
        frame_.reset();
        app_.reset();
    }
    bool waitFor(const std::function<bool()>& condition) {
        return waitUntil(condition, currentClock().nowMs() + kWaitMs, kPollMs);
    }
    std::string shown() { return fileText(answers_.string() + ".shown"); }
    // Selects the row of the file whose name starts so.
    void select(CTabListBox& list, const std::string& start) {
        for (int i = 0; i < list.count(); ++i)
            if (list.fileAt(i).name.rfind(start, 0) == 0) {
                list.setCurrentRow(i);
                return;
            }
        FAIL() << "no file " << start;
    }

    veltrx::testing::TempHome home_;
    int argc_ = 1;
    char name_[8] = "dravole";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<ui::Application> app_;
    std::filesystem::path answers_;
    veltrx::testing::LabProcess lab_;
    std::unique_ptr<CMainWindow> frame_;
};

TEST_F(DravoleWindow, GetSavesAQuotedNameWholeAndACutNameIsActedOnByNoCommand) {
    Library gauglet(kGaugletLibrary);
    ASSERT_TRUE(gauglet.loaded());
    frame_ = std::make_unique<CMainWindow>(kAddress, gauglet);
    frame_->show();
    ASSERT_TRUE(frame_->create("private"));
    auto* list = frame_->findChild<CTabListBox*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->count() == 2; })) << shown();

    // A name that the short form turns into a folder's is refused, with the reason.
    std::filesystem::create_directory(home_.path() / "abcdefgh.cfg");
    QTimer::singleShot(0, [&] {
        waitFor([&] { return frame_->findChild<QFileDialog*>("saveDialog") != nullptr; });
        auto* dialog = frame_->findChild<QFileDialog*>("saveDialog");
        if (!dialog) return;
        dialog->setDirectory(QString::fromStdString(home_.path().string()));
        if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit"))
            field->setText("abcdefghijk.cfg");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    select(*list, "say");
    frame_->run(ID_TFTP_GET);
    EXPECT_NE(shown().find("abcdefgh.cfg is a folder"), std::string::npos) << shown();

    // The save dialog proposes the name whole, and the copy lands under it.
    QString proposed;
    QTimer::singleShot(0, [&] {
        waitFor([&] { return frame_->findChild<QFileDialog*>("saveDialog") != nullptr; });
        auto* dialog = frame_->findChild<QFileDialog*>("saveDialog");
        if (!dialog) return;
        if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) proposed = field->text();
        dialog->setDirectory(QString::fromStdString(home_.path().string()));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    select(*list, "say");
    frame_->run(ID_TFTP_GET);
    EXPECT_EQ(proposed, "say\"hi\".cfg");
    auto saved = home_.path() / "say\"hi\".cfg";
    ASSERT_TRUE(waitFor([&] {
        return std::filesystem::exists(saved) && std::filesystem::file_size(saved) == 1200;
    })) << shown();
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "hi"));

    // The longer name, as far as the table passed it: no command names it to the router.
    select(*list, "mmm");
    std::string count = lab_.command("count r");
    for (int command : {ID_TFTP_GET, ID_FILE_DELETE, ID_FILE_COPY}) frame_->run(command);
    std::string boxes = shown();
    std::size_t refused = 0;
    for (std::size_t at = boxes.find("may be longer"); at != std::string::npos;
         at = boxes.find("may be longer", at + 1))
        ++refused;
    EXPECT_EQ(refused, 3u) << boxes;
    EXPECT_EQ(lab_.command("count r"), count);  // nothing was asked of the router

    // Put asks through the same dialog, for a file that exists; Cancel sends nothing.
    QString title;
    QStringList filters;
    bool opens = false;
    QTimer::singleShot(0, [&] {
        waitFor([&] { return frame_->findChild<QFileDialog*>("openDialog") != nullptr; });
        auto* dialog = frame_->findChild<QFileDialog*>("openDialog");
        if (!dialog) return;
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        opens = dialog->acceptMode() == QFileDialog::AcceptOpen &&
                dialog->fileMode() == QFileDialog::ExistingFile;
        QMetaObject::invokeMethod(dialog, "reject");
    });
    frame_->run(ID_TFTP_PUT);
    EXPECT_EQ(title, "Local File Name");
    EXPECT_EQ(filters, (QStringList{"Config Files (*.cfg)", "All Files (*.*)"}));
    EXPECT_TRUE(opens);
    EXPECT_EQ(lab_.command("count r"), count);
}

// The About box is the suite's box, with the program's own lines, in the middle of the screen.
TEST_F(DravoleWindow, TheAboutBoxNamesTheProgramInTheMiddleOfTheScreen) {
    Library gauglet(kGaugletLibrary);
    ASSERT_TRUE(gauglet.loaded());
    frame_ = std::make_unique<CMainWindow>(kAddress, gauglet);
    frame_->show();
    ASSERT_TRUE(frame_->create("private"));
    QString title, text;
    QPoint offCentre(-1000, -1000);
    QTimer::singleShot(0, [&] {
        waitFor([&] { return frame_->findChild<QDialog*>("aboutBox") != nullptr; });
        auto* box = frame_->findChild<QDialog*>("aboutBox");
        if (!box) return;
        title = box->windowTitle();
        if (auto* t = box->findChild<QLabel*>("aboutText")) text = t->text();
        offCentre = box->geometry().center() - box->screen()->availableGeometry().center();
        box->accept();
    });
    frame_->run(ID_APP_ABOUT);
    EXPECT_EQ(title, "About Router File Manager");
    EXPECT_EQ(text, "Router File Manager\nVersion 1.2.2");
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
}

}  // namespace
}  // namespace veltrx::dravole
