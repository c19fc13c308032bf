#include "router_files/tftp_transfer.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "agent_server/mib_query.h"
#include "platform/core/command_words.h"
#include "platform/core/diagnostics.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/timers.h"
#include "router_files/strings.h"
#include "services/mib/fentor.h"

namespace veltrx::dravole {
namespace {

constexpr const char* kClient = "CVTFTP.EXE";
constexpr const char* kClientTimeout = "1.5";

}  // namespace

std::vector<std::string> clientArguments(TransferState state, const std::string& host,
                                         const std::string& volume, const std::string& routerFile,
                                         const std::string& localFile, std::uint16_t window) {
    std::string remote = quoteWord(volume + ":" + routerFile);
    std::string command = state == TransferState::Get
                              ? "get " + remote + " " + quoteWord(localFile)
                              : "put " + quoteWord(localFile) + " " + remote;
    return {"-h", host, "-T", kClientTimeout, "-c", command, "-P", std::to_string(window)};
}

int progressPosition(std::uint64_t bytes, std::uint64_t size) {
    if (size == 0) return 100;
    return static_cast<int>(static_cast<double>(bytes) / static_cast<double>(size) * 100);
}

namespace {

const char* refusalText(unsigned error) {
    switch (error) {
        case 1:
            return " (it has no such file)";
        case 2:
            return " (access violation)";
        case 3:
            return " (the flash card is full)";
        case 4:
            return " (illegal operation)";
        case 5:
            return " (unknown transfer)";
        case 6:
            return " (the file exists)";
        case 7:
            return " (no such user)";
        default:
            return "";
    }
}

}  // namespace

std::string clientFailureText(unsigned done) {
    unsigned outcome = done & 0xFF;
    switch (outcome) {
        case 1:
            return "the TFTP client did not understand its command";
        case 2:
            return "the local file could not be read or written";
        case 3:
            return "the router did not answer";
        case 4:
            return std::string("the router refused the transfer") + refusalText(done >> 8 & 0xFF);
        case 5:
            return "the transfer broke off";
        default:
            return "the TFTP client ended before the transfer did";
    }
}

namespace {
constexpr const char* kServiceUnreadable =
    "The router's TFTP service cannot be read, so no file is transferred.";
}  // namespace

CTFTP::CTFTP(FrameHost& host, CRouterFileAgent& agent, HWND routerWindow)
    : host_(host), agent_(agent) {
    doneMessage_ = RegisterWindowMessage("WM_KXTFTP_DONE");
    bytesMessage_ = RegisterWindowMessage("WM_KXTFTP_BYTES");
    window_ = std::make_unique<HiddenWindow>(
        routerWindow, "CTFTP", [this](UINT m, WPARAM w, LPARAM l) { return procedure(m, w, l); });
}

CTFTP::~CTFTP() {
    unwatchClient();
}

bool CTFTP::bGet(const std::string& host, const std::string& volume, const std::string& routerFile,
                 const std::string& localFile, std::uint32_t size) {
    routerHost_ = host, volume_ = volume, routerFile_ = routerFile, localFile_ = localFile;
    fileSize_ = size;
    state_ = TransferState::Get;
    int rc = agent_.iGetRouterObjects(kTftpStateReply, "kxTftpDisable", 1, RK_GET, nullptr, hwnd());
    if (rc != 0) cannotAskService();
    return rc == 0;
}

void CTFTP::vPut(const std::string& host, const std::string& volume, const std::string& routerFile,
                 const std::string& localFile, std::uint32_t contiguousFree) {
    routerHost_ = host, volume_ = volume, routerFile_ = routerFile, localFile_ = localFile;
    state_ = TransferState::Put;
    struct stat st {};
    if (::stat(localFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        frameBox(host_, "Cannot read " + localFile + ".", MB_OK | MB_ICONSTOP);
        finish(false);
        return;
    }
    if (static_cast<std::uint64_t>(st.st_size) > contiguousFree) {
        frameBox(host_, IDS_PUT_NO_ROOM, MB_OK | MB_ICONSTOP);
        finish(false);
        return;
    }
    fileSize_ = static_cast<double>(st.st_size);
    if (agent_.iGetRouterObjects(kTftpStateReply, "kxTftpDisable", 1, RK_GET, nullptr, hwnd()) != 0)
        cannotAskService();
}

void CTFTP::cannotAskService() {
    frameBox(host_, kServiceUnreadable, MB_OK | MB_ICONSTOP);
    finish(false);
}

LRESULT CTFTP::procedure(UINT m, WPARAM w, LPARAM l) {
    auto lp = static_cast<std::uint32_t>(l);
    HGLOBAL block = toBlock(lp >> 16);
    auto status = static_cast<std::uint16_t>(w);
    if (m == kTftpStateReply) {
        OnTftpStateReply(status, block);
    } else if (m == kStartClient) {
        OnStartClient(status, block);
    } else if (m == kDirRefreshReplyOfTftp) {
        if (block != kNoBlock) vFreeSnmpHandle(block);
    } else if (m == doneMessage_ && doneMessage_) {
        OnTransferDone(static_cast<unsigned>(w));
    } else if (m == bytesMessage_ && bytesMessage_) {
        OnTransferBytes(static_cast<std::uint32_t>(l));
    } else if (m == WM_TIMER && w == kClientGoneTimer) {
        KillTimer(hwnd(), kClientGoneTimer);
        // The client ended without saying so (killed): the transfer is over all the same.
        if (state_ != TransferState::Idle && clientRunning_) OnTransferDone(0xFFFF);
    } else {
        return DefWindowProc(hwnd(), m, w, l);
    }
    return 0;
}

void CTFTP::OnTftpStateReply(std::uint16_t status, HGLOBAL block) {
    std::optional<std::uint32_t> value;
    if (status == 0 && block != kNoBlock) {
        auto rows = agent::readRows(mib::ReplyView(block), false);
        if (rows && !rows->front().values.empty())
            if (auto n = rows->front().values.begin()->second.number)
                value = static_cast<std::uint32_t>(*n);
    }
    if (block != kNoBlock) vFreeSnmpHandle(block);
    if (state_ == TransferState::Idle) return;
    if (!value) {
        return cannotAskService();
    }
    previous_ = static_cast<std::int32_t>(*value);
    if (previous_ == kTftpEnabled) {
        PostMessage(hwnd(), kStartClient, 0, 0);
        return;
    }
    if (agent_.iSetRouterObjects(kStartClient, "kxTftpDisable", "enabled", 1, nullptr, hwnd()) !=
        0) {
        previous_ = kTftpEnabled;  // nothing was switched
        frameBox(host_,
                 "The router's TFTP service cannot be switched on, so no file is transferred.",
                 MB_OK | MB_ICONSTOP);
        finish(false);
    }
}

void CTFTP::OnStartClient(std::uint16_t status, HGLOBAL block) {
    if (block != kNoBlock) vFreeSnmpHandle(block);
    if (state_ == TransferState::Idle) return;
    if (status != 0) {
        frameBox(host_,
                 "The router's TFTP service cannot be switched on, so no file is transferred.",
                 MB_OK | MB_ICONSTOP);
        return finish(false);
    }
    auto program = resolveProgram(kClient);
    StartResult started;
    if (program)
        started = startProgram(
            program->string(),
            clientArguments(state_, routerHost_, volume_, routerFile_, localFile_, raw(hwnd())));
    if (!started) {
        debugOutput("CTFTP: " + (program ? started.error : std::string("no TFTP client")) + "\n");
        frameBox(host_, "Could not WinExec TFTP application.", MB_OK | MB_ICONSTOP);
        return finish(false);
    }
    watchClient(started.pid);
    host_.openProgress(ProgressMode::Tftp, "TFTP transfer in progress ");
}

void CTFTP::watchClient(pid_t pid) {
    clientRunning_ = true;
    clientFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (clientFd_ < 0) return;  // an older kernel: the client's own end message must do
    watchDescriptor(clientFd_, [this] {
        unwatchClient();
        SetTimer(hwnd(), kClientGoneTimer, kClientGoneMs);
    });
}

void CTFTP::unwatchClient() {
    if (clientFd_ >= 0) {
        unwatchDescriptor(clientFd_);
        ::close(clientFd_);
    }
    clientFd_ = -1;
}

void CTFTP::OnTransferBytes(std::uint32_t bytes) {
    if (state_ == TransferState::Idle) return;
    host_.setProgress(progressPosition(bytes, static_cast<std::uint64_t>(fileSize_)));
}

void CTFTP::OnTransferDone(unsigned outcome) {
    if (state_ == TransferState::Idle) return;
    clientRunning_ = false;
    unwatchClient();
    KillTimer(hwnd(), kClientGoneTimer);
    host_.closeProgress();
    if (outcome != 0)
        frameBox(host_, "The file was not transferred: " + clientFailureText(outcome) + ".",
                 MB_OK | MB_ICONSTOP);
    finish(true);
}

void CTFTP::finish(bool started) {
    if (previous_ != kTftpEnabled)
        agent_.iSetRouterObjects(kDirRefreshReplyOfTftp, "kxTftpDisable", "disabled", 1, nullptr,
                                 hwnd());
    host_.vSetStatusText(IDS_READY);
    host_.flags().tftpGetDisabled = false;
    host_.flags().tftpPutDisabled = false;
    host_.vEnableCommands({ID_TFTP_GET, ID_TFTP_PUT});
    bool put = state_ == TransferState::Put;
    reset();
    if (put && started) host_.refreshCurrentVolume();
}

void CTFTP::reset() {
    state_ = TransferState::Idle;
    previous_ = kTftpEnabled;
    routerHost_.clear(), volume_.clear(), routerFile_.clear(), localFile_.clear();
    fileSize_ = 0;
    clientRunning_ = false;
}

}  // namespace veltrx::dravole
