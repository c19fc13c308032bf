// The "Node Security" pop-up of one Token Ring hub: the node security mode and action in
// two combo boxes, Validate and Apply, the table of allowed nodes in a grid, and a status
// strip at the bottom. The dialog has an agent of its own, aimed at its hub with the
// pop-up's communities, so every request it makes reaches that hub whatever other pop-ups
// are open.
#pragma once

#include <QDialog>

#include <memory>

#include "node_security/security_mode.h"
#include "node_security/status_strip.h"
#include "node_security/table_walk.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/message_window.h"

class QComboBox;
class QLabel;
class QPushButton;
class CAgentSrv;

namespace veltrx::ui {
class GridView;
}

namespace veltrx::kestova {

class CTblDlg : public QDialog {
  public:
    // desc stays the tag's; the agent must outlive the dialog.
    CTblDlg(CAgentSrv& agent, HGLOBAL desc);
    ~CTblDlg() override;

    // False when the description cannot be read (the window is then gone).
    bool OnInitDialog();
    void OnValidate();
    void OnApply();
    bool hasWindow() const { return open_; }

    CTableWalk& walk() { return *walk_; }
    CSecurityMode& mode() { return *mode_; }
    ui::GridModel& grid() { return grid_; }
    HWND replyWindow() const { return window_.hwnd(); }
    // What the status strip shows now.
    StripState strip() const;
    // The title made from the description: "title - device" and the instance parts.
    static std::string titleOf(const TAGHEAD& head);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

  private:
    QRect dialogUnits(int x, int y, int w, int h) const;
    void vDrawStatusStrip(QPainter& dc);
    void showMode();
    void vFitColumns();
    int vMeasureGrid() const;
    void shrinkToGrid();
    void widenTo(int pixels);
    void resizeSelf(QSize size);
    void widenToColumns();
    void sendRequests();

    CAgentSrv& agent_;
    HGLOBAL desc_;
    ui::GridModel grid_;
    ui::MessageWindow window_;
    std::unique_ptr<CTableWalk> walk_;
    std::unique_ptr<CSecurityMode> mode_;
    ui::GridView* view_ = nullptr;
    QComboBox* security_ = nullptr;
    QComboBox* action_ = nullptr;
    QPushButton* validate_ = nullptr;
    QPushButton* apply_ = nullptr;
    QLabel* listLabel_ = nullptr;
    bool open_ = false;
    bool userSized_ = false;
    bool resizingSelf_ = false;
};

}  // namespace veltrx::kestova
