// CAgentSrv: one SNMP conversation with one target agent, as a hidden child window of its
// owner. Requests are built from MIB object names (agent profile identified first when
// needed), kept in a table of outstanding requests, and each translator reply is routed
// to the window message or callback that asked, with a status word.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/handles.h"
#include "services/mib/records.h"
#include "translator/options.h"

// Results and status codes of the agent server.
enum AgentServerCode : int {
    AS_ERR_NOMEM = 100,
    AS_ERR_NOPROFILE = 101,
    AS_ERR_BUILD = 103,
    AS_ERR_SNMP = 105,
    AS_ERR_NORESPONSE = 106,
    AS_ERR_BADOBJECT = 107,
    AS_ERR_XLTR = 108,
    AS_ERR_PROFILECHECK = 109,
    AS_ERR_ABORTED = 110,
};

// The status word of a reply: translator status s nonzero gives s x 256 + 106 (s = 3),
// 107 (s = 52) or 108; s 0 with an error index gives 105; else 0.
std::uint16_t wMapReplyStatus(std::uint8_t status, std::uint8_t errIndex);
// What a status word says that callers tell apart: the time-out ran out; a walk filled its
// result area and goes on from its last row; noSuchName to a get-next, so nothing follows
// in the agent's view.
bool isNoAnswer(std::uint16_t status);
bool isAreaFull(std::uint16_t status);
bool isEndOfView(std::uint16_t status);

struct REQUESTSLOT {
    LeUint16 wReqId;  // 0 = free
    LeUint16 wKind;
    LeUint32 lpfnCallback;  // index + 1 into the object's callbacks, 0 = none
    LeUint16 wReplyMsg;
    LeUint16 hwndReply;
};
static_assert(sizeof(REQUESTSLOT) == 12 && alignof(REQUESTSLOT) == 1);

// Called with (request id, status word, the locked reply block).
using AGENTCALLBACK = void (*)(std::uint16_t requestId, std::uint16_t status, void* block);

constexpr std::uint16_t kSlotsPerGrowth = 100;
constexpr std::uint32_t kProfileWaitMs = 61000;
constexpr std::size_t kCommunitySize = 80;

veltrx::HWND hOpenXltrWindow(unsigned instance, veltrx::HWND owner, const char* name,
                             int bExactName, const veltrx::xltr::TranslatorOptions& options = {});
void vCloseXltrWindow();

class CAgentSrv {
  public:
    explicit CAgentSrv(veltrx::HWND parent);
    CAgentSrv(veltrx::HWND parent, const NETADDRESS* target, const char* readCommunity,
              const char* writeCommunity, std::int16_t timeout, std::uint32_t profileCode,
              std::uint32_t familyId, std::uint32_t profileId, std::uint16_t agentType,
              const INSTANCEBLOCK* instance);
    virtual ~CAgentSrv();
    CAgentSrv(const CAgentSrv&) = delete;
    CAgentSrv& operator=(const CAgentSrv&) = delete;

    veltrx::HWND window() const { return m_hWnd; }

    void vAssignNewTarget(const NETADDRESS* target, const char* readCommunity,
                          const char* writeCommunity, std::int16_t timeout,
                          std::uint32_t profileCode, std::uint32_t familyId,
                          std::uint32_t profileId, std::uint16_t agentType,
                          const INSTANCEBLOCK* instance);
    void vResetTarget();
    void vGetProfileIds(std::uint32_t* code, std::uint32_t* family, std::uint32_t* profile) const;
    void vGetTarget(NETADDRESS* target, char* readCommunity, char* writeCommunity,
                    std::int16_t* timeout) const;
    void vGetLocalAddress(NETADDRESS* address) const;

