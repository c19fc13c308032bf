// The router agent: CFWAgentSrv sends again a request that the router did not answer, as
// often as the host program's INI allows; CKXAgentSrv checks the router (model, MIB
// version, protocols) before its first request and forwards every request to its
// CFWAgentSrv (or, in its local form, hands it to a host window); CRouterFileAgent gives
// the router file manager its two calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent_server/agent_srv.h"
#include "agent_server/mib_query.h"
#include "router_files/hidden_window.h"

namespace veltrx::dravole {

// The reply messages of the router check.
constexpr UINT kMibVersionReply = 1124;
constexpr UINT kModelReply = 1125;
constexpr UINT kProtoMapReply = 1126;
constexpr std::uint32_t kCheckWaitMs = 91000;
constexpr std::uint16_t kDefaultRetries = 3;

class CFWAgentSrv : public CAgentSrv {
  public:
    CFWAgentSrv(HWND parent, const NETADDRESS* target, const char* readCommunity,
                const char* writeCommunity, std::int16_t timeout, std::uint32_t profileCode,
                std::uint32_t familyId, std::uint32_t profileId, std::uint16_t agentType);
    ~CFWAgentSrv() override;

    void vAssignNewTarget(const NETADDRESS* target, const char* readCommunity,
                          const char* writeCommunity, std::int16_t timeout,
                          std::uint32_t profileCode, std::uint32_t familyId,
                          std::uint32_t profileId, std::uint16_t agentType);
    void vResetTarget();
    void vSetProfileIds(std::uint32_t code, std::uint32_t family, std::uint32_t profile);
    std::uint16_t retries() const { return m_wRetries; }
    const char* agentKey() const { return m_szAgentKey; }
    bool bRouteReply(HGLOBAL block) override;

  private:
    void iReadRetries();
    bool bRetryOnTimeout(HGLOBAL block);
    char m_szAgentKey[20]{};
    std::uint16_t m_wRetries = kDefaultRetries;
    std::map<std::uint16_t, std::uint16_t> m_retryCounts;  // request id -> times sent
};

class CKXAgentSrv {
  public:
    enum class Form : std::uint16_t { Forwarding = 1, Local = 2 };

    CKXAgentSrv(HWND parent, const NETADDRESS* target, const char* readCommunity,
                const char* writeCommunity, std::int16_t timeout, std::uint32_t profileCode,
                std::uint32_t familyId, std::uint32_t profileId, std::uint16_t agentType,
                std::uint16_t protocolCheck);
    // The local form: requests go to the host program's window as WM_CORVAX_GET_MIB_DATA.
    CKXAgentSrv(HWND parent, std::uint16_t windowNumber, HWND hostWindow);
    virtual ~CKXAgentSrv();
    CKXAgentSrv(const CKXAgentSrv&) = delete;
    CKXAgentSrv& operator=(const CKXAgentSrv&) = delete;

    int iCheckRouter();
    int iGetRouterDescription(AGENTDESC* desc);

