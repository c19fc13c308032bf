// CRouterWnd: the link to the one router. It opens the translator, creates the router
// agent, the volume object and the TFTP object, checks the model, lists the volumes and
// fills the main window's sizes and file list, and follows the end of volume actions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agent_server/mib_query.h"
#include "platform/core/netaddress.h"
#include "router_files/frame_host.h"
#include "router_files/hidden_window.h"
#include "router_files/listing.h"
#include "router_files/router_agent.h"
#include "router_files/tftp_transfer.h"
#include "router_files/volume.h"

namespace veltrx::dravole {

enum RouterReply : UINT { kModelCheckReply = 1025, kVolumeListReply = 1026 };
constexpr std::int16_t kRouterTimeout = 7;
constexpr std::uint16_t kRouterAgentType = 5;

class CRouterWnd {
  public:
    explicit CRouterWnd(FrameHost& host);
    ~CRouterWnd();
    CRouterWnd(const CRouterWnd&) = delete;
    CRouterWnd& operator=(const CRouterWnd&) = delete;

    bool bCreate(const std::string& address, const std::string& community, HWND parent);
    void vRequestVolumeList();
    bool bTftpGet(const std::string& routerFile, const std::string& volume,
                  const std::string& localFile, std::uint32_t size);
    void vTftpPut(const std::string& localFile, const std::string& volume,
                  const std::string& routerFile);
    // The window that owns the agent closes: a check that waits ends.
    void vAbort();

    HWND hwnd() const { return window_ ? window_->hwnd() : kNoWindow; }
    CVolume* volume() const { return volume_.get(); }
    CTFTP* tftp() const { return tftp_.get(); }
    CRouterFileAgent* agent() const { return agent_.get(); }
    const std::string& addressText() const { return addressText_; }
    const std::string& currentVolume() const { return currentVolume_; }
    void setCurrentVolume(const std::string& v) { currentVolume_ = v; }
    const std::string& volumeNames() const { return volumeNames_; }
    std::uint32_t contiguousFree() const { return contiguousFree_; }

  private:
    bool bConnect();
    LRESULT procedure(UINT message, WPARAM wParam, LPARAM lParam);
    // A walk that filled its result area goes on; true when it did (the block is used).
    bool continueWalk(UINT reply, std::uint16_t status, HGLOBAL block,
                      std::vector<agent::MibRow>& rows);
    void failed();
    void OnModelCheckReply(std::uint16_t status, HGLOBAL block);
    void OnVolumeListReply(const std::vector<agent::MibRow>& rows);
    void OnVolumeSizeReply(std::uint16_t status, HGLOBAL block);
    void OnDirectoryReply(const std::vector<agent::MibRow>& rows);
    void OnActionDone(WPARAM finished, LPARAM action);

    FrameHost& host_;
    NETADDRESS target_{};
    std::string readCommunity_, writeCommunity_;
    bool translatorOpen_ = false;
    ModelKind model_ = ModelKind::Unknown;
    std::string addressText_;
    std::unique_ptr<HiddenWindow> window_;
    std::unique_ptr<CRouterFileAgent> agent_;
    std::unique_ptr<CVolume> volume_;
    std::unique_ptr<CTFTP> tftp_;
    std::string volumeNames_;
    std::uint32_t fileCount_ = 0;
    std::string currentVolume_;
    std::uint32_t contiguousFree_ = 0;
    std::vector<agent::MibRow> walkRows_;
};

}  // namespace veltrx::dravole
