// What the router window, the volume object and the TFTP object ask of the main window:
// its flags, status text, cursors, controls and progress dialog. The main window is one;
// tests give a host of their own, so that the logic runs without widgets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/messaging/handles.h"
#include "router_files/listing.h"

namespace veltrx::dravole {

// Commands of the menu, the toolbar and the accelerators.
enum CommandId : int {
    ID_FILE_COPY = 2,
    ID_FILE_DELETE = 3,
    ID_FILE_COMPACT = 4,
    ID_FILE_FORMAT = 5,
    ID_FILE_EXIT = 6,
    ID_HELP_KEY = 7,
    ID_APP_ABOUT = 8,
    ID_REFRESH_LIST = 9,
    ID_REFRESH_CURRENT = 10,
    ID_TFTP_GET = 11,
    ID_TFTP_PUT = 12,
    ID_HELP_INDEX = 57666,
};

struct FrameFlags {
    bool tooSmall = false;  // the file does not fit the destination
    bool copyDeleteDisabled = false;
    bool compactFormatDisabled = false;
    bool tftpGetDisabled = false;
    bool tftpPutDisabled = false;
    bool writeProtected = false;  // set by the put check
    std::uint32_t fileSize = 0;
    bool cardPresent = false;  // set by the volume check
    bool noCardInRouter = false;
    bool busy = false;
    // Set when the question a nested wait waits for got no usable answer: nothing starts.
    bool answerFailed = false;
};

enum class ProgressMode { Compacting = 1, Tftp = 2 };

class FrameHost {
  public:
    virtual ~FrameHost() = default;
    virtual FrameFlags& flags() = 0;
    // The owner of boxes.
    virtual HWND frameWindow() const = 0;
    virtual void vSetStatusText(int stringId) = 0;
    virtual void vBeginWait() = 0;
    virtual void vEndWait() = 0;
    virtual void vSetBusy() = 0;
    virtual void vClearBusy() = 0;
    virtual void vEnableCommands(std::initializer_list<int> ids) = 0;
    virtual void vGrayCommands(std::initializer_list<int> ids) = 0;
    virtual void showSizes(const std::string& total, const std::string& free,
                           const std::string& contiguous) = 0;
    virtual void clearFiles() = 0;
    virtual void addFile(const FileEntry& file) = 0;
    virtual std::size_t fileCount() const = 0;
    virtual void clearVolumes() = 0;
    virtual void addVolume(const std::string& name) = 0;
    virtual void selectVolume(int index) = 0;
    // WM_UPDATE_MENUS, after a directory listing.
    virtual void updateMenus() = 0;
    virtual void refreshVolumeList() = 0;
    virtual void refreshCurrentVolume() = 0;
    // Ends the nested wait of the main window (the reply it waited for came).
    virtual void endNestedWait() = 0;
    // The window is being closed (Exit, the suite shutdown, a signal): no more boxes.
    virtual bool closing() const { return false; }
    // The program ends (a router model it does not support).
    virtual void quit() = 0;
    virtual void openProgress(ProgressMode mode, const std::string& text) = 0;
    virtual void setProgress(int position) = 0;
    virtual void closeProgress() = 0;
};

// A box under the program's caption.
int frameBox(FrameHost& host, const std::string& text, unsigned flags);
int frameBox(FrameHost& host, int stringId, unsigned flags);
// The box of a question or action whose reply never came.
void noAnswerBox(FrameHost& host);

}  // namespace veltrx::dravole
