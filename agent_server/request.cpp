// The request builders of CAgentSrv: one path for every builder; what differs between
// them (name resolution, one or two instances, values, their limit) is arguments.
#include <cstring>
#include <string>
#include <vector>

#include "agent_server/agent_srv.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "services/devices/karbel.h"
#include "services/mib/fentor.h"
#include "services/mib/golvan.h"
#include "translator/request_block.h"
#include "translator/translator.h"

using namespace veltrx;
using namespace veltrx::xltr;

namespace {
constexpr std::size_t kSetValueLimit = 255;
constexpr std::size_t kSetValueLimitAlt = 1023;
}  // namespace

int CAgentSrv::build(AGENTCALLBACK callback, std::uint16_t replyMsg, const char* names, int count,
                     const char* values, std::size_t valueLimit, const NETADDRESS* address,
                     int kind, const INSTANCEBLOCK* instance, const INSTANCEBLOCK* end,
                     std::uint16_t* requestId, int word1, int word2, int bNoProfile, bool extended,
                     HWND replyWindow) {
    if (requestId) *requestId = 0;
    if (m_hWnd == kNoWindow || !IsWindow(m_hWnd)) return -1;
    if (!address && bIsNetAddressNull(&m_naTarget)) return -1;
    if (!m_hMibDb || (!replyMsg && !callback) || !names) return -1;
    std::size_t namesLength = std::strlen(names) + 1;
    OwnedBlock namesBlock =
        OwnedBlock::tracked(GHND, static_cast<std::uint32_t>(namesLength), "agentsrv", __LINE__);
    {
        BlockLock n(namesBlock);
        if (!n) return -1;
        std::memcpy(n.data(), names, namesLength);
    }
    PROFILEDESC profile{};
    if (!bNoProfile) {
        if (!m_dwProfileCode || !m_dwFamilyId || !m_dwProfileId)
            if (int rc = iGetAgentProfile(); rc != 0) return rc;
        profile = PROFILEDESC{m_dwProfileCode, m_dwFamilyId, m_dwProfileId, {}, m_wAgentType};
    }
    HGLOBAL resolved = kNoBlock;
    int rc = 0;
    vEnterMibDb(m_hMibDb);
    {
        BlockLock n(namesBlock);
        const char* text = n ? reinterpret_cast<const char*>(n.data()) : names;
        rc = extended ? iResolveObjectNamesEx(m_hMibDb, bNoProfile ? 0 : m_dwProfileId, text, 0,
                                              count, &resolved)
                      : iResolveObjectNames(m_hMibDb, bNoProfile ? nullptr : &profile, text, 0, 0,
                                            &resolved);
    }
    vLeaveMibDb(m_hMibDb);
    namesBlock.reset();
    if (rc != 0) return rc;
    OwnedBlock list(resolved);
    std::uint16_t id =
        wAllocRequestId(replyWindow, replyMsg, callback, static_cast<std::uint16_t>(kind));
    if (id == 0) return -1;
    rc = fillAndPost(id, std::move(list), values, valueLimit, address, kind, instance, end, word1,
                     word2);
    if (rc != 0)
        vFreeRequestId(id);
    else if (requestId)
        *requestId = id;
    return rc;
}

