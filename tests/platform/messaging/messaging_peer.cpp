// The helper process of the messaging tests: serve | churn | claim NAME | look CLASS BLOCK |
// register NAME | owe WINDOW COUNT. It prints one line a fact on standard output.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/messaging/blocks.h"
#include "platform/messaging/instance.h"
#include "platform/messaging/loop.h"
#include "tests/platform/messaging/peer_messages.h"

using namespace veltrx;

namespace {

std::int32_t expected = 0, errors = 0;

void say(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

LRESULT serveProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT ping = RegisterWindowMessage(peer::kPing);
    switch (message) {
        case peer::kSumBlock: {
            std::int32_t sum = 0;
            BlockLock block(toBlock(static_cast<std::uint32_t>(lParam)));
            for (std::uint8_t b : block.span()) sum += b;
            PostMessage(toWindow(wParam), peer::kSumAnswer, block ? 1 : 0, sum);
            return 0;
        }
        case peer::kDouble:
            return wParam * 2;
        case peer::kAskBack:
            return SendMessage(toWindow(static_cast<std::uint32_t>(lParam)), peer::kDouble, wParam,
                               0) +
                   1;
        case peer::kBusy:
            std::this_thread::sleep_for(std::chrono::milliseconds(lParam));
            return 0;
        case peer::kSequence:
            if (lParam != expected) ++errors;
            expected = lParam + 1;
            return 0;
        case peer::kSequenceDone:
            PostMessage(toWindow(wParam), peer::kSequenceAnswer, static_cast<WPARAM>(errors),
                        expected);
            return 0;
        case peer::kHang:
            say("hanging");
            for (;;) ::pause();
        default:
            if (message == ping) {
                PostMessage(toWindow(wParam), peer::kPong, 0, ::getpid());
                return 0;
            }
            return DefWindowProc(h, message, wParam, lParam);
    }
}

int serve() {
    RegisterClass({peer::kClass, serveProc, 4});
    HWND h = CreateWindow(peer::kClass, "peer");
    if (h == kNoWindow) return 3;
    SetWindowLong(h, 0, ::getpid());
    say(std::to_string(raw(h)));
    return runMessageLoop();
}

// Allocates, fills and frees blocks and makes windows without end, until it is killed.
int churn() {
    RegisterClass({"Churn", [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; }, 0});
    say("ready");
    for (std::uint32_t i = 0;; ++i) {
        HGLOBAL h = GlobalAlloc(kShareableFlags, 1000 + (i % 7) * 100000);
        if (h == kNoBlock) continue;
        if (void* p = GlobalLock(h)) {
            std::memset(p, 0x5A, 1000);
            GlobalUnlock(h);
        }
        HWND w = CreateWindow("Churn", "churn");
        if (i % 3 != 0) GlobalFree(h);  // the rest stays until the end
        if (i % 5 != 0) DestroyWindow(w);
    }
}

// Posts count frames to a window whose process does not read them, then waits for SIGTERM
// or SIGINT and ends as a program does, owing the peer what it could not take.
int owe(HWND window, int count) {
    for (int i = 0; i < count; ++i)
        if (!PostMessage(window, peer::kSequence, 0, i)) return 4;
    onTerminationSignal([] { PostQuitMessage(0); });
    say("owing");
    return runMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "claim" && argc > 2) {
        InstanceClaim claim(argv[2]);
        say(claim.first() ? "first" : "second");
        for (;;) ::pause();
    }
    if (std::optional<std::string> error = openMessaging()) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    int status = 1;
    if (mode == "serve") status = serve();
    if (mode == "churn") status = churn();
    if (mode == "look" && argc > 3) {
        HWND w = FindWindow(argv[2], {});
        void* p = GlobalLock(toBlock(std::stoul(argv[3])));
        say(std::string("window ") + (w != kNoWindow ? "yes" : "no") + " block " +
            (p ? "yes" : "no"));
        status = 0;
    }
    if (mode == "owe" && argc > 3)
        status = owe(toWindow(static_cast<std::uint32_t>(std::stoul(argv[2]))), std::stoi(argv[3]));
    if (mode == "register" && argc > 2) {
        say(std::to_string(RegisterWindowMessage(argv[2])));
        status = 0;
    }
    closeMessaging();
    return status;
}
