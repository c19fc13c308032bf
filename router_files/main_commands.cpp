// The main window's commands: each one asks what it needs, checks it, and hands the work
// to the router window, the volume object or the TFTP object.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/core/diagnostics.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/ui/help_viewer.h"
#include "router_files/dialogs.h"
#include "router_files/free_space.h"
#include "router_files/main_window.h"
#include "router_files/names.h"
#include "router_files/strings.h"

namespace veltrx::dravole {
namespace {

constexpr const char* kFileTitle = "Local File Name";
constexpr const char* kFileFilters = "Config Files (*.cfg);;All Files (*.*)";
constexpr const char* kNameMayBeCut =
    "This file name fills the router's directory table, so the router's name may be longer. "
    "Router File Manager does not act on it, so that no other file is named by mistake.";

// The commands that start an action on the router or change the volume it works on.
bool changesRouter(int id) {
    switch (id) {
        case ID_FILE_COPY:
        case ID_FILE_DELETE:
        case ID_FILE_COMPACT:
        case ID_FILE_FORMAT:
        case ID_TFTP_GET:
        case ID_TFTP_PUT:
        case ID_REFRESH_CURRENT:
        case ID_REFRESH_LIST:
            return true;
        default:
            return false;
    }
}

}  // namespace

void CMainWindow::run(int id) {
    if (!router_) return;
    if (actionRunning() && changesRouter(id)) {
        // One action runs at a time: the running one owns the volume until it ends.
        QApplication::beep();
        return;
    }
    switch (id) {
        case ID_FILE_COPY:
            return OnCopy();
        case ID_FILE_DELETE:
            return OnDelete();
        case ID_FILE_COMPACT:
            return OnCompact();
        case ID_FILE_FORMAT:
            return OnFormat();
        case ID_TFTP_GET:
            return OnTftpGet();
        case ID_TFTP_PUT:
            return OnTftpPut();
        case ID_FILE_EXIT:
            close();
            return;
        case ID_REFRESH_CURRENT:
            return OnRefreshCurrentVolume();
        case ID_REFRESH_LIST:
            return OnRefreshVolumeList();
        case ID_HELP_INDEX:
        case ID_HELP_KEY:
            ui::WinHelp(this, kHelpFile, ui::HELP_INDEX, 0);
            return;
        case ID_APP_ABOUT:
            showAbout(this);
            return;
        default:
            return;
    }
}

bool CMainWindow::actionRunning() const {
    return router_ && router_->volume() && router_->volume()->polling();
}

void CMainWindow::OnVolumeSelected() {
    if (actionRunning()) {
        // The running action's volume stays the shown one.
        QSignalBlocker quiet(volumes_);
        volumes_->setCurrentText(QString::fromStdString(router_->currentVolume()));
        QApplication::beep();
        return;
    }
    clearFiles();
    std::string volume = selectedVolume();
    router_->setCurrentVolume(volume);
    if (!checkVolume(volume)) return;
    router_->volume()->vRefreshDirectory(volume);
    router_->volume()->vRequestSizes(volume);
}

// A file whose name may have been cut is named in no command.
std::optional<FileEntry> CMainWindow::fileToActOn(const std::string& noSelection) {
    auto file = selectedFile();
    if (!file) {
        frameBox(*this, noSelection, MB_OK | MB_ICONSTOP);
    } else if (file->mayBeCut) {
        frameBox(*this, kNameMayBeCut, MB_OK | MB_ICONSTOP);
        file.reset();
    }
    return file;
}

void CMainWindow::OnCopy() {
    auto chosen = fileToActOn(loadString(IDS_SELECT_COPY));
    if (!chosen) return;
    const FileEntry& file = *chosen;
    flags_.fileSize = file.size;
    flags_.tooSmall = file.size > router_->contiguousFree();
    std::string source = selectedVolume();
    CCopyDlg dialog(this, hwnd(), flags_, fileNames(), file.name, source, router_->volumeNames(),
                    volumes_->currentIndex());
    if (dialog.exec() != QDialog::Accepted) return;
    std::string dest = dialog.destinationVolume();
    if (flags_.tooSmall && dest == source) return;  // the dialog has said so
    if (dest != source) {
        flags_.tooSmall = false;
        if (!nestedWait([&] { return router_->volume()->bAskContigFree(dest); })) return;
        if (flags_.tooSmall) {
            frameBox(*this, IDS_COPY_NO_ROOM, MB_OK | MB_ICONSTOP);
            return;
        }
    }
    if (!checkVolume(dest)) return;
    router_->volume()->vStartCopy(source, file.name, dest, dialog.destinationFile());
}

void CMainWindow::OnDelete() {
    auto file = fileToActOn(loadString(IDS_SELECT_DELETE));
    if (!file) return;
    std::string volume = selectedVolume();
    CDeleteDlg dialog(this, hwnd(), fileNames(), volume, file->name);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!checkVolume(volume)) return;
    router_->volume()->vStartDelete(volume, dialog.fileName());
}