    int iSendRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                     const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                     std::uint16_t* requestId, int word1, int word2, int bNoProfile,
                     HWND replyWindow = kNoWindow);
    int iSendRequestEx(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names, int count,
                       const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                       std::uint16_t* requestId, int word1, int word2, int bNoProfile,
                       HWND replyWindow = kNoWindow);
    int iSendRangeRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                          int count, const NETADDRESS* address, int kind,
                          const INSTANCEBLOCK* start, const INSTANCEBLOCK* end,
                          std::uint16_t* requestId, int word1, int word2, int bNoProfile,
                          HWND replyWindow = kNoWindow);
    int iResendRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, HGLOBAL block,
                       std::uint16_t* requestId, int kind, HWND replyWindow = kNoWindow);
    int iSendSetRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                        int count, const char* values, const NETADDRESS* address,
                        const INSTANCEBLOCK* instance, std::uint16_t* requestId, int word1,
                        int word2, int bNoProfile, HWND replyWindow = kNoWindow);

    HWND window() const { return m_window ? m_window->hwnd() : kNoWindow; }
    CFWAgentSrv* forwardingAgent() const { return m_pFWAgent.get(); }
    std::uint32_t versionNumber() const { return m_dwMibVersion; }
    // Ends a running check as if unanswered (the window that owns the agent is closing).
    void vAbortCheck() { m_bAborted = true; }

  protected:
    bool bNeedsCheck() const { return !m_dwProfileCode || !m_dwFamilyId || !m_dwProfileId; }
    int iAsk(const char* name, UINT replyMsg);
    bool bCheckProtocols();
    void vCopyProfileIds();
    // The agent window's procedure: the three answers of the check.
    LRESULT OnCheckReply(UINT message, WPARAM status, LPARAM l);
    LRESULT OnMibVersionReply(WPARAM status, LPARAM l);
    LRESULT OnModelReply(WPARAM status, LPARAM l);
    LRESULT OnProtoMapReply(WPARAM status, LPARAM l);
    // The value of a check's answer, which it frees; the check error as the answer says.
    std::optional<agent::MibValue> checkAnswer(WPARAM status, LPARAM l);
    int iBuildLocalRequest(std::uint16_t replyMsg, const char* names, int count, int kind,
                           const INSTANCEBLOCK* instance, const char* values, int bNoProfile,
                           std::uint16_t* requestId);
    // The request block of a local request, from the resolved list (which it takes over),
    // stamped with this agent's reply window and the next request id.
    int iBuildKXRequest(HGLOBAL list, const INSTANCEBLOCK* instance, int kind, int count,
                        std::string_view values, HGLOBAL* request);

    std::uint32_t m_dwMibVersion = 0;
    Form m_form = Form::Forwarding;
    std::unique_ptr<CFWAgentSrv> m_pFWAgent;
    NETADDRESS m_naTarget{};
    std::string m_readCommunity, m_writeCommunity;
    std::int16_t m_nTimeout = 0;
    std::uint32_t m_dwProfileCode = 18, m_dwFamilyId = 0, m_dwProfileId = 0;
    std::uint16_t m_wAgentType = 3;
    HWND m_hReplyWindow = kNoWindow;
    std::uint16_t m_wWindowNumber = 0;
    std::int32_t m_hMibDb = 0;
    std::uint16_t m_wLastRequest = 0;
    bool m_bReplyArrived = false;
    std::string m_mibVersionText;
    int m_iCheckError = 0;
    std::uint32_t m_dwModel = 0;
    std::vector<std::uint8_t> m_protocolMap;
    std::uint16_t m_wProtocolCheck = 0;  // the local form: the host program's window
    bool m_bChecking = false;
    bool m_bAborted = false;
    std::unique_ptr<HiddenWindow> m_window;
};

class CRouterFileAgent : public CKXAgentSrv {
  public:
    using CKXAgentSrv::CKXAgentSrv;
    ~CRouterFileAgent() override = default;

    // 0 posted, -1 refused, else an error code (of the builders).
    int iGetRouterObjects(std::uint16_t replyMsg, const char* names, std::uint16_t count,
                          std::uint16_t kind, const INSTANCEBLOCK* instance,
                          HWND replyWindow = kNoWindow);
    int iSetRouterObjects(std::uint16_t replyMsg, const char* names, const char* values,
                          std::uint16_t count, const INSTANCEBLOCK* instance,
                          HWND replyWindow = kNoWindow);
    int iResendRouterRequest(std::uint16_t replyMsg, HGLOBAL block, std::uint16_t kind,
                             HWND replyWindow = kNoWindow);

  private:
    std::uint16_t m_wRouterRequest = 0;
};

// A zeroed instance with the volume id at its start.
INSTANCEBLOCK volumeInstance(std::uint16_t volumeId);

}  // namespace veltrx::dravole
