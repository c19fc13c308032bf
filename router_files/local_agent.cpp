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

// The "\n"-separated values of a set, value i into varbind i of the request block.
int setValueTexts(HGLOBAL block, int count, std::string_view values) {
    for (int i = 0; i < count; ++i) {
        auto nl = values.find('\n');
        std::string_view v = values.substr(0, nl);
        values = nl == std::string_view::npos ? std::string_view() : values.substr(nl + 1);
        int stored = 0;
        if (int r = iSetValueFromText(block, i, v.data(), static_cast<int>(v.size()), &stored))
            return r;
    }
    return 0;
}

// The texts that travel beside a local request: the interface values and the set values,
// each NUL-terminated, in one shareable block that goes to the host with the request.
int vPostLocalRequest(HWND host, UINT getMibData, HGLOBAL request, const std::string& texts,
                      std::uint16_t replyMsg) {
    OwnedBlock textBlock = OwnedBlock::tracked(
        GMEM_SHARE | GHND, static_cast<std::uint32_t>(texts.size()), "kxagent", __LINE__);
    {
        BlockLock t(textBlock);
        if (!t || t.size() < texts.size()) return AS_ERR_NOMEM;
        std::memcpy(t.data(), texts.data(), texts.size());
    }
    auto lp =
        static_cast<LPARAM>(raw(textBlock.get()) | static_cast<std::uint32_t>(replyMsg) << 16);
    if (!PostMessage(host, getMibData, raw(request), lp)) return -1;
    (void)textBlock.release();  // the host program's from now on
    return 0;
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
    std::string interfaces = kind == RK_GET || kind == RK_SET
                                 ? interfaceText(list, instance ? *instance : INSTANCEBLOCK{})
                                 : "";
    std::string valueText = values ? values : "";
    HGLOBAL block = kNoBlock;
    if (int built = iBuildKXRequest(list, instance, kind, count, valueText, &block)) return built;
    std::string texts = interfaces + '\0' + valueText + '\0';
    if (int posted = vPostLocalRequest(host, getMibData, block, texts, replyMsg)) {
        vFreeSnmpHandle(block);
        return posted;
    }
    if (requestId) *requestId = m_wLastRequest;
    return 0;
}

int CKXAgentSrv::iBuildKXRequest(HGLOBAL list, const INSTANCEBLOCK* instance, int kind, int count,
                                 std::string_view values, HGLOBAL* request) {
    OwnedBlock startInstance;
    if (instance) {
        HGLOBAL h = kNoBlock;
        if (iEncodeGetInstance(list, -1, instance, &h) != 0) {
            vFreeVarBindList(list);
            return -1;
        }
        startInstance.reset(h);
    }
    int status = 0;
    OwnedBlock encoded(hBuildRequestPdu(&status, list, -1, kind, 0));
    HGLOBAL block = kNoBlock;
    std::string community = defaultCommunity();
    if (encoded)
        block =
            hSendRequestPdu(&status, list, encoded.get(), startInstance.get(), 0, m_hReplyWindow, 1,
                            1, 0, &m_naTarget, community.c_str(), kLocalTimeout);
    if (block == kNoBlock) {
        vFreeVarBindList(list);
        return AS_ERR_BUILD;
    }
    (void)encoded.release();  // the request block holds it now, with the list
    int rc = kind == RK_SET ? setValueTexts(block, count, values) : 0;
    if (rc == 0) {
        std::uint16_t id = ++m_wLastRequest;
        BlockLock b(block);
        if (auto* r = b.record<stXLTR_REQUEST>(0)) {
            r->xr_hwndReply = raw(m_hReplyWindow);
            r->xr_reqNo = id;
            r->xr_service = static_cast<std::uint16_t>(kind);
        } else {
            rc = -1;
        }
    }
    if (rc != 0) {
        vFreeSnmpHandle(block);
        return rc;
    }
    *request = block;
    return 0;
}

}  // namespace veltrx::dravole
