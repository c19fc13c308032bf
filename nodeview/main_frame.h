// CMvMainFrame: the node view's window: the menus, the location bar with the monitor
// target, the statistic panel, the status bar with its seven panes, and one view at a time
// (concentrator or list), switched in place. It hands the document its timers, samples and
// database changes, and runs the close sequence once.
#pragma once

#include <QLabel>
#include <QToolBar>

#include <array>
#include <memory>

#include "nodeview/mgmt_doc.h"
#include "nodeview/target.h"
#include "nodeview/view_host.h"
#include "platform/ui/message_frame.h"

class QAction;

namespace veltrx::nodeview {

class CMvConcView;
class CMvListView;
class CMvSPanel;
class CMvToolBar;

constexpr const char* kFrameClass = "MvMainFrame";

class CMvMainFrame : public ui::MessageFrame, public DocumentHost, public ViewHost {
  public:
    CMvMainFrame();
    ~CMvMainFrame() override;

    // The document on the command line; false when it is refused.
    bool openDocument(std::string_view commandLine);
    CMvMgmtDoc* document() override { return doc_.get(); }
    void run(int command);
    bool busy() const { return busy_; }
    CMvConcView* concView() const { return conc_; }
    CMvListView* listView() const { return list_; }
    const CMvObject& target() const { return target_; }
    void closeForShutdown() override;

    // DocumentHost.
    HWND frameWindow() const override { return hwnd(); }
    std::vector<ViewOperations*> views() override;
    void setStatusText(int textId) override;
    void refreshPane(int paneId) override;
    void changeTarget() override;
    void setTitle(const std::string& title) override;
    // ViewHost.
    void postChangeTarget(int first, int second) override;
    void postCommand(int command) override;
    void changeStatusText(int text, int pane) override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    // A change of the desktop's palette: the button colours and brushes follow it.
    void changeEvent(QEvent* e) override;

  private:
    void buildMenus();
    void buildStatusBar();
    void switchView(int command);
    void onChangeTarget();
    void updateMenus();
    bool closeSequence();

    std::unique_ptr<CMvMgmtDoc> doc_;
    CMvConcView* conc_ = nullptr;
    CMvListView* list_ = nullptr;
    CMvToolBar* location_ = nullptr;
    CMvSPanel* panel_ = nullptr;
    std::array<QLabel*, 7> panes_{};
    std::map<int, QAction*> actions_;
    CMvObject target_;
    int viewCommand_ = 32780;
    bool busy_ = false;
    bool closePending_ = false;
    bool closed_ = false;
    unsigned changeTargetMessage_ = 0;
    unsigned statusTextMessage_ = 0;
    unsigned enterStateMessage_ = 0;
};

}  // namespace veltrx::nodeview