int CAgentSrv::fillAndPost(std::uint16_t id, OwnedBlock list, const char* values,
                           std::size_t valueLimit, const NETADDRESS* address, int kind,
                           const INSTANCEBLOCK* instance, const INSTANCEBLOCK* end, int word1,
                           int word2) {
    HGLOBAL encodedStart = kNoBlock, encodedEnd = kNoBlock;
    if (instance && iEncodeGetInstance(list.get(), -1, instance, &encodedStart) != 0) return -1;
    OwnedBlock startInstance(encodedStart);
    if (end && iEncodeGetInstance(list.get(), -1, end, &encodedEnd) != 0) return -1;
    OwnedBlock endInstance(encodedEnd);
    char community[kCommunitySize]{};
    std::int16_t timeout = m_nTimeout;
    bool setting = kind == RK_SET;
    if (address) {
        bGetAccessParams(address, 0, setting ? 2 : 1, community, &timeout);
    } else {
        std::memcpy(community, setting ? m_szWriteCommunity : m_szReadCommunity, kCommunitySize);
    }
    HGLOBAL built = kNoBlock, encoded = kNoBlock;
    // iBuildRequest frees the list when it fails; when it succeeds, the request block names
    // its list and template, and the three go together, as vFreeSnmpHandle frees them.
    HGLOBAL listHandle = list.release();
    int rc = iBuildRequest(listHandle, word1, word2, kind, startInstance.get(),
                           address ? address : &m_naTarget, community, timeout, &built, &encoded);
    std::memset(community, 0, sizeof community);
    if (rc != 0) return rc;
    OwnedBlock block(built), tmpl(encoded);
    list.reset(listHandle);
    if (end) rc = iSetRequestBounds(block.get(), startInstance.get(), endInstance.get());
    if (rc != 0) return rc;
    if (setting && values) {
        // Every varbind of a set gets its value: a set never sends a value nobody gave.
        int varbinds = 0;
        {
            BlockLock l(list);
            varbinds = l ? iGetVarBindCount(l.data()) : 0;
        }
        std::vector<std::string_view> texts;
        for (std::string_view rest(values);;) {
            auto nl = rest.find('\n');
            texts.push_back(rest.substr(0, nl));
            if (nl == std::string_view::npos) break;
            rest.remove_prefix(nl + 1);
        }
        if (texts.size() < static_cast<std::size_t>(varbinds)) return MIB_ERR_COUNT;
        for (int i = 0; i < varbinds; ++i) {
            std::string_view value = texts[i];
            // A value beyond the limit is refused, never cut.
            if (value.size() > valueLimit) return FT_ERR_TOOLONG;
            int stored = 0;
            if (int r = iSetValueFromText(block.get(), i, value.data(),
                                          static_cast<int>(value.size()), &stored);
                r != 0)
                return r;
        }
    }
    rc = iPostRequest(id, block.get());
    if (rc != 0) return rc;
    // The translator holds the request now, and its reply brings the three back.
    (void)block.release();
    (void)tmpl.release();
    (void)list.release();
    return 0;
}

int CAgentSrv::iBuildRequest(HGLOBAL list, int word1, int word2, int kind, HGLOBAL instance,
                             const NETADDRESS* address, const char* community, int timeout,
                             HGLOBAL* block, HGLOBAL* encoded) {
    int status = 0;
    *block = kNoBlock;
    *encoded = kNoBlock;
    OwnedBlock tmpl(hBuildRequestPdu(&status, list, -1, kind, 0));
    if (tmpl) {
        const NETADDRESS* target = address ? address : &m_naTarget;
        *block = hSendRequestPdu(&status, list, tmpl.get(), instance, 0, m_hWnd, word1, word2, 0,
                                 target, community, address ? timeout : m_nTimeout, m_wWalkArea);
    }
    if (*block == kNoBlock) {
        vFreeVarBindList(list);
        return AS_ERR_BUILD;
    }
    *encoded = tmpl.release();  // the request block's template from now on
    return 0;
}

int CAgentSrv::iPostRequest(std::uint16_t requestId, HGLOBAL block) {
    if (block == kNoBlock || m_hWnd == kNoWindow) return -1;
    {
        BlockLock b(block);
        auto* r = b.record<stXLTR_REQUEST>();
        if (!r) return -1;
        r->xr_hwndReply = raw(m_hWnd);
        r->xr_reqNo = requestId;
    }
    return iSendXltrRequest(block) == 0 ? 0 : -1;
}

