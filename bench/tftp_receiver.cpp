// The window that a timed cvtftp reports to: prints its handle, then for each transfer
// counts the WM_KXTFTP_BYTES messages until WM_KXTFTP_DONE and prints the count and the
// outcome. It runs until its standard input closes.
#include <unistd.h>

#include <cstdio>

#include "platform/core/home.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"

using namespace veltrx;

int main() {
    if (prepareHome() || openMessaging()) return 1;
    UINT bytes = RegisterWindowMessage("WM_KXTFTP_BYTES");
    UINT done = RegisterWindowMessage("WM_KXTFTP_DONE");
    long count = 0;
    RegisterClass({"TftpReceiver", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == bytes) ++count;
                       if (m == done) {
                           std::printf("done %ld %u\n", count, static_cast<unsigned>(w));
                           std::fflush(stdout);
                           count = 0;
                       }
                       return DefWindowProc(h, m, w, l);
                   }});
    HWND w = CreateWindow("TftpReceiver", "receiver");
    std::printf("%u\n", raw(w));
    std::fflush(stdout);
    watchDescriptor(0, [] {
        char buffer[256];
        if (::read(0, buffer, sizeof buffer) <= 0) PostQuitMessage(0);
    });
    return runMessageLoop();
}
