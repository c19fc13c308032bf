// The alarm manager's window: the grid of alarms, the tips toolbar, the status bar, the
// floating menu, and the messages of the trap store and the suite.
#pragma once

#include <QMenu>
#include <QPrinter>
#include <QStatusBar>

#include <map>
#include <memory>

#include "alarms/alarm_rows.h"
#include "alarms/command_line.h"
#include "alarms/row_output.h"
#include "alarms/row_sort.h"
#include "alarms/trap_delete.h"
#include "platform/core/ini.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/message_frame.h"
#include "platform/ui/tips_toolbar.h"

namespace veltrx::alarms {

constexpr const char* kUnfilteredClass = "BellomarClass";
constexpr const char* kFilteredClass = "BellomarClassEx";
constexpr const char* kTitle = "Alarm Manager";

enum Command : int {
    kRunPing = 0x8003,
    kRunTandrevo = 0x8004,
    kSelectAll = 0x8005,
    kDeselectAll = 0x8006,
    kSaveTraps = 0x8007,
    kPrintTraps = 0x8008,
    kDeleteTraps = 0x8009,
    kSortDialog = 0x800A,
    kTrapHelp = 0x800B,
    kAppAbout = 0xE140,  // the About box
};

class CMainFrame : public ui::MessageFrame {
  public:
    explicit CMainFrame(AlarmFilter filter);
    ~CMainFrame() override;
    // Registers with the trap store; false when it refused ("Unable to register trap").
    bool registerTraps();
    // A command of the toolbar, the floating menu or a WM_COMMAND from another process.
    void run(int command);
    // Prints the selected rows, or all when none is selected; false when nothing printed.
    bool printRows(QPrinter& printer);
    CMySpread& rows() { return *rows_; }
    // The suite's shutdown or a signal: the unfiltered instance closes too.
    void closeForShutdown() override;

    // "About Alarm Manager" (the frame's context menu offers it).
    void OnAppAbout();

  protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

  private:
    void buildToolbar();
    void vBuildFloatingMenu();
    void sizeToColumns();
    // Expands the launch template of the command key for a row and starts it.
    void vLaunchCommand(const std::string& commandKey, int row);
    void OnRunPing();
    void OnRunTandrevo();
    void OnSelectAll();
    void OnDeselectAll();
    void OnDeleteTraps();
    void OnSaveTraps();
    void OnPrintTraps();
    void OnTrapHelp();
    // Floating menu item k: its FloatingMenu key, read again, names the command key.
    void vRunFloatingMenuItem(int key);
    void sortDialog();
    // WM_TRAP_NOTIFY: the trap block in the low word.
    LRESULT OnTrapNotify(LPARAM lParam);
    // WM_QVRX_TRAP_CHANGE: another instance deleted traps; its own broadcast is ignored.
    LRESULT OnTrapChange(WPARAM wParam);
    void vSetStatusText(const QString& text) { statusBar()->showMessage(text); }
    std::string deviceName(const std::string& address);

    AlarmFilter filter_;
    IniFile ini_;
    ui::GridModel grid_;
    std::unique_ptr<CMySpread> rows_;
    ui::GridView* view_ = nullptr;
    ui::CTipsToolBar* toolbar_ = nullptr;
    QMenu floating_;
    int menuRow_ = -1;
    SortKeys sortKeys_;
    std::map<std::string, std::string> names_;
    bool registered_ = false;
    bool closing_ = false;
};

}  // namespace veltrx::alarms
