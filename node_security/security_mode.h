// The hub's node security as the dialog's two combo boxes show it: the mode
// (q7TrNmmAuthStatus, Enable or Disable) and the action (q7TrNmmAuthAction, the labels of
// the object but "other"). A status GET fills them; the user's change is held until Apply
// sets it, and the SET's answer shows what the device took. Only the combo boxes' state
// lives here; the dialog mirrors it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/messaging/handles.h"

class CAgentSrv;

namespace veltrx::kestova {

constexpr const char* kStatusReplyMessage = "Kestova GetTrNMMStatus";
constexpr const char* kStatusObjects = "q7TrNmmAuthStatus\nq7TrNmmAuthAction";
constexpr int kEnable = 0, kDisable = 1;

class CSecurityMode {
  public:
    // changed: the combo boxes and the strip are to be shown again; status: the reply's
    // status word, kept as the dialog's last status.
    CSecurityMode(CAgentSrv& agent, HWND replyWindow, std::function<void()> changed,
                  std::function<void(std::uint16_t)> status);

    UINT replyMessage() const { return replyMessage_; }
    int iSendStatusRequest();
    LRESULT OnStatusReply(std::uint16_t status, std::uint16_t requestId, HGLOBAL reply);
    void OnNodeSecurityChange(int index);
    void OnActionChange(int index);
    // Sets what the combo boxes hold (only while held); 0 when sent.
    int OnApply();

    static const std::vector<std::string>& securityItems();
    int security() const { return security_; }  // kEnable, kDisable, -1 none
    const std::vector<std::string>& actions() const { return actions_; }
    int action() const { return action_; }  // -1 none
    bool actionEnabled() const { return security_ == kEnable; }
    bool applyEnabled() const { return applyEnabled_; }
    bool hold() const { return hold_; }
    // The names and values that Apply sets, newline-separated, and their count.
    struct SetRequest {
        std::string names, values;
        int count = 0;
    };
    SetRequest applyRequest() const;

  private:
    CAgentSrv& agent_;
    HWND replyWindow_;
    std::function<void()> changed_;
    std::function<void(std::uint16_t)> status_;
    UINT replyMessage_ = 0;
    int security_ = -1;
    std::vector<std::string> actions_;
    int action_ = -1;
    bool hold_ = false;
    bool applyEnabled_ = false;
    std::uint16_t applyId_ = 0;
};

}  // namespace veltrx::kestova
