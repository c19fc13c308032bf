// bildorn: the trap receiver of a home. The first program that registers for traps starts
// it; it ends with the suite's shutdown, SIGTERM or SIGINT, or once its home is gone.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/home.h"
#include "platform/core/program.h"
#include "platform/core/text.h"
#include "platform/messaging/instance.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/shutdown.h"
#include "platform/messaging/timers.h"
#include "platform/messaging/windows.h"
#include "services/traps/receiver/trap_receiver.h"
#include "services/traps/receiver_names.h"

using namespace veltrx;
using namespace veltrx::traps;

namespace {

constexpr const char* kHelp =
    "Usage: bildorn\n"
    "Receives the SNMP traps of the home on VELTRX.INI [Network] TrapAddress:TrapPort and\n"
    "keeps them in traps.db. The first program that registers for traps starts it.\n";
constexpr UINT kLogTimer = 1;
constexpr UINT kLogIntervalMs = 10'000;
// A burst counts as ended when the socket stayed quiet this long: its losses are logged then.
constexpr UINT kQuietTimer = 2;
constexpr UINT kQuietMs = 250;
constexpr UINT kHomeTimer = 3;
constexpr UINT kHomeCheckMs = 1'000;

// Appends one line to bildorn.log in the home when the counts changed since the last.
class CountLog {
  public:
    void write(const ReceiverCounts& counts, bool force = false) {
        if (counts == last_ && !force) return;
        last_ = counts;
        std::FILE* f = std::fopen(homeFile("bildorn.log").c_str(), "a");
        if (!f) return;
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        std::fprintf(f, "%s %s\n", stamp, describeCounts(counts).c_str());
        std::fclose(f);
    }

  private:
    ReceiverCounts last_;
};

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "bildorn", kHelp)) return *code;
    if (argc > 1) {
        std::fprintf(stderr, "bildorn: takes no arguments\n%s", kHelp);
        return 2;
    }
    if (auto error = prepareHome()) {
        std::fprintf(stderr, "bildorn: %s\n", error->c_str());
        return 1;
    }
    if (auto error = openMessaging()) {
        std::fprintf(stderr, "bildorn: %s\n", error->c_str());
        return 1;
    }
    InstanceClaim claim(kReceiverProgram);
    if (!claim.first()) return 0;  // the home has its receiver already

    TrapStore store(TrapStore::homeStorePath());
    if (!store.ok()) {
        std::fprintf(stderr, "bildorn: %s\n", store.error().c_str());
        return 1;
    }
    TrapReceiver receiver(ReceiverSettings::fromHome(), TrapKindTable::fromHome(), store);
    if (auto error = receiver.open()) {
        std::fprintf(stderr, "bildorn: %s\n", error->c_str());
        return 1;
    }
    CountLog log;
    const ShutdownMessages shutdowns;
    const UINT devicesChanged = RegisterWindowMessage("WM_QVRX_DB_CHANGE");
    RegisterClass({kReceiverClass, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (shutdowns.matches(m)) {
                           PostQuitMessage(0);
                           return 0;
                       }
                       if (m == devicesChanged) receiver.intake().forgetDevices();
                       return DefWindowProc(h, m, w, l);
                   }});
    HWND window = CreateWindow(kReceiverClass, "Trap receiver");
    if (window == kNoWindow) {
        std::fprintf(stderr, "bildorn: cannot create the receiver window\n");
        return 1;
    }
    onTerminationSignal([] { PostQuitMessage(0); });
    auto logCounts = [&] {
        receiver.countDrops();
        log.write(receiver.intake().counts());
    };
    watchDescriptor(receiver.descriptor(), [&] {
        receiver.drain();
        SetTimer(window, kQuietTimer, kQuietMs, [&](HWND h, UINT id, UINT, std::uint32_t) {
            KillTimer(h, id);
            logCounts();
        });
    });
    SetTimer(window, kLogTimer, kLogIntervalMs,
             [&](HWND, UINT, UINT, std::uint32_t) { logCounts(); });
    // A home that was removed has no programs left to serve, and nobody to end its receiver.
    const std::filesystem::path home = homePath();
    SetTimer(window, kHomeTimer, kHomeCheckMs, [&](HWND, UINT, UINT, std::uint32_t) {
        std::error_code ec;
        if (!std::filesystem::is_directory(home, ec)) PostQuitMessage(0);
    });
    int code = runMessageLoop();
    receiver.drain();
    receiver.countDrops();
    log.write(receiver.intake().counts(), true);
    unwatchDescriptor(receiver.descriptor());
    DestroyWindow(window);
    closeMessaging();
    return code;
}
