// cvtftp: the suite's TFTP client. It moves one file between this machine and a router
// (-c "get VOLUME:FILE LOCAL" or "put LOCAL VOLUME:FILE", to the host of -h, on the TFTP
// port of VELTRX.INI) and reports to the window of -P: WM_KXTFTP_BYTES with the bytes moved
// so far, then WM_KXTFTP_DONE, whose wParam is 0 when the file moved whole and otherwise
// says why not (the outcome in the low byte, the router's TFTP error in the high byte).
// That window tells the user; without one, cvtftp tells the user itself.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/program.h"
#include "platform/core/text.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "tools/cvtftp/transfer.h"

using namespace veltrx;
using namespace veltrx::cvtftp;

namespace {

const char* const kHelp =
    "Usage: cvtftp -h HOST [-T SECONDS] -c COMMAND [-P WINDOW]\n"
    "Moves one file by TFTP between this machine and a router.\n"
    "  -h HOST      the router's address\n"
    "  -T SECONDS   how long each answer of the router is waited for (default 1.5)\n"
    "  -c COMMAND   \"get VOLUME:FILE LOCAL\" or \"put LOCAL VOLUME:FILE\"; a word in double\n"
    "               quotes keeps its blanks (\\\" and \\\\ for a quote and a backslash)\n"
    "  -P WINDOW    the window that gets WM_KXTFTP_BYTES and WM_KXTFTP_DONE\n"
    "The TFTP port is [Network] TftpPort of VELTRX.INI in the home (default 69).\n";

constexpr const char* kCaption = "CVTFTP";

}  // namespace

int main(int argc, char** argv) {
    if (auto rc = answerHelpOrVersion(argc, argv, "cvtftp", kHelp)) return *rc;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string why;
    auto request = parseRequest(args, why);
    HWND window = request ? toWindow(request->window) : kNoWindow;
    bool messaging = false;
    if (window != kNoWindow && !prepareHome() && !openMessaging()) messaging = true;
    UINT bytesMessage = messaging ? RegisterWindowMessage("WM_KXTFTP_BYTES") : 0;
    UINT doneMessage = messaging ? RegisterWindowMessage("WM_KXTFTP_DONE") : 0;
    auto done = [&](Outcome outcome, Refusal refusal = Refusal::None) {
        if (messaging)
            PostMessage(window, doneMessage,
                        static_cast<WPARAM>(static_cast<unsigned>(outcome) |
                                            static_cast<unsigned>(refusal) << 8),
                        0);
        return outcome == Outcome::Done ? 0 : static_cast<int>(outcome) + 1;
    };
    if (!request) {
        if (!messaging) messageBox(0, "cvtftp: " + why, kCaption, MB_OK | MB_ICONSTOP);
        std::fputs(kHelp, stderr);
        return done(Outcome::BadCommand);
    }
    long port = IniFile::load(homeFile("VELTRX.INI")).getInt("Network", "TftpPort", 69);
    if (port < 1 || port > 65535) port = 69;
    Result result = runTransfer(*request, static_cast<std::uint16_t>(port), [&](std::uint64_t n) {
        if (messaging)
            PostMessage(window, bytesMessage, 0,
                        static_cast<LPARAM>(std::min<std::uint64_t>(n, 0x7FFFFFFF)));
    });
    if (result.outcome != Outcome::Done && !messaging) {
        const char* verb = request->direction == Direction::Get ? "get" : "put";
        messageBox(0,
                   strprintf("TFTP %s of %s failed: %s", verb, request->remote.c_str(),
                             result.why.c_str()),
                   kCaption, MB_OK | MB_ICONSTOP);
    }
    return done(result.outcome, result.refusal);
}
