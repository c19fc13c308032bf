#include "router_files/volume.h"

#include "agent_server/mib_query.h"
#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/timers.h"
#include "router_files/listing.h"
#include "router_files/strings.h"
#include "services/mib/fentor.h"

namespace veltrx::dravole {
namespace {

constexpr const char* kSizeObjects = "kxFsSize\nkxFsFreeSize\nkxFsContigFree\nkxFsNumFiles";
constexpr const char* kDirectoryColumns =
    "kxFsDirVolID\nkxFsDirFileName\nkxFsDirCreated\nkxFsDirFileSize";

// The value of a one-object reply that worked; nullopt otherwise.
std::optional<agent::MibValue> onlyValue(std::uint16_t status, HGLOBAL block) {
    if (status != 0 || block == kNoBlock) return std::nullopt;
    auto rows = agent::readRows(mib::ReplyView(block), false);
    if (!rows || rows->front().values.empty()) return std::nullopt;
    return rows->front().values.begin()->second;
}

std::string firstText(std::uint16_t status, HGLOBAL block) {
    auto v = onlyValue(status, block);
    return v ? v->text : std::string();
}

std::optional<std::uint32_t> firstNumber(std::uint16_t status, HGLOBAL block) {
    auto v = onlyValue(status, block);
    if (!v || !v->number) return std::nullopt;
    return static_cast<std::uint32_t>(*v->number);
}

}  // namespace

CVolume::CVolume(FrameHost& host, CRouterFileAgent& agent, HWND owner)
    : host_(host), agent_(agent), owner_(owner) {}

bool CVolume::bCreate(HWND parent) {
    window_ = std::make_unique<HiddenWindow>(
        parent, "", [this](UINT m, WPARAM w, LPARAM l) { return procedure(m, w, l); });
    return static_cast<bool>(*window_);
}

void CVolume::setVolume(const std::string& volume) {
    if (std::uint16_t id = iVolumeId(volume)) volumeId_ = id;
}

int CVolume::get(UINT reply, const char* names, int count, bool instance, HWND to) {
    INSTANCEBLOCK at = volumeInstance(volumeId_);
    return agent_.iGetRouterObjects(static_cast<std::uint16_t>(reply), names,
                                    static_cast<std::uint16_t>(count), RK_GET,
                                    instance ? &at : nullptr, to == kNoWindow ? hwnd() : to);
}

int CVolume::set(UINT reply, const char* name, const std::string& value, bool instance, HWND to) {
    INSTANCEBLOCK at = volumeInstance(volumeId_);
    return agent_.iSetRouterObjects(static_cast<std::uint16_t>(reply), name, value.c_str(), 1,
                                    instance ? &at : nullptr, to == kNoWindow ? hwnd() : to);
}

void CVolume::vStartCopy(const std::string& sv, const std::string& sf, const std::string& dv,
                         const std::string& df) {
    sourceVolume_ = sv, sourceFile_ = sf, destVolume_ = dv, destFile_ = df;
    action_ = Action::Copy;
    if (!vRequestAccess(dv)) startFailed(AS_ERR_XLTR);
}

void CVolume::vStartDelete(const std::string& volume, const std::string& file) {
    sourceVolume_ = volume, sourceFile_ = file;
    action_ = Action::Delete;
    if (!vRequestAccess(volume)) startFailed(AS_ERR_XLTR);
}

void CVolume::vStartCompact(const std::string& volume) {
    sourceVolume_ = volume;
    action_ = Action::Compact;
    if (!vRequestAccess(volume)) startFailed(AS_ERR_XLTR);
}

void CVolume::vStartFormat(const std::string& volume) {
    sourceVolume_ = volume;
    action_ = Action::Format;
    if (!vRequestAccess(volume)) startFailed(AS_ERR_XLTR);
}

bool CVolume::vRequestAccess(const std::string& volume) {
    setVolume(volume);
    return get(kAccessReply, "kxFsAccess", 1, true) == 0;
}

bool CVolume::vCheckVolume(const std::string& volume) {
    setVolume(volume);
    return set(kCheckReply, "kxFsAction", "dir", true) == 0;
}

bool CVolume::bAskContigFree(const std::string& volume) {
    setVolume(volume);
    return get(kContigReply, "kxFsContigFree", 1, true) == 0;
}

void CVolume::vRefreshDirectory(const std::string& volume) {
    setVolume(volume);
    host_.vBeginWait();
    host_.vSetStatusText(IDS_GETTING_FILES);
    if (set(kDirRefreshReply, "kxFsAction", "dir", true, owner_) != 0) {
        host_.vEndWait();
        host_.vSetStatusText(IDS_READY);
    }
}

void CVolume::vRequestSizes(const std::string& volume) {
    setVolume(volume);
    if (get(kSizesReply, kSizeObjects, 4, true, owner_) != 0) {
        host_.vEndWait();
        host_.vSetStatusText(IDS_READY);
        noAnswerBox(host_);
    }
}

void CVolume::vRequestDirectory(const std::string& volume) {
    setVolume(volume);
    if (agent_.iGetRouterObjects(kDirectoryReply, kDirectoryColumns, 4, RK_WALK, nullptr, owner_) !=
        0) {
        host_.vEndWait();
        host_.vSetStatusText(IDS_READY);
        noAnswerBox(host_);
    }
}

LRESULT CVolume::procedure(UINT m, WPARAM w, LPARAM l) {
    auto status = static_cast<std::uint16_t>(w);
    auto lp = static_cast<std::uint32_t>(l);
    HGLOBAL block = toBlock(lp >> 16);
    switch (m) {
        case WM_TIMER:
            if (w == kPollTimer) OnTimer();
            return 0;
        case kAccessReply:
            OnAccessReply(status, block);
            break;
        case kCopyStarted:
            OnCopyStarted(status);
            break;
        case kDeleteStarted:
            OnDeleteStarted(status);
            break;
        case kCompactStarted:
            OnCompactStarted(status);
            break;
        case kFormatStarted:
            OnFormatStarted(status);
            break;
        case kRuiStateReply:
            OnRuiStateReply(status, block);
            break;
        case kPercentReply:
            OnPercentDoneReply(status, block);
            break;
        case kFsStateReply:
            OnFsStateReply(status, block);
            break;
        case kContigReply:
            OnContigFreeReply(status, block);
            break;
        case kCheckReply:
            OnCheckReply(status);
            break;
        default:
            return DefWindowProc(hwnd(), m, w, l);
    }
    if (block != kNoBlock) vFreeSnmpHandle(block);
    return 0;
}

void CVolume::OnAccessReply(std::uint16_t status, HGLOBAL block) {
    if (action_ == Action::PutCheck) {
        // The main window waits for this answer before a put.
        if (status != 0)
            host_.flags().answerFailed = true;
        else if (firstText(status, block) == "readonly")
            host_.flags().writeProtected = true;
        host_.endNestedWait();
        return;
    }
    if (status != 0) {
        // An unanswered question starts nothing.
        noAnswerBox(host_);
        host_.vEndWait();
        host_.vSetStatusText(IDS_READY);
        return;
    }
    if (firstText(status, block) == "readonly") {
        static const int boxes[] = {0, IDS_COPY_PROTECTED, IDS_DELETE_PROTECTED,
                                    IDS_COMPACT_PROTECTED, IDS_FORMAT_PROTECTED};
        auto a = static_cast<int>(action_);
        if (a >= 1 && a <= 4) frameBox(host_, boxes[a], MB_OK | MB_ICONSTOP);
        return;
    }
    int rc = 0;
    switch (action_) {
        case Action::Copy:
            host_.vBeginWait();
            host_.vSetStatusText(IDS_COPYING);
            rc = set(kCopyStarted, "kxTiRuiAction",
                     strprintf("%s %s:%s %s:%s", "copy", sourceVolume_.c_str(), sourceFile_.c_str(),
                               destVolume_.c_str(), destFile_.c_str()),
                     false);
            break;
        case Action::Delete:
            if (host_.fileCount() == 1) host_.clearFiles();
            host_.vBeginWait();
            host_.vSetStatusText(IDS_DELETING);
            rc = set(kDeleteStarted, "kxTiRuiAction",
                     strprintf("%s %s:%s", "delete", sourceVolume_.c_str(), sourceFile_.c_str()),
                     false);
            break;
        case Action::Compact:
            host_.vSetStatusText(IDS_COMPACTING);
            rc = set(kCompactStarted, "kxFsAction", "compact", true);
            break;
        case Action::Format:
            host_.vSetStatusText(IDS_FORMATTING);
            rc = set(kFormatStarted, "kxFsAction", "format", true);
            break;
        default:
            return;
    }
    if (rc != 0) startFailed(static_cast<std::uint16_t>(rc > 0 ? rc : AS_ERR_XLTR));
}

// A start that the router refused or never answered: everything the start began ends.
void CVolume::startFailed(std::uint16_t status) {
    if (action_ == Action::Copy || action_ == Action::Delete) host_.vEndWait();
    host_.vSetStatusText(IDS_READY);
    if ((status & 0xFF) == AS_ERR_XLTR) {
        frameBox(host_, IDS_SNMP_LOCK, MB_OK | MB_ICONSTOP);
        return;
    }
    if (isNoAnswer(status)) noAnswerBox(host_);
    PostMessage(owner_, WM_VOLUME_ACTION_DONE, 0, static_cast<LPARAM>(action_));
}

// The start replies: a set the router took starts the polling of its action.
void CVolume::OnCopyStarted(std::uint16_t status) {
    if ((status & 0xFF) != 0) return startFailed(status);
    startPolling(kCopyPollMs);
}

void CVolume::OnDeleteStarted(std::uint16_t status) {
    if ((status & 0xFF) != 0) return startFailed(status);
    if (host_.fileCount() == 0) host_.flags().copyDeleteDisabled = true;
    startPolling(kCopyPollMs);
}

void CVolume::OnCompactStarted(std::uint16_t status) {
    if ((status & 0xFF) != 0) return startFailed(status);
    compactionDialog_ = true;
    startPolling(kCompactPollMs);
    host_.openProgress(ProgressMode::Compacting, "Compacting volume " + sourceVolume_ + ":");
}

void CVolume::OnFormatStarted(std::uint16_t status) {
    if ((status & 0xFF) != 0) return startFailed(status);
    compactionDialog_ = false;
    host_.flags().copyDeleteDisabled = true;
    host_.flags().compactFormatDisabled = true;
    host_.vSetBusy();
    startPolling(kFormatPollMs);
}

void CVolume::startPolling(UINT ms) {
    unanswered_ = 0;
    polling_ = SetTimer(hwnd(), kPollTimer, ms) != 0;
}

void CVolume::stopPolling() {
    KillTimer(hwnd(), kPollTimer);
    polling_ = false;
}

void CVolume::OnTimer() {
    if (!polling_) return;
    int rc = 0;
    switch (action_) {
        case Action::Copy:
        case Action::Delete:
            rc = get(kRuiStateReply, "kxTiRuiState", 1, false);
            break;
        case Action::Compact:
            rc = get(kPercentReply, "kxFsPercentDone", 1, true);
            break;
        case Action::Format:
            rc = get(kFsStateReply, "kxFsState", 1, true);
            break;
        case Action::Updating:
            host_.vSetStatusText(IDS_UPDATING_MIB);
            rc = get(kFsStateReply, "kxFsState", 1, true);
            break;
        default:
            break;
    }
    // A poll that cannot even be sent counts as one the router left unanswered.
    if (rc != 0) pollAnswered(AS_ERR_NORESPONSE);
}

// Polling goes on while the router answers; after too many silences in a row the action
// is given up, and every state it began ends.
void CVolume::pollAnswered(std::uint16_t status) {
    if (!isNoAnswer(status)) {
        unanswered_ = 0;
        return;
    }
    if (++unanswered_ < kUnansweredPollLimit) return;
    stopPolling();
    Action was = action_;
    if (compactionDialog_) host_.closeProgress();
    compactionDialog_ = false;
    if (was == Action::Format) {
        host_.vClearBusy();
        host_.vEnableCommands({ID_FILE_COMPACT, ID_FILE_FORMAT});
    }
    host_.vEndWait();
    host_.vSetStatusText(IDS_READY);
    frameBox(host_,
             "The router stopped answering before the action ended. Select Refresh Current "
             "Volume to see what it has done.",
             MB_OK | MB_ICONSTOP);
    action_ = Action::None;
    PostMessage(owner_, WM_VOLUME_ACTION_DONE, 0, static_cast<LPARAM>(was));
}

void CVolume::OnRuiStateReply(std::uint16_t status, HGLOBAL block) {
    if (!polling_) return;
    pollAnswered(status);
    if (status != 0 || firstText(status, block) != "idle") return;
    // The command ran: the router's directory table of the destination catches up.
    INSTANCEBLOCK at = volumeInstance(volumeId_);
    agent_.iSetRouterObjects(kDirRefreshReply, "kxFsAction", "dir", 1, &at, owner_);
    action_ = Action::Updating;
}

void CVolume::OnPercentDoneReply(std::uint16_t status, HGLOBAL block) {
    if (!polling_) return;
    pollAnswered(status);
    auto percent = firstNumber(status, block);
    if (!percent || action_ != Action::Compact) return;
    auto p = static_cast<std::int32_t>(*percent);
    if (p >= 1 && p <= 99) host_.setProgress(p);
    if (p == 100) {
        action_ = Action::Updating;
        host_.setProgress(100);
    }
}

void CVolume::OnFsStateReply(std::uint16_t status, HGLOBAL block) {
    if (!polling_) return;
    pollAnswered(status);
    if (status != 0 || firstText(status, block) != "ok") return;
    if (action_ != Action::Format && action_ != Action::Updating) return;
    stopPolling();
    if (action_ == Action::Format) {
        host_.vEnableCommands({ID_FILE_COMPACT, ID_FILE_FORMAT});
        PostMessage(owner_, WM_VOLUME_ACTION_DONE, 1, 0);
    } else if (compactionDialog_) {
        host_.closeProgress();
        compactionDialog_ = false;
        action_ = Action::Compact;
        PostMessage(owner_, WM_VOLUME_ACTION_DONE, 1, 0);
    } else {
        // After a copy or delete: sizes, then the directory, of the source volume.
        vRequestSizes(sourceVolume_);
    }
}

void CVolume::OnContigFreeReply(std::uint16_t status, HGLOBAL block) {
    auto contiguous = firstNumber(status, block);
    if (!contiguous)
        host_.flags().answerFailed = true;
    else if (*contiguous < host_.flags().fileSize)
        host_.flags().tooSmall = true;
    host_.endNestedWait();
}

void CVolume::OnCheckReply(std::uint16_t status) {
    host_.flags().cardPresent = status == 0;
    // No card answers "no such object"; any other failure is no answer at all.
    if (status != 0 && (status & 0xFF) != AS_ERR_BADOBJECT) host_.flags().answerFailed = true;
    host_.endNestedWait();
}

}  // namespace veltrx::dravole
