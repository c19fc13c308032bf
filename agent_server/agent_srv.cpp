#include "agent_server/agent_srv.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "services/mib/fentor.h"
#include "services/mib/golvan.h"
#include "translator/request_block.h"
#include "translator/translator.h"

using namespace veltrx;
using namespace veltrx::xltr;

namespace {

constexpr const char* kAgentClass = "CAgentSrv";
constexpr const char* kNoTemplates = "AGENTTPL.DLL";

void copyCommunity(char* to, const char* from) {
    if (!from) return;
    std::strncpy(to, from, kCommunitySize - 1);
    to[kCommunitySize - 1] = 0;
}

// The request table's slots inside its locked block: never more than the block holds.
std::span<REQUESTSLOT> tableSlots(const BlockLock& lock, std::uint16_t tableSize) {
    std::size_t n = std::min<std::size_t>(tableSize, lock.size() / sizeof(REQUESTSLOT));
    return n ? std::span(lock.record<REQUESTSLOT>(0), n) : std::span<REQUESTSLOT>();
}

// The window procedure of every agent window: the object lies in a property.
LRESULT agentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CAgentSrv*>(GetProp(h, kAgentClass));
    if (!self) return DefWindowProc(h, m, w, l);
    return self->dispatch(m, w, l);
}

}  // namespace

std::uint16_t wMapReplyStatus(std::uint8_t s, std::uint8_t errIndex) {
    if (s != 0) {
        int low = s == XS_TIMEOUT           ? AS_ERR_NORESPONSE
                  : s == XS_AGENT_ERROR + 2 ? AS_ERR_BADOBJECT
                                            : AS_ERR_XLTR;
        return static_cast<std::uint16_t>(s * 256 + low);
    }
    return errIndex ? AS_ERR_SNMP : 0;
}

bool isNoAnswer(std::uint16_t status) {
    return (status & 0xFF) == AS_ERR_NORESPONSE;
}
bool isAreaFull(std::uint16_t status) {
    return status >> 8 == XS_AREA_FULL;
}
bool isEndOfView(std::uint16_t status) {
    return status == ((XS_AGENT_ERROR + 2) << 8 | AS_ERR_BADOBJECT);
}

HWND hOpenXltrWindow(unsigned instance, HWND owner, const char* name, int bExactName,
                     const TranslatorOptions& options) {
    std::string cls = name && bExactName ? std::string(name)
                      : name             ? strprintf("%s%x", name, raw(owner))
                                         : strprintf("DefXltrClass%x", raw(owner));
    if (cls.size() > 80) cls.resize(80);
    HWND translator = kNoWindow;
    // The agent server's requests carry their templates in a block of their own; the
    // template library it names has no services.
    if (iInitTranslator(instance, owner, cls.c_str(), kNoTemplates, 0, 0, &translator, kNoBlock,
                        options) != 0)
        return kNoWindow;
    return translator;
}

void vCloseXltrWindow() {
    iDeInitTranslator();
}

CAgentSrv::CAgentSrv(HWND parent) : m_hParent(parent) {
    vResetTarget();
    createWindow();
    m_hMibDb = lOpenMibDb();
    debugOutput("CAgentSrv:CAgentSrv exit.\n");
}

CAgentSrv::CAgentSrv(HWND parent, const NETADDRESS* target, const char* readCommunity,
                     const char* writeCommunity, std::int16_t timeout, std::uint32_t profileCode,
                     std::uint32_t familyId, std::uint32_t profileId, std::uint16_t agentType,
                     const INSTANCEBLOCK* instance)
    : m_hParent(parent) {
    vResetTarget();
    if (target) m_naTarget = *target;
    copyCommunity(m_szReadCommunity, readCommunity);
    copyCommunity(m_szWriteCommunity, writeCommunity);
    m_nTimeout = timeout;
    createWindow();
    m_dwProfileCode = profileCode;
    m_dwFamilyId = familyId;
    m_dwProfileId = profileId;
    m_hMibDb = lOpenMibDb();
    m_wAgentType = agentType;
    m_Instance = instance ? *instance : INSTANCEBLOCK{};
}

CAgentSrv::~CAgentSrv() {
    if (m_hWnd != kNoWindow && IsWindow(m_hWnd)) {
        RemoveProp(m_hWnd, kAgentClass);
        DestroyWindow(m_hWnd);
    }
    if (m_hMibDb) vCloseMibDb(m_hMibDb);
}

