/*
 * Asks the user for router file names and connection data. The copy, delete and put dialogs hold
 * their own copy of the file list and do their checks in accept: calling QDialog::accept closes
 * with OK, calling reject closes as cancelled, and a plain return keeps the dialog open for a
 * correction. The copy and put dialogs look at the shared frame flags before they check a name.
 * Once a dialog has closed with OK, the caller reads the entries through its getters.
 */
#include "router_files/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/core/diagnostics.h"
#include "platform/ui/about_box.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/icons.h"
#include "router_files/listing.h"
#include "router_files/names.h"
#include "router_files/settings.h"
#include "router_files/strings.h"

namespace veltrx::dravole {
namespace {

// Returns the button pressed, which the overwrite questions compare with IDYES.
int box(HWND owner, int id, unsigned flags) {
    return messageBox(raw(owner), loadString(id), loadString(IDS_CAPTION), flags);
}

// The comparison is exact, so names that differ only in case count as different files.
bool listed(const std::vector<std::string>& files, const std::string& name) {
    return std::find(files.begin(), files.end(), name) != files.end();
}

// A router file name field of at most 15 characters; a longer proposal is shown whole (the
// name rules then refuse it), never cut to a name that another file may have.
QLineEdit* nameField(QWidget* parent, const char* objectName, const std::string& proposal = {}) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    QString text = QString::fromStdString(visibleName(proposal));
    // The limit has to be set before the text, because setText cuts to the current maximum. A
    // proposal of 18 characters raises the limit to 18; one of 5 leaves it at 15.
    e->setMaxLength(std::max(static_cast<int>(kRouterNameMax), static_cast<int>(text.size())));
    e->setText(text);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(18, 'W')));
    return e;
}

QDialogButtonBox* buttons(QDialog* d, int helpContext) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    // accept and reject are virtual, so these connections reach a dialog's own accept where it has
    // one.
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // Context 0 means that the dialog has no help page and gets no Help button.
    if (helpContext) {
        QPushButton* help = b->addButton("&Help", QDialogButtonBox::HelpRole);
        help->setObjectName("help");
        QObject::connect(help, &QPushButton::clicked, d, [d, helpContext] {
            ui::WinHelp(d, kHelpFile, ui::HELP_CONTEXT, helpContext);
        });
    }
    return b;
}

}  // namespace

void centreOnScreen(QWidget* dialog) {
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    // The dialogs call this from their show events, when the layout has already given them their
    // final size; earlier, the width and height used here could still be defaults.
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

bool checkRouterName(HWND owner, const std::string& name, bool wildcards) {
    // The result is 0 for a good name; otherwise it is the broken rule, which serves directly as
    // the string id of the message.
    int rule = iCheckRouterName(name, wildcards);
    if (rule == 0) return true;
    box(owner, rule, MB_OK | MB_ICONSTOP);
    return false;
}

// ---- copy (101)

CCopyDlg::CCopyDlg(QWidget* parent, HWND owner, FrameFlags& flags, std::vector<std::string> files,
                   const std::string& fromFile, const std::string& currentVolume,
                   const std::string& volumeList, int selected)
    : QDialog(parent),
      owner_(owner),
      flags_(flags),
      files_(std::move(files)),
      current_(currentVolume) {
    // flags_ refers to the caller's flags, which have to outlive the dialog, while files_ is the
    // dialog's own list and does not follow later changes.
    setObjectName("copyDialog");
    setWindowTitle("Copy");
    auto* form = new QFormLayout;
    auto* current = new QLabel(QString::fromStdString(currentVolume), this);
    current->setObjectName("currentVolume");
    form->addRow("Current volume:", current);
    from_ = nameField(this, "fromFile", fromFile);
    // The user cannot change this field, but accept still checks it, since the name handed in may
    // break the rules or be absent from the list.
    from_->setReadOnly(true);
    form->addRow("&From:", from_);
    volumes_ = new QComboBox(this);
    volumes_->setObjectName("volumes");
    for (const auto& v : splitVolumes(volumeList)) volumes_->addItem(QString::fromStdString(v));
    // A negative index, as for no selection, becomes the first volume.
    volumes_->setCurrentIndex(std::max(0, selected));
    form->addRow("To &volume:", volumes_);
    to_ = nameField(this, "toFile");
    form->addRow("To &file:", to_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons(this, kHelpCopy));
    to_->setFocus();
}

std::string CCopyDlg::destinationVolume() const {
    return volumes_->currentText().toStdString();
}
std::string CCopyDlg::destinationFile() const {
    return to_->text().toStdString();
}

void CCopyDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
}

