// The menu commands of the editor's frame: File, Edit, View, Load and Help.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTextDocument>

#include "platform/core/diagnostics.h"
#include "platform/ui/about_box.h"
#include "platform/ui/tips_toolbar.h"
#include "router_config/main_frame.h"
#include "router_config/text_views.h"

namespace veltrx::tolv {
namespace {

constexpr const char* kConfigFilter = "Config Files (*.cfg);;All Files (*.*)";
constexpr const char* kDocumentTitle = "Remote";
constexpr int kStatusMs = 5000;

}  // namespace

QAction* CTolvFrame::command(QMenu* menu, const QString& text, const char* name,
                             const QString& prompt, std::function<void()> run, QKeySequence key) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setStatusTip(prompt);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

void CTolvFrame::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    command(
        file, "&Save", "fileSave", "Save the remote file", [this] { save(false); },
        QKeySequence::Save);
    command(file, "Save &As...", "fileSaveAs", "Save the remote file with a new name",
            [this] { save(true); });
    file->addSeparator();
    command(
        file, "&Print...", "filePrint", "Print the configuration file", [this] { print(); },
        QKeySequence::Print);
    command(file, "P&rint Setup...", "filePrintSetup", "Change the printer and printing options",
            [this] {
                if (!printer_) printer_ = std::make_unique<QPrinter>();
                QPageSetupDialog(printer_.get(), this).exec();
            });
    file->addSeparator();
    command(file, "E&xit", "fileExit", "Quit the application; prompts to save the document",
            [this] { close(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    edits_.undo.push_back(command(
        edit, "&Undo", "editUndo", "Undo the last action",
        [this] { editPane(true, [](CTextPane& p) { p.undo(); }); }, QKeySequence::Undo));
    edit->addSeparator();
    edits_.cut.push_back(command(
        edit, "Cu&t", "editCut", kCutPrompt,
        [this] { editPane(true, [](CTextPane& p) { p.cut(); }); }, QKeySequence::Cut));
    edits_.copy.push_back(command(
        edit, "&Copy", "editCopy", kCopyPrompt,
        [this] { editPane(false, [](CTextPane& p) { p.copy(); }); }, QKeySequence::Copy));
    edits_.paste.push_back(command(
        edit, "&Paste", "editPaste", kPastePrompt,
        [this] { editPane(true, [](CTextPane& p) { p.paste(); }); }, QKeySequence::Paste));
    edits_.erase.push_back(command(edit, "&Delete", "editDelete", "Erase the selection", [this] {
        editPane(true, [](CTextPane& p) { p.textCursor().removeSelectedText(); });
    }));
    edit->addSeparator();
    command(
        edit, "&Find...", "editFind", "Find the specified text", [this] { find(false); },
        QKeySequence::Find);
    command(
        edit, "Find &Next", "editFindNext", "Repeat the last action",
        [this] {
            if (find_)
                onFind(ui::FindAction::FindNext, find_->request());
            else
                find(false);
        },
        QKeySequence::FindNext);
    command(
        edit, "R&eplace...", "editReplace", "Replace specific text with different text",
        [this] { find(true); }, QKeySequence(Qt::CTRL | Qt::Key_H));
    edit->addSeparator();
    command(
        edit, "Select &All", "editSelectAll", "Select the entire document",
        [this] { activePane()->selectAll(); }, QKeySequence::SelectAll);

    QMenu* view = menuBar()->addMenu("&View");
    QAction* bar = toolbar_->toggleViewAction();
    bar->setText("&Toolbar");
    bar->setObjectName("viewToolbar");
    bar->setStatusTip("Show or hide the toolbar");
    view->addAction(bar);
    QAction* status = command(view, "&Status Bar", "viewStatusBar", "Show or hide the status bar",
                              [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    status->setCheckable(true);
    status->setChecked(true);

    QMenu* load = menuBar()->addMenu("&Load");
    command(load, "To &Router", "loadToRouter", "Load configuration file to router",
            [this] { OnLoadToRouter(); });
    command(load, "To Router and &WriteMem", "loadToRouterWriteMem",
            "Load configuration file to router and do writeMem",
            [this] { OnLoadToRouterWriteMem(); });

    QMenu* help = menuBar()->addMenu("&Help");
    command(help, "&About Tolvane...", "helpAbout", kAboutPrompt, [this] { about(); });
}

void CTolvFrame::OnOpenLocalFile() {
    QFileDialog dialog(this, "Open", QString::fromStdString(start_.root), kConfigFilter);
    dialog.setObjectName("openLocalDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("cfg");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    openLocalFile(dialog.selectedFiles().front().toStdString());
}

bool CTolvFrame::openLocalFile(const std::string& path) {
    std::string why;
    if (!readConfigFile(path, why)) {
        messageBox(raw(hwnd()), "Failed to open config file", kTitle, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    localPath_ = path;
    updateViews(11);
    return true;
}

bool CTolvFrame::save(bool askName) {
    std::string path = documentPath_;
    if (askName || path.empty()) {
        QString suggested = QString::fromStdString(
            documentPath_.empty() ? start_.root + kDocumentTitle + ".cfg" : documentPath_);
        QFileDialog dialog(this, "Save As", suggested, kConfigFilter);
        dialog.setObjectName("saveAsDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("cfg");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().front().toStdString();
    }
    return saveTo(path);
}

bool CTolvFrame::saveTo(const std::string& path) {
    Bytes bytes = remote_->configBytes();
    if (auto error = writeConfigFile(path, bytes)) {
        messageBox(raw(hwnd()), "Unable to save the file.\n" + *error, kTitle,
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    documentPath_ = path;
    remote_->markSaved(std::move(bytes));
    statusBar()->showMessage(QString("Saved %1").arg(QString::fromStdString(path)), kStatusMs);
    return true;
}

bool CTolvFrame::askToSave() {
    if (!remote_->edited()) return true;
    std::string name =
        documentPath_.empty() ? kDocumentTitle : documentPath_.substr(documentPath_.rfind('/') + 1);
    switch (messageBox(raw(hwnd()), "Save changes to " + name + "?", kTitle,
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES:
            return save(false);
        case IDNO:
            return true;
        default:
            return false;
    }
}

void CTolvFrame::find(bool replace) {
    if (find_ && find_->replaces() != replace) find_->close();
    if (!find_) {
        find_ = new ui::FindDialog(
            this, replace, [this](ui::FindAction a, const ui::FindRequest& r) { onFind(a, r); });
        find_->setAttribute(Qt::WA_DeleteOnClose);
    }
    QString selected = activePane()->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        find_->setFindText(selected);
    find_->show();
    find_->raise();
    find_->activateWindow();
}

void CTolvFrame::onFind(ui::FindAction action, const ui::FindRequest& r) {
    // Replace works on the router's copy, the one pane that can be edited.
    CTextPane* pane = action == ui::FindAction::FindNext ? activePane() : remote_;
    QTextDocument::FindFlags flags;
    if (r.wholeWord) flags |= QTextDocument::FindWholeWords;
    if (r.matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (!r.down) flags |= QTextDocument::FindBackward;
    Qt::CaseSensitivity cs = r.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto notFound = [&] {
        QApplication::beep();
        statusBar()->showMessage(QString("Cannot find \"%1\"").arg(r.text), kStatusMs);
    };
    if (action == ui::FindAction::ReplaceAll) {
        QTextCursor at(pane->document());
        at.beginEditBlock();
        int count = 0;
        for (QTextCursor hit = pane->document()->find(r.text, 0, flags); !hit.isNull();
             hit = pane->document()->find(r.text, hit, flags)) {
            hit.insertText(r.replacement);
            ++count;
        }
        at.endEditBlock();
        if (count == 0) notFound();
        return;
    }
    if (action == ui::FindAction::Replace &&
        pane->textCursor().selectedText().compare(r.text, cs) == 0)
        pane->textCursor().insertText(r.replacement);
    if (!pane->find(r.text, flags)) notFound();
}

void CTolvFrame::print() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    QPrintDialog dialog(printer_.get(), this);
    dialog.setObjectName("printDialog");
    if (dialog.exec() != QDialog::Accepted) return;
    if (!printText(*printer_))
        messageBox(raw(hwnd()), "Unable to print.", kTitle, MB_OK | MB_ICONEXCLAMATION);
}

bool CTolvFrame::printText(QPrinter& printer) {
    QTextDocument copy;
    copy.setDefaultFont(remote_->font());
    copy.setPlainText(remote_->toPlainText());
    copy.print(&printer);
    return printer.printerState() != QPrinter::Error;
}

void CTolvFrame::about() {
    ui::showAboutBox(this, "About Tolvane", "tolv",
                     "Tolvane \u2014 the router configuration editor of Trellanor");
}

}  // namespace veltrx::tolv