void CAgentSrv::createWindow() {
    // Registered with each window: a class lives as long as the messaging it was
    // registered in, and a second registration of it is refused harmlessly.
    RegisterClass({kAgentClass, agentProc});
    m_hWnd = CreateWindow(kAgentClass, "Agent Object Message Handler", m_hParent);
    if (m_hWnd != kNoWindow) SetProp(m_hWnd, kAgentClass, reinterpret_cast<std::uintptr_t>(this));
}

LRESULT CAgentSrv::dispatch(UINT m, WPARAM w, LPARAM l) {
    if (m_bWaiting && (m == WM_CLOSE || m == WM_DESTROY)) {
        // The profile wait ends first; the close is delivered after it.
        if (!m_uAbortMessage) m_uAbortMessage = m;
        if (m == WM_CLOSE) return 0;
    }
    if (m == WM_XLTR_REPLY) return OnXltrReply(w, l);
    return DefWindowProc(m_hWnd, m, w, l);
}

void CAgentSrv::vResetTarget() {
    m_hMibDb = 0;
    vClearNetAddress(&m_naTarget);
    m_dwProfileCode = m_dwFamilyId = m_dwProfileId = 0;
    m_nTimeout = 0;
    m_hReqTable.reset();
    m_wTableSize = 0;
    m_wNextReqId = 1;
    m_szReadCommunity[0] = m_szWriteCommunity[0] = 0;
}

void CAgentSrv::vAssignNewTarget(const NETADDRESS* target, const char* readCommunity,
                                 const char* writeCommunity, std::int16_t timeout,
                                 std::uint32_t profileCode, std::uint32_t familyId,
                                 std::uint32_t profileId, std::uint16_t agentType,
                                 const INSTANCEBLOCK* instance) {
    if (target) m_naTarget = *target;
    copyCommunity(m_szReadCommunity, readCommunity);
    copyCommunity(m_szWriteCommunity, writeCommunity);
    m_nTimeout = timeout;
    m_dwProfileCode = profileCode;
    m_dwFamilyId = familyId;
    m_dwProfileId = profileId;
    m_wAgentType = agentType;
    m_Instance = instance ? *instance : INSTANCEBLOCK{};
    if (!m_hMibDb) m_hMibDb = lOpenMibDb();
    debugOutput("CAgentSrv:vAssignNewTarget exit.\n");
}

void CAgentSrv::vGetProfileIds(std::uint32_t* code, std::uint32_t* family,
                               std::uint32_t* profile) const {
    if (code) *code = m_dwProfileCode;
    if (family) *family = m_dwFamilyId;
    if (profile) *profile = m_dwProfileId;
}

void CAgentSrv::vGetTarget(NETADDRESS* target, char* readCommunity, char* writeCommunity,
                           std::int16_t* timeout) const {
    if (target) *target = m_naTarget;
    if (readCommunity) std::memcpy(readCommunity, m_szReadCommunity, kCommunitySize);
    if (writeCommunity) std::memcpy(writeCommunity, m_szWriteCommunity, kCommunitySize);
    if (timeout) *timeout = m_nTimeout;
}

void CAgentSrv::vGetLocalAddress(NETADDRESS* address) const {
    vGetLocalNetAddress(address);
}

bool CAgentSrv::bCreateRequestTable() {
    m_hReqTable =
        OwnedBlock::tracked(GHND, kSlotsPerGrowth * sizeof(REQUESTSLOT), "agentsrv", __LINE__);
    if (!m_hReqTable) {
        m_wTableSize = 0;
        return false;
    }
    m_wTableSize = kSlotsPerGrowth;
    m_wNextReqId = 1;
    return true;
}

// A request id: the next one that no outstanding request holds, so that no reply can
// reach the wrong asker; 0 is never issued.
std::uint16_t CAgentSrv::wAllocRequestId(HWND replyWindow, std::uint16_t replyMsg,
                                         AGENTCALLBACK callback, std::uint16_t kind) {
    if (!m_hReqTable && !bCreateRequestTable()) return 0;
    for (;;) {
        if (std::optional<std::uint16_t> id = takeSlot(replyWindow, replyMsg, callback, kind))
            return *id;
        // No slot is free: the table grows by 100 zero-filled slots (unlocked to move).
        if (m_wTableSize > 65535 - kSlotsPerGrowth) return 0;
        std::uint16_t grown = static_cast<std::uint16_t>(m_wTableSize + kSlotsPerGrowth);
        if (!m_hReqTable.resize(grown * sizeof(REQUESTSLOT), GHND)) return 0;
        m_wTableSize = grown;
    }
}

