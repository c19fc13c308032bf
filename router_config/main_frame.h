// CTolvFrame: the editor's main window for one router. Its message window (class
// "TolvPref") holds the router's address in its window words, so that a second start for
// the same router finds it. The router's copy and the local file side by side, the
// toolbar with drawn tips, a status bar above the panes and one below, and the exchange
// with the router behind the Load menu.
#pragma once

#include <QMenu>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "agent_server/agent_srv.h"
#include "platform/core/ini.h"
#include "platform/ui/find_dialog.h"
#include "platform/ui/message_frame.h"
#include "router_config/command_line.h"
#include "router_config/config_transfer.h"

class QLabel;
class QPrinter;
class QSplitter;
class QStatusBar;

namespace veltrx::ui {
class CTipsToolBar;
}

namespace veltrx::tolv {

class CRView;
class CLView;
class CTextPane;

constexpr const char* kFrameClass = "TolvPref";
constexpr const char* kTitle = "Tolvane";
constexpr const char* kPaneTitles = "LEFT: remote file          RIGHT: local file";
// The status prompts of the commands that both the menu and the toolbar give.
constexpr const char* kCutPrompt = "Cut the selection and put it on the Clipboard";
constexpr const char* kCopyPrompt = "Copy the selection and put it on the Clipboard";
constexpr const char* kPastePrompt = "Insert Clipboard contents";
constexpr const char* kAboutPrompt = "Display program information, version number and copyright";

enum TolvCommand : int {
    kLoadToRouter = 200,
    kLoadToRouterWriteMem = 201,
    kOpenLocalFile = 9,
};

// The router's address in window words 0 and 2, as the record holds its bytes.
std::uint16_t addressWord(const NETADDRESS& a, int offset);
bool sameRouter(HWND frame, const NETADDRESS& router);

// Seconds that the agent waits for an answer: the router answers writeNet only once the
// file has moved, so -t does not shorten it.
constexpr std::int16_t kAgentTimeout = 60;

struct TolvStart {
    TolvArgs args;
    std::string root;                           // the TFTP root
    std::int16_t agentTimeout = kAgentTimeout;  // the program keeps it; tests shorten it
};

class CTolvFrame : public ui::MessageFrame {
  public:
    explicit CTolvFrame(TolvStart start);
    ~CTolvFrame() override;
    // The translator, the agent and the first fetch (OnCreate's part after the windows):
    // false when the program cannot go on (its message was shown).
    bool OnCreate();

    CRView* remoteView() const { return remote_; }
    CLView* localView() const { return local_; }
    CConfigTransfer* transfer() const { return transfer_.get(); }
    const std::string& localPath() const { return localPath_; }

    // Load: the left pane into the local file, which the router then loads; the second
    // has the router save it as well.
    void OnLoadToRouter();
    void OnLoadToRouterWriteMem();
    void OnOpenLocalFile();
    // The chosen file on the right (hint 11); false after "Failed to open config file".
    bool openLocalFile(const std::string& path);
    bool save(bool askName);
    // The left pane into that file; false after its message.
    bool saveTo(const std::string& path);
    bool printText(QPrinter& printer);
    void onFind(ui::FindAction action, const ui::FindRequest& r);
    void closeWithoutAsking();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The left pane written to the file the router loads; false after its message.
    bool writeFileToLoad();
    void buildToolbar();
    void buildMenus();
    void buildStatusBars();
    QAction* command(QMenu* menu, const QString& text, const char* name, const QString& prompt,
                     std::function<void()> run, QKeySequence key = {});
    void onRemoteArrived();
    void updateViews(int hint);
    // The pane that had the focus last: the Edit commands, Find Next and the toolbar act on
    // it while the focus is in the find dialog or on the toolbar.
    CTextPane* activePane() const { return active_; }
    void paneFocused(CTextPane* pane);
    // Undo, Cut, Paste and Delete change only the router's copy; each follows its state.
    void updateEditCommands();
    // The edit on the active pane; one that changes text only on the router's copy.
    void editPane(bool changes, const std::function<void(CTextPane&)>& edit);
    void find(bool replace);
    void print();
    void about();
    bool askToSave();

    TolvStart start_;
    IniFile profile_;
    ConfigPaths paths_;
    std::string localPath_;
    std::string documentPath_;  // where Save writes; empty until Save As
    QSplitter* splitter_ = nullptr;
    CRView* remote_ = nullptr;
    CLView* local_ = nullptr;
    CTextPane* active_ = nullptr;
    struct EditCommands {
        std::vector<QAction*> undo, cut, copy, paste, erase;  // menu and toolbar
    } edits_;
    QStatusBar* top_ = nullptr;
    ui::CTipsToolBar* toolbar_ = nullptr;
    QPointer<ui::FindDialog> find_;
    std::unique_ptr<QPrinter> printer_;
    HWND translator_ = kNoWindow;
    std::unique_ptr<CAgentSrv> agent_;
    std::unique_ptr<CConfigTransfer> transfer_;
    bool closing_ = false;
};

}  // namespace veltrx::tolv
