// CANDROSE: plays a record file back to the topology server. It answers each translator
// request with the recorded reply of the same module and service, stamped for the
// request, or with a time-out when the recording has none.
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/shutdown.h"
#include "platform/messaging/windows.h"
#include "services/topology_maps/record_file.h"
#include "translator/request_block.h"

using namespace veltrx;

namespace {

constexpr const char* kHelp =
    "Usage: candrose -mMESSAGE -cWINDOW -yFILE\n"
    "\n"
    "Plays the record FILE back to the topology server WINDOW: announces itself with\n"
    "MESSAGE, then answers the server's translator requests from the recording.\n";

constexpr long kMaxNumber = 0xFFFFFFFF;  // a message and a window are 32-bit

using Key = std::pair<std::string, std::uint16_t>;  // agent bytes, service

std::optional<Key> keyOf(ByteView block) {
    auto r = block.read<xltr::stXLTR_REQUEST>(0);
    if (!r) return std::nullopt;
    std::string agent(sizeof(NETADDRESS), '\0');
    std::memcpy(agent.data(), &r->xr_agent, sizeof(NETADDRESS));
    return Key{agent, r->xr_service.get()};
}

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = answerHelpOrVersion(argc, argv, "candrose", kHelp)) return *answered;
    long message = -1, target = -1;
    std::string file;
    for (const auto& [letter, v] : gluedSwitches(argumentsOf(argc, argv))) {
        if (letter == 'm') message = parseNumber(v, 1, kMaxNumber).value_or(-1);
        if (letter == 'c') target = parseNumber(v, 1, kMaxNumber).value_or(-1);
        if (letter == 'y') file = v;
    }
    if (message <= 0 || target <= 0 || file.empty()) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    auto records = topo::readRecordFile(file);
    if (!records) {
        std::fprintf(stderr, "candrose: cannot read the record file %s\n", file.c_str());
        return 1;
    }
    std::map<Key, std::vector<std::uint8_t>> replies;
    for (auto& r : *records) {
        auto key = keyOf(ByteView(r.data(), r.size()));
        if (key) replies[*key] = std::move(r);
    }
    if (auto error = openMessaging()) {
        std::fprintf(stderr, "candrose: %s\n", error->c_str());
        return 1;
    }
    bool closed = false;
    RegisterClass(
        {"CANDROSE", closingProcedure(closed, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
             if (m != xltr::WM_XLTR_REQUEST) return DefWindowProc(h, m, w, l);
             OwnedBlock request(toBlock(LOWORD(l)));  // ours, whatever becomes of it
             OwnedBlock reply;
             HWND replyTo = kNoWindow;
             {
                 BlockLock in(request);
                 auto req = in.view().read<xltr::stXLTR_REQUEST>(0);
                 if (!req) return 0;
                 replyTo = toWindow(req->xr_hwndReply.get());
                 auto found = replies.find(*keyOf(in.view()));
                 const std::vector<std::uint8_t>* recorded =
                     found == replies.end() ? nullptr : &found->second;
                 std::size_t size = recorded ? recorded->size() : in.size();
                 reply = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
                 BlockLock out(reply);
                 if (out) {
                     std::memcpy(out.data(), recorded ? recorded->data() : in.data(), size);
                     if (auto* r = out.record<xltr::stXLTR_REQUEST>(0)) {
                         r->xr_hwndReply = req->xr_hwndReply;
                         r->xr_reqNo = req->xr_reqNo;
                         std::memcpy(r->xr_community, req->xr_community, sizeof r->xr_community);
                         if (!recorded) r->xr_status = static_cast<std::uint8_t>(xltr::XS_TIMEOUT);
                     }
                 }
             }
             if (reply) PostBlock(replyTo, xltr::WM_XLTR_REPLY, 0, reply);
             return 0;
         })});
    HWND self = CreateWindow("CANDROSE", file);
    HWND server = toWindow(static_cast<std::uint32_t>(target));
    if (!PostMessage(server, static_cast<UINT>(message), raw(self), 0)) {
        std::fprintf(stderr, "candrose: window %ld is gone\n", target);
        return 1;
    }
    MSG msg;
    while (!closed && IsWindow(server)) {
        if (!waitUntil([&] { return closed || !IsWindow(server); }, currentClock().nowMs() + 1000))
            continue;
    }
    (void)msg;
    DestroyWindow(self);
    closeMessaging();
    return 0;
}
