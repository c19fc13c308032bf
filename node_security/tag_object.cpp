#include "node_security/tag_object.h"

#include <cstring>

#include "agent_server/agent_srv.h"
#include "node_security/kestova_strings.h"
#include "node_security/tbl_dlg.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"

namespace veltrx::kestova {
namespace {

constexpr std::uint16_t kAgentType = 3;
constexpr std::size_t kVersionLimit = 34;

void showTooLong(const TooLong& t) {
    vShowMessage(IDS_ENTRYTOOLONG, t.section, t.key);
}

}  // namespace

CTagObject::CTagObject(const TBLPOPUPREQ* r) {
    if (!r) return;
    head_.wRequest = r->wRequest;
    head_.naDevice = r->naDevice;
    head_.szReadCommunity.assign(r->szReadCommunity.view());
    head_.szWriteCommunity.assign(r->szWriteCommunity.view());
    head_.nTimeout = r->nTimeout;
    head_.szGroup.assign(r->szGroup.view());
    head_.szTitle.assign(r->szTitle.view());
    head_.ibStart = r->ibStart;
    head_.ibEnd = r->ibEnd;
}

CTagObject::~CTagObject() {
    dialog_.reset();
    agent_.reset();
    desc_.reset();
    // The communities leave no copy behind.
    std::memset(head_.szReadCommunity.bytes, 0, sizeof head_.szReadCommunity.bytes);
    std::memset(head_.szWriteCommunity.bytes, 0, sizeof head_.szWriteCommunity.bytes);
}

bool CTagObject::bCreatePopup(HWND parent) {
    agent_ = std::make_unique<CAgentSrv>(parent);
    if (agent_->window() == kNoWindow) {
        vShowMessage(IDS_NOMEMORY);
        return false;
    }
    std::string read(head_.szReadCommunity.view()), write(head_.szWriteCommunity.view());
    agent_->vAssignNewTarget(&head_.naDevice, read.c_str(), write.c_str(), head_.nTimeout, 0, 0, 0,
                             kAgentType, nullptr);
    std::fill(read.begin(), read.end(), 0);
    std::fill(write.begin(), write.end(), 0);
    if (agent_->iGetAgentProfile() != 0) {
        vShowMessage(IDS_CANNOTIDENTIFY);
        return false;
    }
    AGENTDESC desc{};
    agent_->iGetAgentDescription(&desc);
    std::string type(textOf(desc.szFamily));
    std::string version(textOf(desc.szVersion));
    if (version.size() > kVersionLimit) version.resize(kVersionLimit);
    std::string section;
    TooLong tooLong;
    if (iLookupTableSection(std::string(head_.szGroup.view()), type, version, section, &tooLong) <=
        0) {
        if (!tooLong.key.empty())
            showTooLong(tooLong);
        else
            vShowMessage(IDS_NOMIBDEFINITIONS);
        return false;
    }
    desc_ = hBuildTableDesc(section, head_, &tooLong);
    if (!desc_) {
        if (!tooLong.key.empty()) showTooLong(tooLong);
        return false;
    }
    dialog_ = std::make_unique<CTblDlg>(*agent_, desc_.get());
    return dialog_->OnInitDialog();
}

void CTagObject::vActivatePopup() {
    if (!isOpen()) return;
    if (dialog_->isMinimized()) dialog_->showNormal();
    dialog_->raise();
    dialog_->activateWindow();
}

void CTagObject::vHidePopup() {
    if (dialog_) dialog_->hide();
}

void CTagObject::vAbortWait() {
    if (agent_ && IsWindow(agent_->window())) PostMessage(agent_->window(), WM_CLOSE, 0, 0);
}

bool CTagObject::isOpen() const {
    return dialog_ && dialog_->hasWindow();
}

CTagObject* CTagList::pFindTag(std::uint16_t key) const {
    for (const auto& t : tags_)
        if (t->bHasKey(key)) return t.get();
    return nullptr;
}

void CTagList::vPurgeClosedTags() {
    tags_.remove_if([](const std::unique_ptr<CTagObject>& t) { return !t->isOpen(); });
}

}  // namespace veltrx::kestova