    // The builders (request.cpp). Result 0 posted, -1 refused, else an error code.
    int iSendRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                     const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                     std::uint16_t* requestId, int word1, int word2, int bNoProfile,
                     veltrx::HWND replyWindow = veltrx::kNoWindow);
    int iSendRequestEx(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names, int count,
                       const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                       std::uint16_t* requestId, int word1, int word2, int bNoProfile,
                       veltrx::HWND replyWindow = veltrx::kNoWindow);
    int iSendRangeRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                          int count, const NETADDRESS* address, int kind,
                          const INSTANCEBLOCK* start, const INSTANCEBLOCK* end,
                          std::uint16_t* requestId, int word1, int word2, int bNoProfile,
                          veltrx::HWND replyWindow = veltrx::kNoWindow);
    int iSendSetRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                        int count, const char* values, const NETADDRESS* address,
                        const INSTANCEBLOCK* instance, std::uint16_t* requestId, int word1,
                        int word2, int bNoProfile, veltrx::HWND replyWindow = veltrx::kNoWindow);
    int iSendRequestAlt(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                        int count, const NETADDRESS* address, int kind,
                        const INSTANCEBLOCK* instance, std::uint16_t* requestId, int word1,
                        int word2, int bNoProfile, veltrx::HWND replyWindow = veltrx::kNoWindow);
    int iSendSetRequestAlt(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names,
                           int count, const char* values, const NETADDRESS* address,
                           const INSTANCEBLOCK* instance, std::uint16_t* requestId, int word1,
                           int word2, int bNoProfile, veltrx::HWND replyWindow = veltrx::kNoWindow);
    int iResendRequest(AGENTCALLBACK callback, std::uint16_t replyMsg, veltrx::HGLOBAL block,
                       std::uint16_t* requestId, int kind,
                       veltrx::HWND replyWindow = veltrx::kNoWindow);
    int iBuildRequest(veltrx::HGLOBAL list, int word1, int word2, int kind,
                      veltrx::HGLOBAL instance, const NETADDRESS* address, const char* community,
                      int timeout, veltrx::HGLOBAL* block, veltrx::HGLOBAL* encoded);
    int iPostRequest(std::uint16_t requestId, veltrx::HGLOBAL block);

    // Profiles (profile.cpp).
    int iGetAgentProfile();
    int iGetAgentDescription(AGENTDESC* desc);
    virtual int iValidateProfile(std::uint32_t value);

    bool bCreateRequestTable();
    std::uint16_t wAllocRequestId(veltrx::HWND replyWindow, std::uint16_t replyMsg,
                                  AGENTCALLBACK callback, std::uint16_t kind);
    void vFreeRequestId(std::uint16_t id);
    virtual bool bRouteReply(veltrx::HGLOBAL block);
    // Bytes of a walk's result area (0: the request data service's default).
    void vSetWalkArea(std::uint16_t bytes) { m_wWalkArea = bytes; }
    std::size_t outstanding() const;
    veltrx::LRESULT dispatch(unsigned message, veltrx::WPARAM wParam, veltrx::LPARAM lParam);

  protected:
    veltrx::LRESULT OnXltrReply(veltrx::WPARAM wParam, veltrx::LPARAM lParam);

    veltrx::HWND m_hWnd = veltrx::kNoWindow;
    veltrx::HWND m_hParent = veltrx::kNoWindow;
    std::int32_t m_hMibDb = 0;
    std::uint32_t m_dwProfileCode = 0, m_dwFamilyId = 0, m_dwProfileId = 0;
    veltrx::OwnedBlock m_hReqTable;
    std::uint16_t m_wTableSize = 0;
    std::uint16_t m_wNextReqId = 1;
    NETADDRESS m_naTarget{};
    std::uint16_t m_wAgentType = 0;
    char m_szReadCommunity[kCommunitySize]{};
    char m_szWriteCommunity[kCommunitySize]{};
    std::int16_t m_nTimeout = 0;
    INSTANCEBLOCK m_Instance{};
    std::uint16_t m_wWalkArea = 0;
    // Callbacks stay in this process: a slot holds an index into this list.
    std::vector<AGENTCALLBACK> m_callbacks;
    // The profile wait: set when the window was closed or destroyed meanwhile.
    bool m_bWaiting = false;
    unsigned m_uAbortMessage = 0;

  private:
    void createWindow();
    std::optional<std::uint16_t> takeSlot(veltrx::HWND replyWindow, std::uint16_t replyMsg,
                                          AGENTCALLBACK callback, std::uint16_t kind);
    int build(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names, int count,
              const char* values, std::size_t valueLimit, const NETADDRESS* address, int kind,
              const INSTANCEBLOCK* instance, const INSTANCEBLOCK* end, std::uint16_t* requestId,
              int word1, int word2, int bNoProfile, bool extended, veltrx::HWND replyWindow);
    // The rest of build once the request has its id: the list is the request's.
    int fillAndPost(std::uint16_t id, veltrx::OwnedBlock list, const char* values,
                    std::size_t valueLimit, const NETADDRESS* address, int kind,
                    const INSTANCEBLOCK* instance, const INSTANCEBLOCK* end, int word1, int word2);
};
