// The router agent's local form: a request is not sent but handed to the host program's
// window, which answers it itself. The block is built as the agent server builds one,
// with the default community; the interface values of its instance and the values of a
// set travel beside it in a shareable text block.
#include <string>

#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "router_files/router_agent.h"
#include "router_files/settings.h"
#include "services/mib/fentor.h"
#include "services/mib/golvan.h"
#include "translator/request_block.h"

namespace veltrx::dravole {

using namespace veltrx::xltr;

namespace {
constexpr int kLocalTimeout = 10;
constexpr const char* kSeparator = ",";

// The instance's values as the host program reads them, one a described index.
std::string interfaceText(HGLOBAL list, const INSTANCEBLOCK& instance) {
    BlockLock l(list);
    if (!l) return {};
    stOBJECTDESC d{};
    if (iGetObjectDesc(l.data(), 0, &d) != 0) return {};
    std::string out;
    for (std::size_t k = 0; k < d.indexCount && k < sizeof d.indexKinds; ++k) {
        if (!out.empty()) out += kSeparator;
        switch (static_cast<mib::IndexKind>(d.indexKinds[k])) {
            case mib::IndexKind::Integer:
                out += strprintf("%ld",
                                 static_cast<long>(static_cast<std::int32_t>(instance.integer)));
                break;
            case mib::IndexKind::Slot:
                out += strprintf("%u", instance.slot);
                break;
            case mib::IndexKind::Port:
                out += strprintf("%u", instance.port);
                break;
            case mib::IndexKind::Address:
                out +=
                    strprintf("%d.%d.%d.%d", instance.address.value[0], instance.address.value[1],
                              instance.address.value[2], instance.address.value[3]);
                break;
            case mib::IndexKind::Mac:
                out +=
                    strprintf("%02x%02x%02x%02x%02x%02x", instance.mac[0], instance.mac[1],
                              instance.mac[2], instance.mac[3], instance.mac[4], instance.mac[5]);
                break;
        }
    }
    return out;
}

}  // namespace

int CKXAgentSrv::iBuildLocalRequest(std::uint16_t replyMsg, const char* names, int count, int kind,
                                    const INSTANCEBLOCK* instance, const char* values,
                                    int bNoProfile, std::uint16_t* requestId) {
    if (requestId) *requestId = 0;
    if (!replyMsg || !names) return -1;
    HWND host = toWindow(m_wProtocolCheck);
    static const UINT getMibData = RegisterWindowMessage("WM_CORVAX_GET_MIB_DATA");
    if (!IsWindow(host) || !getMibData) return -1;
    HGLOBAL list = kNoBlock;
    vEnterMibDb(0);
    int rc = iResolveObjectNamesEx(0, bNoProfile ? 0 : m_dwProfileId, names, 0, count, &list);
    vLeaveMibDb(0);
    if (rc != 0) return rc;
    HGLOBAL startInstance = kNoBlock;
    INSTANCEBLOCK at = instance ? *instance : INSTANCEBLOCK{};
    if (instance && iEncodeGetInstance(list, -1, instance, &startInstance) != 0) {
        vFreeVarBindList(list);
        return -1;
    }
    std::string interfaces = kind == RK_GET || kind == RK_SET ? interfaceText(list, at) : "";
    int status = 0;
    HGLOBAL encoded = hBuildRequestPdu(&status, list, -1, kind, 0);
    HGLOBAL block = kNoBlock;
    std::string community = defaultCommunity();
    if (encoded != kNoBlock)
        block = hSendRequestPdu(&status, list, encoded, startInstance, 0, m_hReplyWindow, 1, 1, 0,
                                &m_naTarget, community.c_str(), kLocalTimeout);
    if (startInstance != kNoBlock) GlobalFree(startInstance);
    if (block == kNoBlock) {
        if (encoded != kNoBlock) GlobalFree(encoded);
        vFreeVarBindList(list);
        return AS_ERR_BUILD;
    }
    auto fail = [&](int code) {
        vFreeSnmpHandle(block);
        return code;
    };
    std::string valueText = values ? values : "";
    if (kind == RK_SET) {
        std::string_view rest(valueText);
        for (int i = 0; i < count; ++i) {
            auto nl = rest.find('\n');
            std::string_view v = rest.substr(0, nl);
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            int stored = 0;
            if (int r = iSetValueFromText(block, i, v.data(), static_cast<int>(v.size()), &stored))
                return fail(r);
        }
    }
    std::uint16_t id = ++m_wLastRequest;
    {
        BlockLock b(block);
        if (!b || b.size() < kShortHeaderSize) return fail(-1);
        auto* r = reinterpret_cast<stXLTR_REQUEST*>(b.data());
        r->xr_hwndReply = raw(m_hReplyWindow);
        r->xr_reqNo = id;
        r->xr_service = static_cast<std::uint16_t>(kind);
    }
    std::string texts = interfaces + '\0' + valueText + '\0';
    HGLOBAL textBlock = hTrackedGlobalAlloc(
        GMEM_SHARE | GHND, static_cast<std::uint32_t>(texts.size()), "kxagent", __LINE__);
    if (textBlock == kNoBlock) return fail(AS_ERR_NOMEM);
    {
        BlockLock t(textBlock);
        if (!t) {
            vTrackedGlobalFree(textBlock, "kxagent", __LINE__);
            return fail(AS_ERR_NOMEM);
        }
        std::memcpy(t.data(), texts.data(), texts.size());
    }
    LPARAM lp = static_cast<LPARAM>(raw(textBlock) | static_cast<std::uint32_t>(replyMsg) << 16);
    if (!PostMessage(host, getMibData, raw(block), lp)) {
        vTrackedGlobalFree(textBlock, "kxagent", __LINE__);
        return fail(-1);
    }
    if (requestId) *requestId = id;
    return 0;
}

}  // namespace veltrx::dravole
