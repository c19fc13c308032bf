// CMainWindow: the router file manager's window. The volume box, the three size fields
// and the file list of the current volume, the toolbar with its tips, the status bar and
// the menu; it turns commands into requests of the router window, the volume object and
// the TFTP object, and waits (dispatching) where a command needs the router's answer.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMap>

#include <memory>
#include <string>

#include "platform/core/library.h"
#include "platform/ui/message_frame.h"
#include "platform/ui/tips_toolbar.h"
#include "router_files/file_list.h"
#include "router_files/frame_host.h"
#include "router_files/progress_dialog.h"
#include "router_files/router_wnd.h"

class QAction;
class QMenu;

namespace veltrx::dravole {

constexpr const char* kFrameClass = "DravoleFrame";
constexpr UINT WM_UPDATE_MENUS = WM_USER + 0x29;  // 1065

class CMainWindow : public ui::MessageFrame, public FrameHost {
  public:
    CMainWindow(const std::string& address, const Library& gauglet);
    ~CMainWindow() override;
    // Connects to the router; false when the start fails (the program then ends).
    bool create(const std::string& community);
    void run(int command);

    // FrameHost
    FrameFlags& flags() override { return flags_; }
    HWND frameWindow() const override { return hwnd(); }
    void vSetStatusText(int stringId) override;
    void vBeginWait() override;
    void vEndWait() override;
    void vSetBusy() override;
    void vClearBusy() override;
    void vEnableCommands(std::initializer_list<int> ids) override;
    void vGrayCommands(std::initializer_list<int> ids) override;
    void showSizes(const std::string& total, const std::string& free,
                   const std::string& contiguous) override;
    void clearFiles() override;
    void addFile(const FileEntry& file) override;
    std::size_t fileCount() const override;
    void clearVolumes() override;
    void addVolume(const std::string& name) override;
    void selectVolume(int index) override;
    void updateMenus() override;
    void refreshVolumeList() override;
    void refreshCurrentVolume() override;
    void endNestedWait() override { waitEnded_ = true; }
    bool closing() const override { return closing_; }
    void quit() override;
    void openProgress(ProgressMode mode, const std::string& text) override;
    void setProgress(int position) override;
    void closeProgress() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    void buildToolbar();
    void vLayoutControls();
    QAction* command(int id) const { return actions_.value(id, nullptr); }
    bool* disabledFlag(int id);
    // Sends one question and dispatches until its reply ends the wait; false when it
    // could not be asked, was not answered, or the window closes meanwhile.
    bool nestedWait(const std::function<bool()>& ask);
    bool checkVolume(const std::string& volume);
    // A copy, delete, compaction or format is being polled to its end.
    bool actionRunning() const;
    std::string selectedVolume() const;
    // The selected file; nullopt when no row is selected.
    std::optional<FileEntry> selectedFile() const;
    // The selected file, unless no row is selected (the box of noSelection) or its name
    // may have been cut.
    std::optional<FileEntry> fileToActOn(const std::string& noSelection);
    std::vector<std::string> fileNames() const;
    // The file dialog of a local file: to open one to send (name is only out), or to save
    // a file from the router (name is the router file's on the way in). The chosen local
    // path comes out in name; false for Cancel.
    bool bGetLocalFileName(std::string& name, bool save);
    // Whether the folder of the local path has room for size bytes; a box says why not.
    bool bEnoughDiskSpace(const std::string& local, std::uint32_t size);
    // The selected volume once the user agreed to the question and a card is in it.
    std::optional<std::string> confirmedVolume(const char* question);

    void OnVolumeSelected();
    void OnCopy();
    void OnDelete();
    void OnCompact();
    void OnFormat();
    void OnTftpGet();
    void OnTftpPut();
    void OnRefreshVolumeList();
    void OnRefreshCurrentVolume();

    std::string address_;
    const Library& gauglet_;
    FrameFlags flags_;
    std::unique_ptr<CRouterWnd> router_;
    CTabListBox* files_ = nullptr;
    QComboBox* volumes_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* free_ = nullptr;
    QLabel* contiguous_ = nullptr;
    ui::CTipsToolBar* toolbar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QMap<int, QAction*> actions_;
    CProgressDlg* progress_ = nullptr;
    int waitDepth_ = 0;
    int nested_ = 0;
    bool waitEnded_ = false;
    bool closing_ = false;
    bool selecting_ = false;
};

}  // namespace veltrx::dravole
