// The report manager's window: the report list, its menus, toolbar with bubble help,
// accelerators and two-pane status bar, the Find dialog, help by command, the about box,
// and the close question that stops the collections.
#pragma once

#include <QAction>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/grid_view.h"
#include "platform/ui/message_frame.h"
#include "platform/ui/tips_toolbar.h"
#include "report_manager/find_dialog.h"
#include "report_manager/report_commands.h"
#include "report_manager/report_list.h"

class QMenu;

namespace veltrx::zeda {

constexpr const char* kFrameClass = "CorvaneZedaMain";
constexpr int kFrameWidth = 620;
constexpr int kFrameHeight = 370;

class CMainFrame : public ui::MessageFrame {
  public:
    CMainFrame();
    ~CMainFrame() override;

    // A command of the menus, the toolbar, an accelerator or another process.
    void run(int command);
    CZedaView& list() { return list_; }
    ui::GridView* view() const { return view_; }
    QAction* action(int command) const;
    QString statusPane(int pane) const;
    // The save dialog's answer in tests: a path, or empty for Cancel.
    void setSavePathForTests(std::optional<std::string> path) { testSavePath_ = std::move(path); }
    // The report display's start in tests: it hears the program and its argument.
    using Starter = std::function<unsigned(const std::string& program, const std::string& arg)>;
    void setStarterForTests(Starter start) { testStart_ = std::move(start); }
    // Ends without the question (a signal): the collections stop first.
    void closeWithoutQuestion();
    void closeForShutdown() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildActions();
    void buildMenus();
    void buildToolbar();
    void layOutColumns();
    void updateCommands();
    void showCurrent();  // the view's current cell into the selected row, or none
    void showHelp(int context, unsigned command);
    // The command of a mouse event on the toolbar or a menu, -1 for none.
    int commandAtClick(QObject* watched, QEvent* event) const;
    void OnFindReport();
    void about();
    void vSetStatusPane(int pane, const QString& text);
    std::optional<std::string> askSavePath();
    // While a command runs (its dialog, or a service call that waits on the loop), a close,
    // a suite shutdown or a signal waits for it; the strongest request is kept.
    enum class Ending { None, Close, Shutdown, Terminate };
    bool busy() const;
    void defer(Ending ending);
    void endAsRequested();

    ui::GridModel grid_;
    CZedaView list_;
    std::unique_ptr<ReportCommands> commands_;
    ui::GridView* view_ = nullptr;
    ui::CTipsToolBar* toolbar_ = nullptr;
    QLabel* panes_[2] = {};
    std::map<int, QAction*> actions_;
    QPointer<FindDialog> find_;
    std::optional<std::string> testSavePath_;
    Starter testStart_;
    int minimumListWidth_ = 0;
    bool helpMode_ = false;
    bool shutdownAsked_ = false;
    bool closing_ = false;
    int commandDepth_ = 0;
    Ending pending_ = Ending::None;
};

}  // namespace veltrx::zeda
