// TROVASK, loaded by name: identifies a device's agent profile by asking it for
// sysObjectID and sysDescr through the translator and matching the catalogue. It never
// blocks: iRequestProfileInfo sends the question, iGetProfileInfo tells whether the
// answer is there. A device that answers but matches nothing gets the generic profile.
#include <cstring>
#include <map>
#include <memory>

#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "services/devices/karbel.h"
#include "services/mib/fentor.h"
#include "services/mib/golvan.h"
#include "services/mib/profile_records.h"
#include "services/mib/reply_view.h"
#include "services/mib/value_text.h"
#include "translator/request_block.h"
#include "translator/translator.h"

using namespace veltrx;
using namespace veltrx::xltr;

namespace {

constexpr const char* kClass = "TrovaskIdentify";
constexpr const char* kObjects = "sysObjectID\nsysDescr";

struct Question {
    PROFILEREQUEST request{};
    int state = kProfilePending;
    OwnedBlock answer;  // until the asker takes it
};

struct Service {
    HWND window = kNoWindow;
    std::map<int, Question> questions;
    int next = 1;
    // The library is loaded for one identification and freed after it: its window and
    // class go with it (their procedure is code of this library), and so do answers that
    // nobody took. A question still in flight is then answered to no window, and the
    // translator frees the reply.
    ~Service() {
        if (window != kNoWindow && IsWindow(window)) DestroyWindow(window);
        UnregisterClass(kClass);
    }
};
Service& service() {
    static Service s;
    return s;
}

OwnedBlock makeAnswer(const Question& q, const mib::AgentProfile& p) {
    OwnedBlock answer =
        OwnedBlock::alloc(kShareableFlags, sizeof(PROFILEREPLY) + sizeof(PROFILEENTRY));
    BlockLock b(answer);
    auto* reply = b.record<PROFILEREPLY>();
    auto* e = b.record<PROFILEENTRY>(sizeof(PROFILEREPLY));
    if (!reply || !e) return {};
    reply->wCount = 1;
    e->dwProfileCode = p.code;
    e->dwFamilyId = static_cast<std::uint32_t>(p.family);
    e->dwProfileId = p.id;
    e->naAgent = q.request.naTarget;
    e->instance = q.request.instance;
    return answer;
}

void onReply(HGLOBAL block) {
    int id = 0;
    std::optional<std::string> descr;
    ObjectId sysObjectId;
    std::uint8_t status = 0;
    {
        mib::ReplyView reply(block);
        if (reply) {
            id = reply.header().xr_reqNo;
            status = reply.header().xr_status;
            auto d0 = reply.desc(0), d1 = reply.desc(1);
            auto f0 = status == 0 && d0 && d1 ? reply.field(*d0) : std::nullopt;
            auto f1 = f0 ? reply.field(*d1) : std::nullopt;
            if (f0 && f1) {
                sysObjectId = mib::countedOid(*f0).value_or(ObjectId());
                if (auto text = mib::countedBytes(*f1))
                    descr = std::string(reinterpret_cast<const char*>(text->data()), text->size());
            }
        }
    }
    vFreeSnmpHandle(block);
    auto it = service().questions.find(id);
    if (it == service().questions.end()) return;
    Question& q = it->second;
    if (!descr) {
        q.state = status == XS_TIMEOUT ? kProfileNoAnswer : kProfileFailed;
        return;
    }
    const mib::Catalogue& c = mib::Catalogue::home();
    const mib::AgentProfile* p = c.identify(sysObjectId, *descr);
    if (!p) p = c.genericProfile();
    if (!p) {
        q.state = kProfileFailed;
        return;
    }
    q.answer = makeAnswer(q, *p);
    q.state = q.answer ? 0 : kProfileFailed;
}

bool ensureWindow() {
    Service& s = service();
    if (s.window != kNoWindow && IsWindow(s.window)) return true;
    RegisterClass({kClass, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == WM_XLTR_REPLY) {
                           onReply(toBlock(static_cast<std::uint32_t>(l) & 0xFFFF));
                           return 0;
                       }
                       return DefWindowProc(h, m, w, l);
                   }});
    s.window = CreateWindow(kClass, "TROVASK");
    return s.window != kNoWindow;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int iRequestProfileInfo(const char* requester,
                                                               std::uint16_t requestHandle) {
    (void)requester;
    PROFILEREQUEST request{};
    {
        BlockLock b(toBlock(requestHandle));
        if (!b || b.size() < sizeof request) return 0;
        std::memcpy(&request, b.data(), sizeof request);
    }
    if (bIsNetAddressNull(&request.naTarget) || !ensureWindow()) return 0;
    Service& s = service();
    int id = s.next;
    s.next = s.next >= 0x7FFF ? 1 : s.next + 1;
    HGLOBAL list = kNoBlock;
    if (iResolveObjectNamesEx(0, 0, kObjects, 0, 2, &list) != 0) return 0;
    int status = 0;
    OwnedBlock tmpl(hBuildRequestPdu(&status, list, -1, RK_GET, 0));
    char community[81]{};
    std::memcpy(community, request.szReadCommunity, 80);
    std::int16_t timeout = 5;
    if (!community[0])
        bGetAccessParams(&request.naTarget, 0, 1, community, &timeout);
    else
        bGetAccessParams(&request.naTarget, 0, 1, nullptr, &timeout);
    HGLOBAL block = !tmpl ? kNoBlock
                          : hSendRequestPdu(&status, list, tmpl.get(), kNoBlock, 0, s.window, 1, 1,
                                            0, &request.naTarget, community, timeout);
    std::memset(community, 0, sizeof community);
    if (block == kNoBlock) {
        vFreeVarBindList(list);
        return 0;
    }
    (void)tmpl.release();  // the request block's template from now on
    {
        BlockLock b(block);
        if (auto* r = b.record<stXLTR_REQUEST>()) r->xr_reqNo = static_cast<std::uint16_t>(id);
    }
    if (iSendXltrRequest(block) != 0) {
        vFreeSnmpHandle(block);
        return 0;
    }
    s.questions[id] = Question{request, kProfilePending, {}};
    return id;
}

__attribute__((visibility("default"))) int iGetProfileInfo(int handle, std::uint16_t* answer) {
    Service& s = service();
    auto it = s.questions.find(handle);
    if (it == s.questions.end()) return kProfileFailed;
    int state = it->second.state;
    if (state == kProfilePending) return state;
    if (answer) *answer = raw(it->second.answer.release());  // the asker frees it
    s.questions.erase(it);
    return state;
}

}  // extern "C"
