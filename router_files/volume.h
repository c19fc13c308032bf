// CVolume: the file-system actions on one flash volume (copy, delete, compact, format),
// each started by SNMP sets and followed by a timer that polls the router until it has
// ended; and the small questions the main window asks first (is a card there, is it
// write-protected, how much contiguous space is free). The action field is the state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "router_files/frame_host.h"
#include "router_files/hidden_window.h"
#include "router_files/router_agent.h"

namespace veltrx::dravole {

constexpr UINT WM_VOLUME_ACTION_DONE = WM_USER + 0x13;  // 1043

// Reply numbers of the volume object and of the router window.
enum VolumeReply : UINT {
    kSizesReply = 1028,
    kDirectoryReply = 1029,
    kDirRefreshReply = 1030,
    kAccessReply = 1041,
    kCopyStarted = 1042,
    kRuiStateReply = 1044,
    kDeleteStarted = 1045,
    kCompactStarted = 1046,
    kPercentReply = 1047,
    kFsStateReply = 1048,
    kFormatStarted = 1049,
    kContigReply = 1055,
    kCheckReply = 1056,
};

enum class Action : std::uint16_t {
    None = 0,
    Copy = 1,
    Delete = 2,
    Compact = 3,
    Format = 4,
    Updating = 5,  // the router's MIB file system catches up after an action
    PutCheck = 6,
};

constexpr UINT kPollTimer = 1;
constexpr UINT kCopyPollMs = 1000, kCompactPollMs = 3000, kFormatPollMs = 5000;
// Polls in a row that the router leaves unanswered before the action is given up.
constexpr int kUnansweredPollLimit = 20;

class CVolume {
  public:
    CVolume(FrameHost& host, CRouterFileAgent& agent, HWND owner);
    bool bCreate(HWND parent);
    HWND hwnd() const { return window_ ? window_->hwnd() : kNoWindow; }

    void vStartCopy(const std::string& sourceVolume, const std::string& sourceFile,
                    const std::string& destVolume, const std::string& destFile);
    void vStartDelete(const std::string& volume, const std::string& file);
    void vStartCompact(const std::string& volume);
    void vStartFormat(const std::string& volume);
    // The questions: false when the request could not be sent (no reply will come).
    bool vRequestAccess(const std::string& volume);
    bool vCheckVolume(const std::string& volume);
    bool bAskContigFree(const std::string& volume);
    void vRefreshDirectory(const std::string& volume);
    void vRequestSizes(const std::string& volume);
    void vRequestDirectory(const std::string& volume);
    std::uint16_t iGetVolumeId() const { return volumeId_; }

    Action action() const { return action_; }
    void setAction(Action a) { action_ = a; }
    bool polling() const { return polling_; }

  private:
    LRESULT procedure(UINT message, WPARAM wParam, LPARAM lParam);
    void setVolume(const std::string& volume);
    int get(UINT reply, const char* names, int count, bool instance, HWND to = kNoWindow);
    int set(UINT reply, const char* name, const std::string& value, bool instance,
            HWND to = kNoWindow);
    void startPolling(UINT ms);
    void stopPolling();
    void startFailed(std::uint16_t status);
    void pollAnswered(std::uint16_t status);
    void OnAccessReply(std::uint16_t status, HGLOBAL block);
    void OnCopyStarted(std::uint16_t status);
    void OnDeleteStarted(std::uint16_t status);
    void OnCompactStarted(std::uint16_t status);
    void OnFormatStarted(std::uint16_t status);
    void OnTimer();
    void OnRuiStateReply(std::uint16_t status, HGLOBAL block);
    void OnPercentDoneReply(std::uint16_t status, HGLOBAL block);
    void OnFsStateReply(std::uint16_t status, HGLOBAL block);
    void OnContigFreeReply(std::uint16_t status, HGLOBAL block);
    void OnCheckReply(std::uint16_t status);

    FrameHost& host_;
    CRouterFileAgent& agent_;
    HWND owner_;
    std::unique_ptr<HiddenWindow> window_;
    std::string sourceVolume_, sourceFile_, destVolume_, destFile_;
    std::uint16_t volumeId_ = 0;
    Action action_ = Action::None;
    bool compactionDialog_ = false;
    bool polling_ = false;
    int unanswered_ = 0;
};

}  // namespace veltrx::dravole
