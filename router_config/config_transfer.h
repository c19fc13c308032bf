// The exchange that moves a router's configuration, as three SNMP sets through the agent
// server: writeNet (the router writes its running configuration to B.$$$ on this host's
// TFTP server), hostConfigSet (it loads B.cfg; it reloads and is not expected to answer)
// and writeMem (it saves its configuration). A state machine over the agent's replies,
// with no widgets: what the user must see goes to the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "agent_server/agent_srv.h"
#include "platform/messaging/handles.h"
#include "router_config/tftp_root.h"

namespace veltrx::tolv {

// The write-network state.
enum class WriteNetState : std::int16_t { None = 0, Fetch = 1, Refetch = 2 };

constexpr int kRefetchAttempts = 3;

struct TransferHooks {
    // A box with an OK button; problem: a failure, else news.
    std::function<void(const std::string&, bool problem)> message;
    std::function<void()> remoteArrived;  // the first fetch brought B.$$$
};

class CConfigTransfer {
  public:
    // Replies come to replyWindow as the registered messages "wm_writeNet",
    // "wm_hostConfigSet" and "wm_writeMem"; its owner hands them to the On...Reply calls.
    CConfigTransfer(CAgentSrv& agent, HWND replyWindow, const NETADDRESS& host, ConfigPaths paths,
                    TransferHooks hooks);

    static UINT writeNetMessage();
    static UINT hostConfigSetMessage();
    static UINT writeMemMessage();

    bool bSendWriteNet(WriteNetState state);
    bool bSendHostConfigSet();
    bool bSendWriteMem();
    // Load: B.cfg holds the text to load (the caller wrote it); writeMem after it or not.
    bool bLoad(bool writeMemAfter);

    LRESULT OnWriteNetReply(WPARAM status, LPARAM lParam);
    LRESULT OnHostConfigSetReply(WPARAM status, LPARAM lParam);
    LRESULT OnWriteMemReply(WPARAM status, LPARAM lParam);

    WriteNetState state() const { return state_; }
    bool remotePresent() const { return remotePresent_; }
    int noAnswerCount() const { return noAnswer_; }
    const ConfigPaths& paths() const { return paths_; }

  private:
    bool send(const char* object, const std::string& value, UINT message, bool withHost,
              const char* failure);
    void fetchReply(HGLOBAL block);
    void refetchReply(HGLOBAL block);
    void tell(const std::string& text, bool problem = true) {
        if (hooks_.message) hooks_.message(text, problem);
    }

    CAgentSrv& agent_;
    HWND replyWindow_;
    NETADDRESS host_;
    ConfigPaths paths_;
    TransferHooks hooks_;
    WriteNetState state_ = WriteNetState::None;
    bool writeMemAfter_ = false;
    bool remotePresent_ = false;
    int noAnswer_ = 0;
};

}  // namespace veltrx::tolv
