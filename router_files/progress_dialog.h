// CProgressDlg (103): a compaction's or a transfer's progress, on GAUGLET's bar. Its owner
// ends it; Esc and Cancel do nothing.
#pragma once

#include <QDialog>

#include "platform/core/library.h"
#include "router_files/frame_host.h"

class QLabel;

namespace veltrx::dravole {

class CProgressDlg : public QDialog {
  public:
    CProgressDlg(QWidget* parent, const Library& gauglet);
    // Shown window-modal: the main window's commands wait while it is up.
    void run(ProgressMode mode, const std::string& text);
    void setPosition(int position);
    void end();
    int position() const { return position_; }
    QString text() const;

  protected:
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;

  private:
    long send(unsigned message, unsigned long wParam);
    QWidget* bar_ = nullptr;
    QLabel* text_ = nullptr;
    long (*send_)(QWidget*, unsigned, unsigned long) = nullptr;
    int position_ = 0;
};

}  // namespace veltrx::dravole