std::optional<std::string> CMainWindow::confirmedVolume(const char* question) {
    std::string volume = selectedVolume();
    std::string text = question + volume + "?" + "\nThis may take several minutes.";
    if (frameBox(*this, text, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return std::nullopt;
    if (!checkVolume(volume)) return std::nullopt;
    return volume;
}

void CMainWindow::OnCompact() {
    if (auto volume = confirmedVolume("Do you really want to compact volume "))
        router_->volume()->vStartCompact(*volume);
}

void CMainWindow::OnFormat() {
    if (auto volume = confirmedVolume("Do you really want to format volume "))
        router_->volume()->vStartFormat(*volume);
}

bool CMainWindow::bGetLocalFileName(std::string& name, bool save) {
    QFileDialog dialog(this, kFileTitle, {}, kFileFilters);
    if (!save) {
        dialog.setObjectName("openDialog");
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOptions(QFileDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        name = dialog.selectedFiles().front().toStdString();
        return true;
    }
    // A name from the router stays a name: it cannot lead out of the chosen folder.
    std::string proposed = shortenDosName(safeLocalName(localNameOf(name)));
    dialog.setObjectName("saveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question is asked below, about the name that is really written.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog reads a typed name with '"' as a list of names: the name is taken whole
    // from its field.
    QStringList selected = dialog.selectedFiles();
    if (selected.isEmpty()) return false;
    QString chosen = selected.front();
    auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (field && field->text().contains('"'))
        chosen = dialog.directory().absoluteFilePath(field->text());
    std::filesystem::path path = chosen.toStdString();
    path = path.parent_path() / shortenDosName(path.filename().string());
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        frameBox(*this, path.string() + "\nis a folder. Choose the name of a file to save to.",
                 MB_OK | MB_ICONSTOP);
        return false;
    }
    if (std::filesystem::exists(path, ec) &&
        frameBox(*this, path.string() + "\n" + loadString(IDS_RUI_FILE_OVERWRITE),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    name = path.string();
    return true;
}

void CMainWindow::OnTftpGet() {
    auto chosen = fileToActOn("Please select a filename for TFTP Get");
    if (!chosen) return;
    const FileEntry& file = *chosen;
    std::string volume = selectedVolume();
    std::string local = file.name;
    if (!bGetLocalFileName(local, true) || !bEnoughDiskSpace(local, file.size)) return;
    vSetStatusText(IDS_TO_PC);
    vGrayCommands({ID_TFTP_GET});
    router_->bTftpGet(file.name, volume, local, file.size);
}

bool CMainWindow::bEnoughDiskSpace(const std::string& local, std::uint32_t size) {
    std::filesystem::path folder = std::filesystem::path(local).parent_path();
    auto free = freeBytesAt(folder.empty() ? "." : folder);
    if (!free) {
        messageBox(raw(hwnd()), "Invalid drive!", loadString(IDS_CAPTION), MB_OK | MB_ICONSTOP);
        return false;
    }
    if (*free < size) {
        frameBox(*this, IDS_GET_NO_ROOM, MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

void CMainWindow::OnTftpPut() {
    std::string local;
    if (!bGetLocalFileName(local, false)) return;
    std::string volume = selectedVolume();
    // The put check runs while the dialog is up: it marks a write-protected card.
    flags_.writeProtected = false;
    flags_.answerFailed = false;
    waitEnded_ = false;
    router_->volume()->setAction(Action::PutCheck);
    bool asked = router_->volume()->vRequestAccess(volume);
    CTftpPutDlg dialog(this, hwnd(), flags_, fileNames(), volume, proposedRouterName(local));
    if (dialog.exec() != QDialog::Accepted) return;
    if (asked && !waitEnded_) {
        ++nested_;
        waitUntil([this] { return waitEnded_ || closing_; }, currentClock().nowMs() + 120000);
        --nested_;
        if (closing_) return quit();  // the close that came during the wait
    }
    if (!asked || !waitEnded_ || flags_.answerFailed) {
        noAnswerBox(*this);
        return;
    }
    if (flags_.writeProtected) {
        frameBox(*this, IDS_PUT_PROTECTED, MB_OK | MB_ICONSTOP);
        flags_.writeProtected = false;
        return;
    }
    vSetStatusText(IDS_TO_ROUTER);
    vGrayCommands({ID_TFTP_PUT});
    router_->vTftpPut(local, volume, dialog.routerFile());
}

void CMainWindow::OnRefreshVolumeList() {
    flags_.noCardInRouter = false;
    command(ID_REFRESH_CURRENT)->setEnabled(true);
    vBeginWait();
    vSetStatusText(IDS_REFRESHING);
    volumes_->clear();
    clearFiles();
    router_->vRequestVolumeList();
}

void CMainWindow::OnRefreshCurrentVolume() {
    if (flags_.noCardInRouter) return;  // the command is off until the list is refreshed
    if (volumes_->currentIndex() < 0) {
        frameBox(*this, IDS_NO_CARD_ROUTER, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::string volume = selectedVolume();
    if (!checkVolume(volume)) return;
    clearFiles();
    router_->setCurrentVolume(volume);
    router_->volume()->vRefreshDirectory(volume);
    router_->volume()->vRequestSizes(volume);
}

}  // namespace veltrx::dravole
