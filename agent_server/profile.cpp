// The agent profile of the target: asked of TROVASK, waited for in a loop of the agent's
// own that sleeps between looks, for at most 61 seconds.
#include <cstring>

#include "agent_server/agent_srv.h"
#include "platform/core/library.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "services/mib/golvan.h"
#include "services/mib/profile_records.h"

using namespace veltrx;

namespace {
using RequestProfileFn = int (*)(const char*, std::uint16_t);
using GetProfileFn = int (*)(int, std::uint16_t*);
}  // namespace

int CAgentSrv::iGetAgentProfile() {
    if (m_hWnd == kNoWindow || !IsWindow(m_hWnd) || bIsNetAddressNull(&m_naTarget) || !m_hMibDb)
        return -1;
    OwnedBlock request =
        OwnedBlock::tracked(kShareableFlags, sizeof(PROFILEREQUEST), "agentsrv", __LINE__);
    {
        BlockLock b(request);
        auto* r = b.record<PROFILEREQUEST>();
        if (!r) return AS_ERR_NOMEM;
        r->hwndAgent = raw(m_hWnd);
        r->wOne = 1;
        r->naTarget = m_naTarget;
        r->instance = m_Instance;
        r->wAgentType = m_wAgentType;
        std::memcpy(r->szReadCommunity, m_szReadCommunity, sizeof r->szReadCommunity);
    }
    Library trovask("TROVASK.DLL");
    auto ask = trovask.function<RequestProfileFn>("iRequestProfileInfo");
    auto look = trovask.function<GetProfileFn>("iGetProfileInfo");
    if (!trovask.loaded() || !ask || !look) return AS_ERR_NOPROFILE;
    std::string requester = strprintf("AgentObj%d", raw(m_hWnd));
    int h = ask(requester.c_str(), raw(request.get()));
    int r = kProfilePending;  // no question, or no answer in time: not identified
    std::uint16_t answer = 0;
    if (h > 0) {
        m_bWaiting = true;
        m_uAbortMessage = 0;
        std::uint32_t deadline = GetTickCount() + kProfileWaitMs;
        r = kProfilePending;
        // The loop dispatches what arrives (replies of other requests included) and
        // sleeps between looks; a close of the agent window ends it at once.
        waitUntil(
            [&] {
                if (m_uAbortMessage) return true;
                r = look(h, &answer);
                return r != kProfilePending;
            },
            deadline);
        m_bWaiting = false;
        if (m_uAbortMessage) {
            unsigned m = m_uAbortMessage;
            m_uAbortMessage = 0;
            request.reset();
            if (m == WM_CLOSE && IsWindow(m_hWnd)) PostMessage(m_hWnd, m, 0, 0);
            return AS_ERR_ABORTED;
        }
    }
    request.reset();
    trovask.unload();
    bool matched = false;
    if (answer != 0) {
        OwnedBlock reply(toBlock(answer));  // the answer is ours to free once read
        {
            BlockLock b(reply);
            if (const auto* header = b.view().record<PROFILEREPLY>(0)) {
                for (std::size_t i = 0; i < header->wCount; ++i) {
                    const auto* e = b.view().record<PROFILEENTRY>(sizeof(PROFILEREPLY) +
                                                                  i * sizeof(PROFILEENTRY));
                    if (!e) break;
                    if (!bIsSameNetAddress(&e->naAgent, &m_naTarget) ||
                        std::memcmp(&e->instance, &m_Instance, sizeof m_Instance) != 0)
                        continue;
                    m_dwProfileCode = e->dwProfileCode;
                    m_dwFamilyId = e->dwFamilyId;
                    m_dwProfileId = e->dwProfileId;
                    matched = m_dwProfileCode && m_dwFamilyId && m_dwProfileId;
                    break;
                }
            }
        }
    }
    if (r == 0 && matched) return 0;
    if (r == kProfileNoAnswer || r == kProfileFailed) return AS_ERR_ABORTED;
    return AS_ERR_NOPROFILE;
}

int CAgentSrv::iGetAgentDescription(AGENTDESC* desc) {
    if (m_dwProfileId == 0)
        if (int rc = iGetAgentProfile(); rc != 0) return rc;
    vEnterMibDb(m_hMibDb);
    int rc = iGetProfileDesc(m_hMibDb, static_cast<std::int32_t>(m_dwProfileId), desc);
    vLeaveMibDb(m_hMibDb);
    return rc;
}

int CAgentSrv::iValidateProfile(std::uint32_t value) {
    if (m_dwProfileId == 0)
        if (int rc = iGetAgentProfile(); rc != 0) return rc;
    vEnterMibDb(m_hMibDb);
    int rc = iQueryAgentProfile(m_hMibDb, static_cast<std::int32_t>(m_dwProfileId), value);
    vLeaveMibDb(m_hMibDb);
    return rc ? AS_ERR_PROFILECHECK : 0;
}
