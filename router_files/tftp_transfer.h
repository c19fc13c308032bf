// CTFTP: a file moved between this machine and a router's flash by the TFTP client
// program. The router's TFTP service is switched on for the transfer when it was off
// (kxTftpDisable), the client reports bytes and its end to this window, and the service
// goes back to what it was on every path: the client cannot start, fails, or is killed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "router_files/frame_host.h"
#include "router_files/hidden_window.h"
#include "router_files/router_agent.h"

namespace veltrx::dravole {

enum TftpReply : UINT {
    kTftpStateReply = 1052,
    kStartClient = 1053,
    kDirRefreshReplyOfTftp = 1030
};
constexpr std::int32_t kTftpEnabled = 1;
// After the client ended, how long its last messages may take to arrive.
constexpr UINT kClientGoneTimer = 2, kClientGoneMs = 1500;

enum class TransferState : std::uint16_t { Idle = 1, Get = 2, Put = 3 };

// The client's switches for a transfer: names and paths are whole words, quoted, so that
// no name can change the command.
std::vector<std::string> clientArguments(TransferState state, const std::string& host,
                                         const std::string& volume, const std::string& routerFile,
                                         const std::string& localFile, std::uint16_t window);
// The bar's position: bytes of size, in per cent, 100 for an empty file.
int progressPosition(std::uint64_t bytes, std::uint64_t size);
// What the client's WM_KXTFTP_DONE wParam says went wrong: the outcome in the low byte,
// the router's TFTP error in the high byte.
std::string clientFailureText(unsigned done);

class CTFTP {
  public:
    CTFTP(FrameHost& host, CRouterFileAgent& agent, HWND routerWindow);
    ~CTFTP();
    HWND hwnd() const { return window_ ? window_->hwnd() : kNoWindow; }

    bool bGet(const std::string& host, const std::string& volume, const std::string& routerFile,
              const std::string& localFile, std::uint32_t size);
    void vPut(const std::string& host, const std::string& volume, const std::string& routerFile,
              const std::string& localFile, std::uint32_t contiguousFree);
    TransferState state() const { return state_; }

  private:
    LRESULT procedure(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTftpStateReply(std::uint16_t status, HGLOBAL block);
    void OnStartClient(std::uint16_t status, HGLOBAL block);
    void OnTransferDone(unsigned outcome);
    void OnTransferBytes(std::uint32_t bytes);
    void watchClient(pid_t pid);
    void unwatchClient();
    // The end of a transfer, or of one that never began: switch back, commands back.
    void finish(bool started);
    // The question about the router's TFTP service could not be sent or was not answered.
    void cannotAskService();
    void reset();

    FrameHost& host_;
    CRouterFileAgent& agent_;
    std::unique_ptr<HiddenWindow> window_;
    TransferState state_ = TransferState::Idle;
    std::int32_t previous_ = kTftpEnabled;
    std::string routerHost_, volume_, routerFile_, localFile_;
    double fileSize_ = 0;
    UINT doneMessage_ = 0, bytesMessage_ = 0;
    int clientFd_ = -1;
    bool clientRunning_ = false;
};

}  // namespace veltrx::dravole