void CCopyDlg::accept() {
    std::string from = from_->text().toStdString(), to = destinationFile();
    bool sameVolume = destinationVolume() == current_;
    // Lack of room counts only for a copy within the current volume. This exit comes before the
    // name checks, so with the flag set an OK does not mean that the names passed them.
    if (flags_.tooSmall && sameVolume) {
        box(owner_, IDS_COPY_NO_ROOM, MB_OK | MB_ICONSTOP);
        return QDialog::accept();  // the main window stops there
    }
    // The first name that fails ends the test, so the user gets one box at a time and the dialog
    // stays open.
    if (!checkRouterName(owner_, from) || !checkRouterName(owner_, to)) return;
    if (!listed(files_, from)) {
        box(owner_, IDS_FILE_NOT_FOUND, MB_OK | MB_ICONSTOP);
        return;
    }
    // The file list is consulted for the destination only on the current volume; a copy to another
    // volume closes with OK without an overwrite question.
    if (sameVolume) {
        // Tested before the overwrite question: the source is in the list by now, so the same name
        // would otherwise bring up an offer to overwrite it with itself.
        if (to == from) {
            box(owner_, IDS_COPY_ONTO_ITSELF, MB_OK | MB_ICONSTOP);
            return reject();
        }
        // Any answer but Yes cancels the whole copy rather than returning to the name field.
        if (listed(files_, to) &&
            box(owner_, IDS_RUI_FILE_OVERWRITE, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return reject();
    }
    QDialog::accept();
}

// ---- delete (102)

CDeleteDlg::CDeleteDlg(QWidget* parent, HWND owner, std::vector<std::string> files,
                       const std::string& volume, const std::string& file)
    : QDialog(parent), owner_(owner), files_(std::move(files)) {
    setObjectName("deleteDialog");
    setWindowTitle("Delete");
    auto* form = new QFormLayout;
    auto* v = new QLabel(QString::fromStdString(volume), this);
    v->setObjectName("volume");
    form->addRow("Volume:", v);
    file_ = nameField(this, "file", file);
    form->addRow("&File:", file_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons(this, kHelpDelete));
}

std::string CDeleteDlg::fileName() const {
    return file_->text().toStdString();
}

void CDeleteDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
}

void CDeleteDlg::accept() {
    std::string name = fileName();
    // A pattern names files the router matches; it is held to the rules all the same, so
    // that it cannot add words to the router's command.
    if (hasWildcards(name)) {
        // A pattern is not looked up in the list, where only an entry with exactly the same text
        // would match.
        if (!checkRouterName(owner_, name, true)) return;
    } else {
        if (!checkRouterName(owner_, name)) return;
        // A plain name has to be in the list as it was when the dialog opened.
        if (!listed(files_, name)) {
            box(owner_, IDS_FILE_NOT_FOUND, MB_OK | MB_ICONSTOP);
            return;
        }
    }
    QDialog::accept();
}

// ---- TFTP put (106)

CTftpPutDlg::CTftpPutDlg(QWidget* parent, HWND owner, FrameFlags& flags,
                         std::vector<std::string> files, const std::string& volume,
                         const std::string& proposed)
    : QDialog(parent), owner_(owner), flags_(flags), files_(std::move(files)) {
    setObjectName("putDialog");
    setWindowTitle("Send to Router");
    auto* form = new QFormLayout;
    auto* v = new QLabel(QString::fromStdString(volume), this);
    v->setObjectName("volume");
    form->addRow("Volume:", v);
    name_ = nameField(this, "routerFile", proposed);
    form->addRow("Router &file:", name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons(this, kHelpPut));
}

std::string CTftpPutDlg::routerFile() const {
    return name_->text().toStdString();
}

void CTftpPutDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
}

void CTftpPutDlg::accept() {
    // The flag works once: it is cleared after the message, so that a later attempt is not refused
    // because of an old result.
    if (flags_.writeProtected) {
        box(owner_, IDS_PUT_PROTECTED, MB_OK | MB_ICONSTOP);
        flags_.writeProtected = false;
        return reject();
    }
    std::string name = routerFile();
    if (!checkRouterName(owner_, name)) return;
    // Sending onto a listed name needs a Yes; any other answer closes the dialog as cancelled.
    if (listed(files_, name) &&
        box(owner_, IDS_RUI_FILE_OVERWRITE, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return reject();
    QDialog::accept();
}

// ---- connect (105)

CConnectDlg::CConnectDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("connectDialog");
    setWindowTitle("Connect to Router");
    setWindowIcon(ui::suiteIcon("dravole"));
    auto* form = new QFormLayout;
    address_ = new QLineEdit(this);
    address_->setObjectName("address");
    // 15 characters hold the longest dotted address, such as 255.255.255.255.
    address_->setMaxLength(15);
    address_->setMinimumWidth(address_->fontMetrics().horizontalAdvance("000.000.000.000WW"));
    form->addRow("&IP Address:", address_);
    community_ = new QLineEdit(QString::fromStdString(defaultCommunity()), this);
    community_->setObjectName("community");
    // The community acts as a password in SNMP, so its characters are hidden, including those of
    // the default filled in above.
    community_->setEchoMode(QLineEdit::Password);
    form->addRow("&Community:", community_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons(this, 0));
}

std::string CConnectDlg::address() const {
    return address_->text().trimmed().toStdString();
}
std::string CConnectDlg::community() const {
    // Unlike the address, this is returned exactly as typed, since a blank may be part of the
    // community.
    return community_->text().toStdString();
}

void CConnectDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
}

// ---- about (104)

void showAbout(QWidget* parent) {
    ui::showAboutBox(parent, "About Router File Manager", "dravole",
                     "Router File Manager\nVersion 1.2.2", ui::AboutPlace::ScreenCentre);
}

}  // namespace veltrx::dravole