// The first free slot gets the next id; nullopt when none is free, 0 when no id can be had.
std::optional<std::uint16_t> CAgentSrv::takeSlot(HWND replyWindow, std::uint16_t replyMsg,
                                                 AGENTCALLBACK callback, std::uint16_t kind) {
    BlockLock lock(m_hReqTable);
    if (!lock) return 0;
    std::span<REQUESTSLOT> slots = tableSlots(lock, m_wTableSize);
    auto free = std::find_if(slots.begin(), slots.end(),
                             [](const REQUESTSLOT& s) { return s.wReqId == 0; });
    if (free == slots.end()) return std::nullopt;
    std::uint16_t id = 0;
    for (unsigned tries = 0; tries < 65535 && id == 0; ++tries) {
        std::uint16_t candidate = m_wNextReqId;
        m_wNextReqId = m_wNextReqId == 65535 ? 1 : m_wNextReqId + 1;
        bool held = std::any_of(slots.begin(), slots.end(),
                                [&](const REQUESTSLOT& s) { return s.wReqId == candidate; });
        if (!held) id = candidate;
    }
    if (id == 0) return 0;
    std::uint32_t cb = 0;
    if (callback) {
        auto at = std::find(m_callbacks.begin(), m_callbacks.end(), callback);
        if (at == m_callbacks.end()) at = m_callbacks.insert(at, callback);
        cb = static_cast<std::uint32_t>(at - m_callbacks.begin() + 1);
    }
    *free = REQUESTSLOT{id, kind, cb, replyMsg, raw(replyWindow)};
    return id;
}

void CAgentSrv::vFreeRequestId(std::uint16_t id) {
    if (!m_hReqTable || id == 0) return;
    BlockLock lock(m_hReqTable);
    for (REQUESTSLOT& s : tableSlots(lock, m_wTableSize))
        if (s.wReqId == id) {
            s = REQUESTSLOT{};
            return;
        }
}

std::size_t CAgentSrv::outstanding() const {
    if (!m_hReqTable) return 0;
    BlockLock lock(m_hReqTable);
    std::span<REQUESTSLOT> slots = tableSlots(lock, m_wTableSize);
    return static_cast<std::size_t>(std::count_if(
        slots.begin(), slots.end(), [](const REQUESTSLOT& s) { return s.wReqId != 0; }));
}

LRESULT CAgentSrv::OnXltrReply(WPARAM, LPARAM l) {
    HGLOBAL block = toBlock(static_cast<std::uint32_t>(l) & 0xFFFF);
    if (block != kNoBlock) bRouteReply(block);
    return 0;
}

bool CAgentSrv::bRouteReply(HGLOBAL block) {
    if (!m_hReqTable) {
        vFreeSnmpHandle(block);
        return false;
    }
    std::uint16_t reqNo = 0, list = 0;
    std::uint8_t status = 0, errIndex = 0;
    {
        BlockLock b(block);
        const auto* r = b.record<stXLTR_REQUEST>();
        if (!r) {
            if (IsBlock(block)) vFreeSnmpHandle(block);
            return false;
        }
        reqNo = r->xr_reqNo;
        list = r->xr_trapFlags;
        status = r->xr_status;
        errIndex = r->xr_errIndex;
    }
    if (reqNo == 0) {
        vFreeSnmpHandle(block);
        return false;
    }
    REQUESTSLOT taken{};
    {
        BlockLock lock(m_hReqTable);
        for (REQUESTSLOT& s : tableSlots(lock, m_wTableSize)) {
            if (s.wReqId != reqNo) continue;
            if (s.wReplyMsg || s.lpfnCallback) {
                taken = s;
                s = REQUESTSLOT{};
            }
            break;
        }
    }
    if (taken.wReqId == 0 || list == 0) {
        vFreeSnmpHandle(block);
        return false;
    }
    std::uint16_t word = wMapReplyStatus(status, errIndex);
    if (taken.wReplyMsg) {
        HWND to = taken.hwndReply ? toWindow(taken.hwndReply) : m_hParent;
        LPARAM lp =
            static_cast<LPARAM>(taken.wReqId | (static_cast<std::uint32_t>(raw(block)) << 16));
        if (PostMessage(to, taken.wReplyMsg, word, lp)) return true;
        // Nobody can take the reply: it is freed here.
        vFreeSnmpHandle(block);
        return false;
    }
    AGENTCALLBACK cb =
        taken.lpfnCallback <= m_callbacks.size() ? m_callbacks[taken.lpfnCallback - 1] : nullptr;
    {
        BlockLock b(block);
        if (cb && b) cb(taken.wReqId, word, b.data());
    }
    vFreeSnmpHandle(block);
    return cb != nullptr;
}
