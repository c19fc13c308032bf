// kelmira2: tells the topology server which representative modules its network has:
// the -n address first, then every device of the store marked as a representative.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/home.h"
#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/shutdown.h"
#include "platform/messaging/windows.h"
#include "services/devices/device_store.h"

using namespace veltrx;

namespace {

constexpr const char* kHelp =
    "Usage: kelmira2 -nADDRESS -mMESSAGE -cWINDOW\n"
    "\n"
    "Posts MESSAGE to WINDOW with the list of representative modules: ADDRESS, then the\n"
    "devices that the store marks as representatives. Ends when WINDOW closes it.\n";
constexpr std::size_t kMaxList = 255;
constexpr std::uint64_t kPatienceMs = 120'000;
constexpr long kMaxNumber = 0xFFFFFFFF;  // a message and a window are 32-bit

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = answerHelpOrVersion(argc, argv, "kelmira2", kHelp)) return *answered;
    NETADDRESS first{};
    long message = -1, target = -1;
    for (const auto& [letter, v] : gluedSwitches(argumentsOf(argc, argv))) {
        if (letter == 'n' && !bParseNetAddress(&first, v.c_str())) {
            std::fprintf(stderr, "kelmira2: -n %s is not an address\n", v.c_str());
            return 2;
        }
        if (letter == 'm') message = parseNumber(v, 1, kMaxNumber).value_or(-1);
        if (letter == 'c') target = parseNumber(v, 1, kMaxNumber).value_or(-1);
    }
    if (bIsNetAddressNull(&first) || message <= 0 || target <= 0) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    if (auto error = openMessaging()) {
        std::fprintf(stderr, "kelmira2: %s\n", error->c_str());
        return 1;
    }
    std::vector<NETADDRESS> list{first};
    DeviceStore store(DeviceStore::homeStorePath());
    if (store.ok())
        if (auto reps = store.representatives())
            for (const auto& d : *reps)
                if (list.size() < kMaxList && !bIsSameNetAddress(&d.address, &first))
                    list.push_back(d.address);
    bool closed = false;
    RegisterClass({"kelmira2", closingProcedure(closed)});
    HWND self = CreateWindow("kelmira2", "kelmira2");
    OwnedBlock block = OwnedBlock::alloc(
        kShareableFlags, static_cast<std::uint32_t>((list.size() + 1) * sizeof(NETADDRESS)));
    {
        BlockLock lock(block);
        if (!lock) return 1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto* entry = lock.record<NETADDRESS>(i * sizeof(NETADDRESS));
            if (!entry) return 1;
            *entry = list[i];
        }
    }
    HWND server = toWindow(static_cast<std::uint32_t>(target));
    // The list stays ours while the server reads it: it is posted, not handed over.
    if (!PostMessage(server, static_cast<UINT>(message), raw(self), raw(block.get()))) {
        std::fprintf(stderr, "kelmira2: window %ld is gone\n", target);
        return 1;
    }
    // The list is ours until the server closes us; a server that dies closes nothing.
    waitUntil([&] { return closed || !IsWindow(server); }, currentClock().nowMs() + kPatienceMs);
    block.reset();
    DestroyWindow(self);
    closeMessaging();
    return 0;
}
