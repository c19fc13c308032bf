#include "router_files/router_wnd.h"

#include "platform/core/diagnostics.h"
#include "router_files/settings.h"
#include "router_files/strings.h"
#include "services/mib/fentor.h"
#include "translator/options.h"

namespace veltrx::dravole {
namespace {

using agent::MibRow;
using agent::MibValue;

// The router ends a walk past its last object either way.
bool ranOffTheEnd(std::uint16_t status) {
    return isEndOfView(status) || status == AS_ERR_SNMP;
}

const MibValue* valueIn(const MibRow& row, const char* name) {
    auto it = row.values.find(name);
    return it == row.values.end() ? nullptr : &it->second;
}

std::optional<std::uint32_t> numberIn(const MibRow& row, const char* name) {
    const MibValue* v = valueIn(row, name);
    if (!v || !v->number) return std::nullopt;
    return static_cast<std::uint32_t>(*v->number);
}

}  // namespace

CRouterWnd::CRouterWnd(FrameHost& host) : host_(host), readCommunity_(defaultCommunity()) {
    writeCommunity_ = readCommunity_;
}

CRouterWnd::~CRouterWnd() {
    vAbort();
    tftp_.reset();
    volume_.reset();
    agent_.reset();
    window_.reset();
    if (translatorOpen_) vCloseXltrWindow();
}

void CRouterWnd::vAbort() {
    if (agent_) agent_->vAbortCheck();
}

bool CRouterWnd::bCreate(const std::string& address, const std::string& community, HWND parent) {
    window_ = std::make_unique<HiddenWindow>(
        parent, "", [this](UINT m, WPARAM w, LPARAM l) { return procedure(m, w, l); });
    if (!*window_) return false;
    addressText_ = address;  // whole: a longer text is no address, and is refused as such
    if (!community.empty()) writeCommunity_ = community;
    if (!bConnect()) {
        if (!host_.closing()) frameBox(host_, IDS_SNMP_LOCK, MB_OK | MB_ICONSTOP);
        return false;
    }
    return agent_->iGetRouterObjects(kModelCheckReply, "kxHwBpIdOpt", 1, RK_GET, nullptr) == 0;
}

bool CRouterWnd::bConnect() {
    if (hOpenXltrWindow(0, hwnd(), "VorlXltr", 1, xltr::TranslatorOptions::routerFiles()) ==
        kNoWindow) {
        messageBox(raw(host_.frameWindow()), "Failed to initializeTranslator", "Error Message",
                   MB_OK | MB_ICONSTOP);
        return false;
    }
    translatorOpen_ = true;
    if (!parseAddress(addressText_, target_) || target_.type != 1) {
        messageBox(raw(host_.frameWindow()), "Failed to assign IP address", "Error Message",
                   MB_OK | MB_ICONSTOP);
        return false;
    }
    agent_ = std::make_unique<CRouterFileAgent>(hwnd(), &target_, readCommunity_.c_str(),
                                                writeCommunity_.c_str(), kRouterTimeout, 0, 0, 0,
                                                kRouterAgentType, 0);
    if (agent_->iCheckRouter() == AS_ERR_NORESPONSE) return false;
    volume_ = std::make_unique<CVolume>(host_, *agent_, hwnd());
    if (!volume_->bCreate(hwnd())) return false;
    tftp_ = std::make_unique<CTFTP>(host_, *agent_, hwnd());
    return tftp_->hwnd() != kNoWindow;
}

void CRouterWnd::vRequestVolumeList() {
    walkRows_.clear();
    if (agent_->iGetRouterObjects(kVolumeListReply, "kxFsVolID", 1, RK_WALK, nullptr) != 0)
        failed();
}

bool CRouterWnd::bTftpGet(const std::string& routerFile, const std::string& volume,
                          const std::string& localFile, std::uint32_t size) {
    return tftp_->bGet(addressText_, volume, routerFile, localFile, size);
}

void CRouterWnd::vTftpPut(const std::string& localFile, const std::string& volume,
                          const std::string& routerFile) {
    tftp_->vPut(addressText_, volume, routerFile, localFile, contiguousFree_);
}

void CRouterWnd::failed() {
    host_.vEndWait();
    host_.vSetStatusText(IDS_READY);
    noAnswerBox(host_);
}

LRESULT CRouterWnd::procedure(UINT m, WPARAM w, LPARAM l) {
    auto status = static_cast<std::uint16_t>(w);
    auto lp = static_cast<std::uint32_t>(l);
    HGLOBAL block = toBlock(lp >> 16);
    switch (m) {
        case kModelCheckReply:
            OnModelCheckReply(status, block);
            break;
        case kVolumeListReply:
        case kDirectoryReply:
            if (continueWalk(m, status, block, walkRows_)) return 0;
            block = kNoBlock;  // continueWalk freed it
            {
                bool ok = status == 0 || ranOffTheEnd(status);
                std::vector<MibRow> rows = std::move(walkRows_);
                walkRows_.clear();
                if (!ok)
                    failed();
                else if (m == kVolumeListReply)
                    OnVolumeListReply(rows);
                else
                    OnDirectoryReply(rows);
            }
            break;
        case kSizesReply:
            OnVolumeSizeReply(status, block);
            break;
        case kDirRefreshReply:
            break;
        case WM_VOLUME_ACTION_DONE:
            OnActionDone(w, l);
            return 1;
        default:
            return DefWindowProc(hwnd(), m, w, l);
    }
    if (block != kNoBlock) vFreeSnmpHandle(block);
    return 0;
}

bool CRouterWnd::continueWalk(UINT reply, std::uint16_t status, HGLOBAL block,
                              std::vector<MibRow>& rows) {
    if (block == kNoBlock) return false;
    if (status == 0 || isAreaFull(status) || ranOffTheEnd(status)) {
        if (auto more = agent::readRows(mib::ReplyView(block), true))
            for (auto& row : *more) rows.push_back(std::move(row));
    }
    if (isAreaFull(status)) {
        // The rest of the table follows from the last row: the list is never shown cut short.
        if (agent_->iResendRouterRequest(static_cast<std::uint16_t>(reply), block, RK_WALK) == 0)
            return true;
        rows.clear();
        failed();
        return true;
    }
    vFreeSnmpHandle(block);
    return false;
}

void CRouterWnd::OnModelCheckReply(std::uint16_t status, HGLOBAL block) {
    if (status != 0 || block == kNoBlock) {
        failed();
        return;
    }
    auto rows = agent::readRows(mib::ReplyView(block), false);
    if (!rows || rows->front().values.empty()) return;
    const MibValue* model = valueIn(rows->front(), "kxHwBpIdOpt");
    if (model) {
        model_ = modelKindOf(model->text);
        if (model_ == ModelKind::Unknown) {
            frameBox(host_, IDS_MODEL_UNSUPPORTED, MB_OK | MB_ICONSTOP);
            host_.quit();
            return;
        }
    }
    vRequestVolumeList();
}

void CRouterWnd::OnVolumeListReply(const std::vector<MibRow>& rows) {
    std::vector<std::uint32_t> ids;
    for (const auto& row : rows)
        if (auto id = numberIn(row, "kxFsVolID")) ids.push_back(*id);
    if (ids.empty()) {
        host_.showSizes(kNoCardSize, kNoCardSize, kNoCardSize);
        host_.clearFiles();
        host_.vGrayCommands({ID_FILE_COPY, ID_FILE_DELETE, ID_FILE_COMPACT, ID_FILE_FORMAT,
                             ID_TFTP_GET, ID_TFTP_PUT});
        host_.vEndWait();
        host_.vSetStatusText(IDS_READY);
        frameBox(host_, IDS_NO_CARD_ROUTER, MB_OK | MB_ICONEXCLAMATION);
        host_.flags().noCardInRouter = true;
        host_.vGrayCommands({ID_REFRESH_CURRENT});
        volumeNames_.clear();
        currentVolume_.clear();
        return;
    }
    host_.vEnableCommands(
        {ID_FILE_COPY, ID_FILE_DELETE, ID_FILE_COMPACT, ID_FILE_FORMAT, ID_TFTP_GET, ID_TFTP_PUT});
    VolumeList list = buildVolumeList(ids, model_);
    volumeNames_ = joinVolumes(list.names);
    for (std::uint16_t id : list.dirIds) {
        INSTANCEBLOCK at = volumeInstance(id);
        agent_->iSetRouterObjects(kDirRefreshReply, "kxFsAction", "dir", 1, &at);
    }
    if (list.names.empty()) {
        host_.vEndWait();
        host_.vSetStatusText(IDS_READY);
        return;
    }
    currentVolume_ = list.names.front();
    host_.clearVolumes();
    for (const auto& name : list.names) host_.addVolume(name);
    host_.selectVolume(0);
    volume_->vRefreshDirectory(currentVolume_);
    volume_->vRequestSizes(currentVolume_);
}

void CRouterWnd::OnVolumeSizeReply(std::uint16_t status, HGLOBAL block) {
    auto rows = status == 0 ? agent::readRows(mib::ReplyView(block), false) : std::nullopt;
    if (!rows) {
        failed();
        return;
    }
    auto number = [&](const char* name) { return numberIn(rows->front(), name); };
    auto size = number("kxFsSize");
    if (size && *size == 0) {
        frameBox(host_, IDS_CARD_REMOVED, MB_OK | MB_ICONEXCLAMATION);
        host_.vEndWait();
        host_.refreshVolumeList();
        return;
    }
    auto free = number("kxFsFreeSize"), contiguous = number("kxFsContigFree");
    host_.showSizes(size ? sizeText(*size) : kEmptySize, free ? sizeText(*free) : kEmptySize,
                    contiguous ? sizeText(*contiguous) : kEmptySize);
    contiguousFree_ = contiguous.value_or(0);
    fileCount_ = number("kxFsNumFiles").value_or(0);
    volume_->vRequestDirectory(currentVolume_);
}

void CRouterWnd::OnDirectoryReply(const std::vector<MibRow>& rows) {
    std::uint16_t current = volume_->iGetVolumeId();
    // The list is emptied even when the volume has no file left.
    host_.clearFiles();
    for (const auto& row : rows) {
        auto vol = numberIn(row, "kxFsDirVolID");
        if (!vol || *vol != current) continue;
        const MibValue* name = valueIn(row, "kxFsDirFileName");
        const MibValue* created = valueIn(row, "kxFsDirCreated");
        const MibValue* size = valueIn(row, "kxFsDirFileSize");
        FileEntry file;
        if (name) {
            file.name = name->bytes;
            file.mayBeCut = name->fillsField;
        }
        file.size = size && size->number ? static_cast<std::uint32_t>(*size->number) : 0;
        file.sizeText = size ? size->text : "0";
        file.created = createdText(created ? created->text : "");
        host_.addFile(file);
    }
    host_.updateMenus();
    host_.vEndWait();
    host_.vSetStatusText(IDS_READY);
}

void CRouterWnd::OnActionDone(WPARAM finished, LPARAM action) {
    if (finished == 0) {
        host_.vEndWait();
        (void)action;
        return;
    }
    Action a = volume_->action();
    if (a == Action::Compact || a == Action::Format) {
        if (a == Action::Format) {
            host_.clearFiles();
            host_.vClearBusy();
        }
        volume_->vRefreshDirectory(currentVolume_);
        volume_->vRequestSizes(currentVolume_);
    }
}

}  // namespace veltrx::dravole