int CAgentSrv::iSendRequest(AGENTCALLBACK cb, std::uint16_t msg, const char* names,
                            const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                            std::uint16_t* id, int w1, int w2, int bNoProfile, HWND reply) {
    return build(cb, msg, names, 0, nullptr, 0, address, kind, instance, nullptr, id, w1, w2,
                 bNoProfile, false, reply);
}
int CAgentSrv::iSendRequestEx(AGENTCALLBACK cb, std::uint16_t msg, const char* names, int count,
                              const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                              std::uint16_t* id, int w1, int w2, int bNoProfile, HWND reply) {
    return build(cb, msg, names, count, nullptr, 0, address, kind, instance, nullptr, id, w1, w2,
                 bNoProfile, true, reply);
}
int CAgentSrv::iSendRangeRequest(AGENTCALLBACK cb, std::uint16_t msg, const char* names, int count,
                                 const NETADDRESS* address, int kind, const INSTANCEBLOCK* start,
                                 const INSTANCEBLOCK* end, std::uint16_t* id, int w1, int w2,
                                 int bNoProfile, HWND reply) {
    static const INSTANCEBLOCK zero{};
    return build(cb, msg, names, count, nullptr, 0, address, kind, start ? start : &zero,
                 end ? end : &zero, id, w1, w2, bNoProfile, true, reply);
}
int CAgentSrv::iSendSetRequest(AGENTCALLBACK cb, std::uint16_t msg, const char* names, int count,
                               const char* values, const NETADDRESS* address,
                               const INSTANCEBLOCK* instance, std::uint16_t* id, int w1, int w2,
                               int bNoProfile, HWND reply) {
    return build(cb, msg, names, count, values ? values : "", kSetValueLimit, address, RK_SET,
                 instance, nullptr, id, w1, w2, bNoProfile, true, reply);
}
int CAgentSrv::iSendRequestAlt(AGENTCALLBACK cb, std::uint16_t msg, const char* names, int count,
                               const NETADDRESS* address, int kind, const INSTANCEBLOCK* instance,
                               std::uint16_t* id, int w1, int w2, int bNoProfile, HWND reply) {
    return iSendRequestEx(cb, msg, names, count, address, kind, instance, id, w1, w2, bNoProfile,
                          reply);
}
int CAgentSrv::iSendSetRequestAlt(AGENTCALLBACK cb, std::uint16_t msg, const char* names, int count,
                                  const char* values, const NETADDRESS* address,
                                  const INSTANCEBLOCK* instance, std::uint16_t* id, int w1, int w2,
                                  int bNoProfile, HWND reply) {
    return build(cb, msg, names, count, values ? values : "", kSetValueLimitAlt, address, RK_SET,
                 instance, nullptr, id, w1, w2, bNoProfile, true, reply);
}

int CAgentSrv::iResendRequest(AGENTCALLBACK cb, std::uint16_t msg, HGLOBAL block,
                              std::uint16_t* requestId, int kind, HWND reply) {
    if (requestId) *requestId = 0;
    std::uint16_t id = wAllocRequestId(reply, msg, cb, static_cast<std::uint16_t>(kind));
    int prepared = id == 0 ? -1 : iPrepareResend(block);
    if (prepared != 0 && prepared != FT_WALK_DONE) {
        vFreeRequestId(id);
        vFreeSnmpHandle(block);
        return -1;
    }
    if (prepared == FT_WALK_DONE) {
        // No row can follow the last one: the walk is complete, and it is answered as
        // the translator answers the end of a table (status 0, no rows).
        {
            BlockLock b(block);
            if (auto* r = b.record<stXLTR_REQUEST>()) {
                r->xr_hwndReply = raw(m_hWnd);
                r->xr_reqNo = id;
            }
        }
        if (!PostMessage(m_hWnd, WM_XLTR_REPLY, 0, raw(block))) {
            vFreeRequestId(id);
            vFreeSnmpHandle(block);
            return -1;
        }
    } else if (iPostRequest(id, block) != 0) {
        vFreeRequestId(id);
        vFreeSnmpHandle(block);
        return -1;
    }
    if (requestId) *requestId = id;
    return 0;
}
