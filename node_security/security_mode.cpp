#include "node_security/security_mode.h"

#include <cstring>

#include "agent_server/agent_srv.h"
#include "node_security/varbind_iter.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "services/mib/fentor.h"
#include "services/mib/reply_view.h"
#include "translator/request_block.h"

namespace veltrx::kestova {

// The tool names its objects without the hub's profile, so no request waits for an
// identification.
constexpr int kNoProfile = 1;
namespace {

using namespace veltrx::xltr;
constexpr std::size_t kValueTextSize = 256;

// The enumeration labels of a description ("other(1),warnOnly(2)"), but "other".
std::vector<std::string> actionLabels(const stOBJECTDESC& d) {
    std::vector<std::string> out;
    std::string_view all = textOf(d.labels);
    while (!all.empty()) {
        auto comma = all.find(',');
        std::string_view one = all.substr(0, comma);
        std::string_view name = one.substr(0, one.find('('));
        if (!name.empty() && name.find("other") == std::string_view::npos) out.emplace_back(name);
        if (comma == std::string_view::npos) break;
        all.remove_prefix(comma + 1);
    }
    return out;
}

}  // namespace

CSecurityMode::CSecurityMode(CAgentSrv& agent, HWND replyWindow, std::function<void()> changed,
                             std::function<void(std::uint16_t)> status)
    : agent_(agent),
      replyWindow_(replyWindow),
      changed_(std::move(changed)),
      status_(std::move(status)),
      replyMessage_(RegisterWindowMessage(kStatusReplyMessage)) {}

const std::vector<std::string>& CSecurityMode::securityItems() {
    static const std::vector<std::string> items{"Enable", "Disable"};
    return items;
}

int CSecurityMode::iSendStatusRequest() {
    return agent_.iSendRequestEx(nullptr, static_cast<std::uint16_t>(replyMessage_), kStatusObjects,
                                 2, nullptr, RK_GET, nullptr, nullptr, 1, 1, kNoProfile,
                                 replyWindow_);
}

LRESULT CSecurityMode::OnStatusReply(std::uint16_t status, std::uint16_t requestId, HGLOBAL h) {
    if (status_) status_(status);
    bool fromApply = requestId != 0 && requestId == applyId_;
    if (fromApply) applyId_ = 0;
    if (status != 0 || h == kNoBlock) {
        if (h != kNoBlock) vFreeSnmpHandle(h);
        // A failed Apply keeps the user's choice, to be applied again.
        if (changed_) changed_();
        return 0;
    }
    {
        mib::ReplyView reply(h);
        if (reply && reply.list()) {
            VarBindCursor at;
            stOBJECTDESC d{};
            char first[40], second[48];
            while (iNextVarBind(reply.values(), reply.list(), at, d, first, second)) {
                char* text = lpFormatValue(&d, at.type, at.length, at.value, 0);
                if (!text) break;
                char full[kValueTextSize];
                vFormatEnumValue(&d, at.type, at.length, at.value, full, sizeof full, text);
                vFreeValueText(text);
                std::string value(full);
                if (std::strstr(d.name, "Status")) {
                    security_ = value == "on" ? kEnable : kDisable;
                } else if (std::strstr(d.name, "Action")) {
                    actions_ = actionLabels(d);
                    action_ = -1;
                    for (std::size_t i = 0; i < actions_.size() && action_ < 0; ++i)
                        if (actions_[i].compare(0, value.size(), value) == 0)
                            action_ = static_cast<int>(i);
                }
            }
        }
    }
    vFreeSnmpHandle(h);
    hold_ = false;
    applyEnabled_ = false;
    if (changed_) changed_();
    return 0;
}

void CSecurityMode::OnNodeSecurityChange(int index) {
    security_ = index;
    hold_ = true;
    applyEnabled_ = true;
    if (changed_) changed_();
}

void CSecurityMode::OnActionChange(int index) {
    action_ = index;
    hold_ = true;
    applyEnabled_ = true;
    if (changed_) changed_();
}

CSecurityMode::SetRequest CSecurityMode::applyRequest() const {
    if (security_ == kDisable) return {"q7TrNmmAuthStatus", "off", 1};
    std::string label = action_ >= 0 && action_ < static_cast<int>(actions_.size())
                            ? actions_[static_cast<std::size_t>(action_)]
                            : std::string();
    return {kStatusObjects, "on\n" + label, 2};
}

int CSecurityMode::OnApply() {
    if (!hold_) return -1;
    SetRequest s = applyRequest();
    int rc = agent_.iSendSetRequest(nullptr, static_cast<std::uint16_t>(replyMessage_),
                                    s.names.c_str(), s.count, s.values.c_str(), nullptr, nullptr,
                                    &applyId_, 1, 1, kNoProfile, replyWindow_);
    return rc;
}

}  // namespace veltrx::kestova
