/*
 * Puts two layers over the agent server's requests: one sends a timed-out request again before its
 * reply is routed, the other checks the router before requests go out. CKXAgentSrv passes requests
 * to the CFWAgentSrv it owns or, in the local form, builds them itself. iCheckRouter() asks its
 * questions one by one through iAsk(); the answers come to a hidden window and leave their results
 * in members that the check then reads. Since the check dispatches messages while it waits, other
 * code can run inside a request call.
 */
#include "router_files/router_agent.h"

#include <cctype>
#include <cstring>

#include "agent_server/mib_query.h"
#include "platform/core/diagnostics.h"
#include "platform/core/ini.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "router_files/router_check.h"
#include "router_files/settings.h"
#include "services/mib/fentor.h"
#include "services/mib/golvan.h"
#include "translator/request_block.h"
#include "translator/translator.h"

namespace veltrx::dravole {

using namespace veltrx::xltr;

namespace {

constexpr const char* kRouterFamily = "Router";
constexpr const char* kRouterKey = "BRNM_R";

// The octets of a value text ("94:08:00").
std::vector<std::uint8_t> bytesOfHex(std::string_view text) {
    // Separators drop out: 94:08:00 gives the digits 940800 and the octets 0x94, 0x08 and 0x00. A
    // last digit without a partner is ignored.
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

INSTANCEBLOCK volumeInstance(std::uint16_t volumeId) {
    INSTANCEBLOCK b{};
    b.integer = volumeId;
    return b;
}

// ---- CFWAgentSrv

CFWAgentSrv::CFWAgentSrv(HWND parent, const NETADDRESS* target, const char* readCommunity,
                         const char* writeCommunity, std::int16_t timeout,
                         std::uint32_t profileCode, std::uint32_t familyId, std::uint32_t profileId,
                         std::uint16_t agentType)
    : CAgentSrv(parent, target, readCommunity, writeCommunity, timeout, profileCode, familyId,
                profileId, agentType, nullptr) {
    // The address text is the key under which iReadRetries() looks up the retry count, so it has
    // to be in place before that call. Without a target it is empty.
    std::string key = target ? formatAddress(*target) : std::string();
    std::strncpy(m_szAgentKey, key.c_str(), sizeof m_szAgentKey - 1);
    iReadRetries();
}

CFWAgentSrv::~CFWAgentSrv() {
    m_retryCounts.clear();
}

void CFWAgentSrv::iReadRetries() {
    m_wRetries = readRetries(hostIniFile(), m_szAgentKey);
}

void CFWAgentSrv::vAssignNewTarget(const NETADDRESS* target, const char* readCommunity,
                                   const char* writeCommunity, std::int16_t timeout,
                                   std::uint32_t profileCode, std::uint32_t familyId,
                                   std::uint32_t profileId, std::uint16_t agentType) {
    CAgentSrv::vAssignNewTarget(target, readCommunity, writeCommunity, timeout, profileCode,
                                familyId, profileId, agentType, nullptr);
    std::string key = target ? formatAddress(*target) : std::string();
    // strncpy with this count never writes the last byte of the array; clearing it first keeps a
    // long key terminated.
    std::memset(m_szAgentKey, 0, sizeof m_szAgentKey);
    std::strncpy(m_szAgentKey, key.c_str(), sizeof m_szAgentKey - 1);
    iReadRetries();
}

void CFWAgentSrv::vResetTarget() {
    CAgentSrv::vResetTarget();
    // The count read for the former address no longer applies.
    m_wRetries = kDefaultRetries;
}

// Changes the ids in place and leaves target and communities alone, so that CKXAgentSrv can hand
// over a newly found profile without assigning the target again.
void CFWAgentSrv::vSetProfileIds(std::uint32_t code, std::uint32_t family, std::uint32_t profile) {
    m_dwProfileCode = code;
    m_dwFamilyId = family;
    m_dwProfileId = profile;
}

bool CFWAgentSrv::bRouteReply(HGLOBAL block) {
    // True here means that the block is on its way again, so this timeout is not routed to whoever
    // waits for the request.
    if (bRetryOnTimeout(block)) return true;
    return CAgentSrv::bRouteReply(block);
}

// True when the block went out again; otherwise it is to be routed as it stands.
bool CFWAgentSrv::bRetryOnTimeout(HGLOBAL block) {
    std::uint16_t reqNo = 0;
    std::uint8_t status = 0;
    {
        // The lock ends with this scope, before the block goes to the resend calls below; after it
        // only the two copied fields are used.
        BlockLock b(block);
        const auto* r = b.record<stXLTR_REQUEST>(0);
        if (!r) return false;
        reqNo = r->xr_reqNo;
        status = r->xr_status;
    }
    if (reqNo == 0) return false;
    if (status != XS_TIMEOUT) {
        // An answer ends the request: its count is not needed any more.
        m_retryCounts.erase(reqNo);
        return false;
    }
    // Counts transmissions, the first included. With m_wRetries at 3, the first timeout finds 1
    // and sends again, the second finds 2 and sends again, and the third finds 3 and gives up, so
    // the router is asked three times. A setting of 0 or 1 means no second send.
    std::uint16_t& sent = m_retryCounts[reqNo];
    if (sent == 0) sent = 1;
    if (sent < m_wRetries) {
        ++sent;
        debugOutput("CFWAgentSrv: no answer, sending again\n");
        if (iPrepareResend(block) == 0 && iSendXltrRequest(block) == 0) return true;
    }
    m_retryCounts.erase(reqNo);
    // Whatever a failed resend left in the status, the block has to be routed as the timeout it
    // is.
    BlockLock b(block);
    if (auto* r = b.record<stXLTR_REQUEST>(0)) r->xr_status = XS_TIMEOUT;
    return false;
}

// ---- CKXAgentSrv

CKXAgentSrv::CKXAgentSrv(HWND parent, const NETADDRESS* target, const char* readCommunity,
                         const char* writeCommunity, std::int16_t timeout,
                         std::uint32_t profileCode, std::uint32_t familyId, std::uint32_t profileId,
                         std::uint16_t, std::uint16_t protocolCheck)
    : m_form(Form::Forwarding),
      m_readCommunity(readCommunity ? readCommunity : ""),
      m_writeCommunity(writeCommunity ? writeCommunity : ""),
      m_nTimeout(timeout),
      m_dwProfileCode(profileCode),
      m_dwFamilyId(familyId),
      m_dwProfileId(profileId),
      m_wAgentType(5),
      m_wProtocolCheck(protocolCheck) {
    // Filled first, because the agent and the window title below take the address from this
    // member.
    if (target) m_naTarget = *target;
    // Family and profile go in as 0: iCheckRouter() looks them up later and vCopyProfileIds()
    // hands them on.
    m_pFWAgent = std::make_unique<CFWAgentSrv>(parent, &m_naTarget, m_readCommunity.c_str(),
                                               m_writeCommunity.c_str(), m_nTimeout,
                                               m_dwProfileCode, 0, 0, m_wAgentType);
    // The answers to the check arrive at this window, apart from the caller's reply window, and
    // OnCheckReply() sorts them by message number.
    m_window = std::make_unique<HiddenWindow>(
        parent, formatAddress(m_naTarget),
        [this](UINT m, WPARAM w, LPARAM l) { return OnCheckReply(m, w, l); });
}

CKXAgentSrv::CKXAgentSrv(HWND parent, std::uint16_t windowNumber, HWND hostWindow)
    : m_form(Form::Local),
      m_hReplyWindow(parent),
      m_wWindowNumber(windowNumber),
      m_wProtocolCheck(raw(hostWindow)) {
    // The local form creates no forwarding agent, so m_pFWAgent stays null here. Its
    // m_wProtocolCheck holds the host window's handle, not the switch for the protocol check.
    m_window = std::make_unique<HiddenWindow>(
        parent, "LocalAgent" + std::to_string(windowNumber),
        [this](UINT m, WPARAM w, LPARAM l) { return OnCheckReply(m, w, l); });
}

CKXAgentSrv::~CKXAgentSrv() {
    m_bAborted = true;
}

void CKXAgentSrv::vCopyProfileIds() {
    if (m_pFWAgent) m_pFWAgent->vSetProfileIds(m_dwProfileCode, m_dwFamilyId, m_dwProfileId);
}

LRESULT CKXAgentSrv::OnCheckReply(UINT message, WPARAM status, LPARAM l) {
    switch (message) {
        case kMibVersionReply:
            return OnMibVersionReply(status, l);
        case kModelReply:
            return OnModelReply(status, l);
        case kProtoMapReply:
            return OnProtoMapReply(status, l);
        default:
            return DefWindowProc(window(), message, status, l);
    }
}

LRESULT CKXAgentSrv::OnMibVersionReply(WPARAM status, LPARAM l) {
    // Without a usable answer the earlier text stays, which is why iCheckRouter() empties it
    // before asking.
    if (auto value = checkAnswer(status, l)) m_mibVersionText = value->text;
    return 1;
}

LRESULT CKXAgentSrv::OnModelReply(WPARAM status, LPARAM l) {
    if (auto value = checkAnswer(status, l))
        m_dwModel = static_cast<std::uint32_t>(value->number.value_or(0));
    return 1;
}

LRESULT CKXAgentSrv::OnProtoMapReply(WPARAM status, LPARAM l) {
    if (auto value = checkAnswer(status, l)) {
        m_protocolMap = bytesOfHex(value->text);
        // Eight octets for version numbers below 90000, twelve from there on: a shorter map is
        // filled up with zeros, a longer one cut. m_dwMibVersion therefore has to be set before
        // this question is asked.
        m_protocolMap.resize(m_dwMibVersion < 90000 ? 8 : 12, 0);
    }
    return 1;
}

std::optional<agent::MibValue> CKXAgentSrv::checkAnswer(WPARAM status, LPARAM l) {
    // Set first, whatever the reply holds, since this is what ends the wait in iAsk().
    m_bReplyArrived = true;
    // The request number is in the low word and the block handle in the high word: 0x00120007 is
    // request 7 with block 0x12.
    auto lp = static_cast<std::uint32_t>(l);
    std::uint16_t id = static_cast<std::uint16_t>(lp & 0xFFFF);
    HGLOBAL block = toBlock(lp >> 16);
    if (!id || block == kNoBlock) return std::nullopt;
    std::optional<agent::MibValue> answer;
    {
        // The view closes at the end of this scope, before the block is freed below.
        mib::ReplyView reply(block);
        std::uint8_t xs = reply ? reply.header().xr_status : 0xFF;
        std::uint8_t errIndex = reply ? reply.header().xr_errIndex : 0;
        if (xs == XS_OK && errIndex == 0 && status == 0) {
            auto rows = agent::readRows(reply, false);
            if (rows && !rows->front().values.empty()) {
                // iAsk() asks for a single object, so the first value is the one wanted.
                answer = rows->front().values.begin()->second;
                m_iCheckError = 0;
            } else {
                m_iCheckError = AS_ERR_XLTR;
            }
        } else if (xs == XS_OK) {
            // An agent error: what the check knew stays.
        } else {
            m_iCheckError = wMapReplyStatus(xs, errIndex) & 0xFF;
        }
    }
    vFreeSnmpHandle(block);
    return answer;
}

// One question of the check, and the wait for its answer. The wait ends at the answer,
// after 91 s, or when the agent's owner goes.
int CKXAgentSrv::iAsk(const char* name, UINT replyMsg) {
    // Lowered before the send, or the answer to the previous question would end this wait at once.
    m_bReplyArrived = false;
    m_iCheckError = 0;
    if (!m_pFWAgent) return kCheckNoReply;
    HWND saved = m_hReplyWindow;
    // The hidden window stands in as reply window for the length of one question; the former one
    // is put back whether the send worked or not.
    m_hReplyWindow = window();
    std::uint16_t id = 0;
    // The question goes straight to the forwarding agent, past the KX_CHECK_FIRST in this class's
    // own iSendRequestEx().
    int rc = m_pFWAgent->iSendRequestEx(nullptr, static_cast<std::uint16_t>(replyMsg), name, 1,
                                        nullptr, RK_GET, nullptr, &id, 1, 1, 0, window());
    if (rc == 0)
        waitUntil([this] { return m_bReplyArrived || m_bAborted; },
                  currentClock().nowMs() + kCheckWaitMs);
    m_hReplyWindow = saved;
    if (rc != 0) return rc;
    if (!m_bReplyArrived) return kCheckNoReply;
    return m_iCheckError;
}

int CKXAgentSrv::iCheckRouter() {
    // iAsk() dispatches messages, so a handler may call in here while a check is running. The
    // inner call gets kCheckNoReply instead of starting a second round of questions.
    if (m_bChecking) return kCheckNoReply;
    m_bChecking = true;
    // Lowers the flag on each return below; left raised, it would make later checks fail at the
    // test above.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_bChecking};

    m_dwProfileCode = 18;
    vEnterMibDb(0);
    m_dwFamilyId = static_cast<std::uint32_t>(lFindDeviceFamily(0, kRouterFamily));
    // The router's version is not known yet, so the questions go out under a provisional profile:
    // 8.1, or 7.8 when the lookup of 8.1 gives 0.
    m_dwProfileId = static_cast<std::uint32_t>(lFindAgentProfile(0, kRouterKey, "8.1"));
    if (!m_dwProfileId)
        m_dwProfileId = static_cast<std::uint32_t>(lFindAgentProfile(0, kRouterKey, "7.8"));
    vLeaveMibDb(0);
    // The forwarding agent was built with family and profile 0 and needs these ids before the
    // first iAsk().
    vCopyProfileIds();
    // The local form asks the router nothing: its host program answers for it.
    if (m_form == Form::Local) return 0;

    if (int rc = iAsk("kxHwBpIdOpt", kModelReply); rc != 0) return rc;
    if (!bModelAccepted(m_dwModel)) return m_iCheckError = kCheckUnsupported;

    // An agent error can make iAsk() return 0 without an answer. Emptying the text keeps the
    // version of an earlier check from being taken for this one's.
    m_mibVersionText.clear();
    if (int rc = iAsk("kxSysMibVersion", kMibVersionReply); rc != 0) return rc;
    auto version = parseMibVersion(m_mibVersionText);
    m_dwMibVersion = version ? version->number : 0;
    if (!version || !bVersionAccepted(version->number)) return m_iCheckError = kCheckUnsupported;

    // A profile for the exact version replaces the provisional one. Where there is none, numbers
    // above 90000 try 11.0: 90001 does, while 90000 keeps the provisional profile, as does a
    // version for which 11.0 is not found either.
    if (std::string key = versionProfileKey(*version); !key.empty()) {
        vEnterMibDb(0);
        auto id = static_cast<std::uint32_t>(lFindAgentProfile(0, kRouterKey, key.c_str()));
        if (id)
            m_dwProfileId = id;
        else if (version->number > 90000)
            if (auto newer = static_cast<std::uint32_t>(lFindAgentProfile(0, kRouterKey, "11.0")))
                m_dwProfileId = newer;
        vLeaveMibDb(0);
    }
    // Hands over the final profile; up to here the forwarding agent works with the provisional
    // one.
    vCopyProfileIds();

    if (m_wProtocolCheck && m_form == Form::Forwarding) {
        int rc = iAsk("kxNodeProtoMap", kProtoMapReply);
        if (rc == kCheckNoReply) return rc;
        if (rc == AS_ERR_BADOBJECT) rc = m_iCheckError = 0;
        if (rc == 0 && !bCheckProtocols())
            m_iCheckError = kCheckProtocols;
        else if (rc != 0)
            m_iCheckError = rc;
    }
    return m_iCheckError;
}

bool CKXAgentSrv::bCheckProtocols() {
    // The map is taken out and the member emptied, so that a check judges only an answer of its
    // own. clear() is needed because a moved-from vector has no promised content.
    std::vector<std::uint8_t> map = std::move(m_protocolMap);
    m_protocolMap.clear();
    std::filesystem::path profile = hostProfile(protocolProfileName(m_dwMibVersion));
    // A missing profile file or an empty map counts as a failed check, not as nothing to compare.
    if (profile.empty() || map.empty()) return false;
    std::string supported =
        IniFile::load(profile).getString("SUPPORTED PROTOCOLS", "PROTOCOLS", "");
    // Only the first 127 characters of the list count; a longer one is cut there, even in the
    // middle of an entry.
    if (supported.size() > 127) supported.resize(127);
    return bProtocolsSupported(map, supported);
}

int CKXAgentSrv::iGetRouterDescription(AGENTDESC* desc) {
    if (!desc) return -1;
    // With no agent to ask, the local form describes itself with fixed values, matching the 8.1
    // profile that iCheckRouter() looks for first. The structure is reset beforehand, so nothing
    // of the caller's old content remains.
    if (m_form == Form::Local) {
        *desc = AGENTDESC{};
        desc->wCode = 8249;
        std::strcpy(desc->szFamily, kRouterKey);
        std::strcpy(desc->szVersion, "8.1");
        return 0;
    }
    return m_pFWAgent ? m_pFWAgent->iGetAgentDescription(desc) : 0;
}

// Runs the check ahead of a request that still needs it and makes the calling method return -1
// when it fails. Requests made while a check is running pass straight through, or they would start
// it again. A method that uses this can dispatch messages for as long as the questions take, so
// its callers must expect their handlers to run before it returns.
#define KX_CHECK_FIRST()                                                     \
    do {                                                                     \
        if (bNeedsCheck() && !m_bChecking && iCheckRouter() != 0) return -1; \
    } while (0)

int CKXAgentSrv::iSendRequest(AGENTCALLBACK cb, std::uint16_t msg, const char* names,
                              const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                              std::uint16_t* id, int w1, int w2, int bNoProfile, HWND reply) {
    KX_CHECK_FIRST();
    // The count goes in as 0 because this call has none. Callback, address and reply window are
    // not passed on in the local form.
    if (m_form == Form::Local)
        return iBuildLocalRequest(msg, names, 0, kind, instance, nullptr, bNoProfile, id);
    return m_pFWAgent ? m_pFWAgent->iSendRequest(cb, msg, names, address, kind, instance, id, w1,
                                                 w2, bNoProfile, reply)
                      : 0;
}

int CKXAgentSrv::iSendRequestEx(AGENTCALLBACK cb, std::uint16_t msg, const char* names, int count,
                                const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                                std::uint16_t* id, int w1, int w2, int bNoProfile, HWND reply) {
    KX_CHECK_FIRST();
    if (m_form == Form::Local)
        return iBuildLocalRequest(msg, names, count, kind, instance, nullptr, bNoProfile, id);
    return m_pFWAgent ? m_pFWAgent->iSendRequestEx(cb, msg, names, count, address, kind, instance,
                                                   id, w1, w2, bNoProfile, reply)
                      : 0;
}

int CKXAgentSrv::iSendRangeRequest(AGENTCALLBACK cb, std::uint16_t msg, const char* names,
                                   int count, const NETADDRESS* address, int kind,
                                   const INSTANCEBLOCK* start, const INSTANCEBLOCK* end,
                                   std::uint16_t* id, int w1, int w2, int bNoProfile, HWND reply) {
    KX_CHECK_FIRST();
    if (m_form == Form::Local) return -1;  // one instance only
    return m_pFWAgent ? m_pFWAgent->iSendRangeRequest(cb, msg, names, count, address, kind, start,
                                                      end, id, w1, w2, bNoProfile, reply)
                      : 0;
}

int CKXAgentSrv::iResendRequest(AGENTCALLBACK cb, std::uint16_t msg, HGLOBAL block,
                                std::uint16_t* id, int kind, HWND reply) {
    // The block is this call's on every path, as it is the agent server's: one that is
    // not sent on is freed here.
    int refused = 0;
    // Written out instead of using KX_CHECK_FIRST, whose return would leave the block unfreed.
    if (bNeedsCheck() && !m_bChecking && iCheckRouter() != 0)
        refused = -1;
    else if (m_form == Form::Local)
        refused = -1;
    else if (m_pFWAgent)
        return m_pFWAgent->iResendRequest(cb, msg, block, id, kind, reply);
    vFreeSnmpHandle(block);
    return refused;
}

int CKXAgentSrv::iSendSetRequest(AGENTCALLBACK cb, std::uint16_t msg, const char* names, int count,
                                 const char* values, const NETADDRESS* address,
                                 const INSTANCEBLOCK* instance, std::uint16_t* id, int w1, int w2,
                                 int bNoProfile, HWND reply) {
    KX_CHECK_FIRST();
    // The one local request that carries values; the kind is fixed to RK_SET, where the other
    // calls pass on the caller's.
    if (m_form == Form::Local)
        return iBuildLocalRequest(msg, names, count, RK_SET, instance, values, bNoProfile, id);
    return m_pFWAgent ? m_pFWAgent->iSendSetRequest(cb, msg, names, count, values, address,
                                                    instance, id, w1, w2, bNoProfile, reply)
                      : 0;
}

#undef KX_CHECK_FIRST

// ---- CRouterFileAgent

int CRouterFileAgent::iGetRouterObjects(std::uint16_t replyMsg, const char* names,
                                        std::uint16_t count, std::uint16_t kind,
                                        const INSTANCEBLOCK* instance, HWND replyWindow) {
    // The request's number goes to m_wRouterRequest, which the three methods of this class share,
    // so it names the latest request only.
    return iSendRequestEx(nullptr, replyMsg, names, count, nullptr, kind, instance,
                          &m_wRouterRequest, 1, 1, 0, replyWindow);
}

int CRouterFileAgent::iSetRouterObjects(std::uint16_t replyMsg, const char* names,
                                        const char* values, std::uint16_t count,
                                        const INSTANCEBLOCK* instance, HWND replyWindow) {
    return iSendSetRequest(nullptr, replyMsg, names, count, values, nullptr, instance,
                           &m_wRouterRequest, 1, 1, 0, replyWindow);
}

int CRouterFileAgent::iResendRouterRequest(std::uint16_t replyMsg, HGLOBAL block,
                                           std::uint16_t kind, HWND replyWindow) {
    // The block is given up with this call even when the result is an error, so the caller must
    // not free or reuse it.
    return iResendRequest(nullptr, replyMsg, block, &m_wRouterRequest, kind, replyWindow);
}

}  // namespace veltrx::dravole
