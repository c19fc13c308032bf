/*
 * Shows how far a compaction or transfer has come. run() resets the text and the bar and shows the
 * dialog, setPosition() moves it on, and end() hides it. Messages to the bar pass through send(),
 * which does nothing when the library gave no bar.
 */
#include "router_files/progress_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "router_files/dialogs.h"
#include "router_files/gauglet.h"

namespace veltrx::dravole {

CProgressDlg::CProgressDlg(QWidget* parent, const Library& gauglet) : QDialog(parent) {
    setObjectName("progressDialog");
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setObjectName("progressText");
    text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QString(40, 'x')));
    layout->addWidget(text_);
    auto create = gauglet.function<GaugletCreateFn>(kGaugletCreate);
    send_ = gauglet.function<GaugletSendFn>(kGaugletSend);
    // Without the create function there is no bar, yet the text and position() still work.
    bar_ = create ? create(this) : nullptr;
    if (bar_) layout->addWidget(bar_);
    setModal(true);
}

long CProgressDlg::send(unsigned message, unsigned long wParam) {
    return bar_ && send_ ? send_(bar_, message, wParam) : 0;
}

void CProgressDlg::run(ProgressMode mode, const std::string& text) {
    bool compacting = mode == ProgressMode::Compacting;
    setWindowTitle(compacting ? "Compacting" : "TFTP");
    text_->setText(QString::fromStdString(compacting ? text : "TFTP transfer in progress "));
    position_ = 0;
    send(PBM_SETRANGE, 100);
    send(PBM_SETPOS, 0);
    adjustSize();
    centreOnScreen(this);
    // open() returns at once, so the caller can go on to feed setPosition(); exec() would hold it
    // here.
    open();
}

void CProgressDlg::setPosition(int position) {
    // 130 counts as 100. The new text stays until the next run().
    if (position >= 100) {
        position = 100;
        text_->setText("Updating the MIB file system...");
    }
    position_ = position;
    // A negative position shows as 0 on the bar, though position() gives it back unchanged.
    send(PBM_SETPOS, static_cast<unsigned long>(position < 0 ? 0 : position));
}

void CProgressDlg::end() {
    if (isVisible()) done(QDialog::Accepted);
}

QString CProgressDlg::text() const {
    return text_->text();
}

void CProgressDlg::closeEvent(QCloseEvent* e) {
    // end() is not held up by this: done() hides the dialog without a close event.
    e->ignore();
}

}  // namespace veltrx::dravole
