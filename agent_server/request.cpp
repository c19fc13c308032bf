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
    HGLOBAL namesBlock =
        hTrackedGlobalAlloc(GHND, static_cast<std::uint32_t>(namesLength), "agentsrv", __LINE__);
    if (namesBlock == kNoBlock) return -1;
    auto freeNames = [&] { vTrackedGlobalFree(namesBlock, "agentsrv", __LINE__); };
    {
        BlockLock n(namesBlock);
        if (!n) return freeNames(), -1;
        std::memcpy(n.data(), names, namesLength);
    }
    PROFILEDESC profile{};
    if (!bNoProfile) {
        if (!m_dwProfileCode || !m_dwFamilyId || !m_dwProfileId)
            if (int rc = iGetAgentProfile(); rc != 0) return freeNames(), rc;
        profile = PROFILEDESC{m_dwProfileCode, m_dwFamilyId, m_dwProfileId, {}, m_wAgentType};
    }
    HGLOBAL list = kNoBlock;
    int rc = 0;
    vEnterMibDb(m_hMibDb);
    {
        BlockLock n(namesBlock);
        const char* text = n ? reinterpret_cast<const char*>(n.data()) : names;
        rc = extended ? iResolveObjectNamesEx(m_hMibDb, bNoProfile ? 0 : m_dwProfileId, text, 0,
                                              count, &list)
                      : iResolveObjectNames(m_hMibDb, bNoProfile ? nullptr : &profile, text, 0, 0,
                                            &list);
    }
    vLeaveMibDb(m_hMibDb);
    freeNames();
    if (rc != 0) return rc;
    std::uint16_t id =
        wAllocRequestId(replyWindow, replyMsg, callback, static_cast<std::uint16_t>(kind));
    if (id == 0) {
        vFreeVarBindList(list);
        return -1;
    }
    auto fail = [&](int code, HGLOBAL block) {
        vFreeRequestId(id);
        if (block != kNoBlock)
            vFreeSnmpHandle(block);
        else if (list != kNoBlock)
            vFreeVarBindList(list);
        return code;
    };
    HGLOBAL startInstance = kNoBlock, endInstance = kNoBlock;
    if (instance && iEncodeGetInstance(list, -1, instance, &startInstance) != 0)
        return fail(-1, kNoBlock);
    if (end && iEncodeGetInstance(list, -1, end, &endInstance) != 0) {
        GlobalFree(startInstance);
        return fail(-1, kNoBlock);
    }
    char community[kCommunitySize]{};
    std::int16_t timeout = m_nTimeout;
    bool setting = kind == RK_SET;
    if (address) {
        bGetAccessParams(address, 0, setting ? 2 : 1, community, &timeout);
    } else {
        std::memcpy(community, setting ? m_szWriteCommunity : m_szReadCommunity, kCommunitySize);
    }
    HGLOBAL block = kNoBlock, encoded = kNoBlock;
    rc = iBuildRequest(list, word1, word2, kind, startInstance, address ? address : &m_naTarget,
                       community, timeout, &block, &encoded);
    std::memset(community, 0, sizeof community);
    if (rc == 0 && end) rc = iSetRequestBounds(block, startInstance, endInstance);
    if (startInstance != kNoBlock) GlobalFree(startInstance);
    if (endInstance != kNoBlock) GlobalFree(endInstance);
    if (rc != 0) {
        if (block == kNoBlock) list = kNoBlock;  // iBuildRequest freed it
        return fail(rc, block);
    }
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
        if (texts.size() < static_cast<std::size_t>(varbinds)) return fail(MIB_ERR_COUNT, block);
        for (int i = 0; i < varbinds; ++i) {
            std::string_view value = texts[i];
            // A value beyond the limit is refused, never cut.
            if (value.size() > valueLimit) return fail(FT_ERR_TOOLONG, block);
            int stored = 0;
            if (int r = iSetValueFromText(block, i, value.data(), static_cast<int>(value.size()),
                                          &stored);
                r != 0)
                return fail(r, block);
        }
    }
    rc = iPostRequest(id, block);
    if (rc != 0) return fail(rc, block);
    if (requestId) *requestId = id;
    return 0;
}

int CAgentSrv::iBuildRequest(HGLOBAL list, int word1, int word2, int kind, HGLOBAL instance,
                             const NETADDRESS* address, const char* community, int timeout,
                             HGLOBAL* block, HGLOBAL* encoded) {
    int status = 0;
    *block = kNoBlock;
    *encoded = hBuildRequestPdu(&status, list, -1, kind, 0);
    if (*encoded != kNoBlock) {
        const NETADDRESS* target = address ? address : &m_naTarget;
        *block = hSendRequestPdu(&status, list, *encoded, instance, 0, m_hWnd, word1, word2, 0,
                                 target, community, address ? timeout : m_nTimeout, m_wWalkArea);
    }
    if (*encoded == kNoBlock || *block == kNoBlock) {
        vFreeVarBindList(list);
        if (*encoded != kNoBlock) GlobalFree(*encoded);
        *encoded = kNoBlock;
        return AS_ERR_BUILD;
    }
    return 0;
}

int CAgentSrv::iPostRequest(std::uint16_t requestId, HGLOBAL block) {
    if (block == kNoBlock || m_hWnd == kNoWindow) return -1;
    {
        BlockLock b(block);
        if (!b || b.size() < kShortHeaderSize) return -1;
        auto* r = reinterpret_cast<stXLTR_REQUEST*>(b.data());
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
            auto* r = reinterpret_cast<stXLTR_REQUEST*>(b.data());
            r->xr_hwndReply = raw(m_hWnd);
            r->xr_reqNo = id;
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
