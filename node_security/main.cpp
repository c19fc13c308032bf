// kestova: the node security tool. The first instance of a home opens a "Node Security"
// pop-up for its own command line and for each one that a later instance hands it; a
// later instance hands its request over and ends.
#include <QPalette>

#include <cstdio>
#include <cstring>

#include "node_security/kestova_strings.h"
#include "node_security/kestova_wnd.h"
#include "nodeview/common/draw_res.h"
#include "nodeview/common/ini_helpers.h"
#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/instance.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "platform/ui/application.h"

using namespace veltrx;
using namespace veltrx::kestova;

namespace {

constexpr const char* kHelp =
    "Usage: kestova -nADDRESS /GROUP [-cWORD] [-rREAD] [-wWRITE] [-tSECONDS] [-IINTERFACE]\n"
    "               [-sSLOT] [-pPORT]\n"
    "Opens a Node Security pop-up for the Token Ring hub at ADDRESS: its node security mode\n"
    "and action, and the table that GROUP, a section of TBLPOPUP.INI, names for the hub.\n"
    "-I, -s and -p narrow the table to one interface, slot or port. Communities and the\n"
    "timeout that are not given come from the device database. One program serves every\n"
    "pop-up of a home; it ends 20 seconds after its last pop-up closed.\n";
// How long a later instance waits for the first one's window to appear.
constexpr std::uint64_t kFirstInstanceWaitMs = 10000;
const QColor kDialogGrey(192, 192, 192);

// Hands a parsed request to the first instance's main window. 0 when the line is empty,
// no first instance is found or the request was handed over; -1 when the line was
// refused; -2 when the block cannot be had or filled, so nothing was handed over.
int iSendPopupRequest(const std::string& line, HWND first) {
    if (line.empty()) return 0;
    TBLPOPUPREQ request = preparedRequest();
    debugOutput("++ before calling bParseCmdLine\n");
    if (!bParseCmdLine(line, request)) return -1;
    if (first == kNoWindow) return 0;
    // The sender frees the block once the first instance has answered.
    OwnedBlock block = OwnedBlock::tracked(kShareableFlags, sizeof request, "kestova", __LINE__);
    if (!block) return -2;
    bool copied = false;
    {
        BlockLock b(block);
        if (auto* sent = b.record<TBLPOPUPREQ>()) {
            *sent = request;
            copied = true;
        }
    }
    std::memset(static_cast<void*>(&request), 0, sizeof request);
    if (!copied) return -2;
    SendMessage(first, RegisterWindowMessage(kCreatePopupMessage), 0, raw(block.get()));
    return 0;
}

HWND mainWindow() {
    return FindWindow("", kMainTitle);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "kestova", kHelp)) return *code;
    std::string commandLine = joinedCommandLine(argc, argv);
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, "Node Security");
    if (auto error = app.open()) {
        std::fprintf(stderr, "kestova: %s\n", error->c_str());
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    vInstallKestovaStrings();
    nodeview::vSetIniDefaultLimit(nodeview::kIniShortDefault);
    vMakeIniPath();

    // Two starts at one moment cannot both be first: the later one waits for the first
    // one's window, or becomes first when that one has ended meanwhile.
    std::unique_ptr<InstanceClaim> claim;
    std::uint64_t deadline = currentClock().nowMs() + kFirstInstanceWaitMs;
    for (;;) {
        claim = std::make_unique<InstanceClaim>("kestova");
        if (claim->first()) break;
        claim.reset();
        HWND first = kNoWindow;
        waitUntil([&] { return (first = mainWindow()) != kNoWindow; },
                  std::min(deadline, currentClock().nowMs() + 200));
        if (first != kNoWindow) return iSendPopupRequest(commandLine, first) < 0 ? 1 : 0;
        if (currentClock().nowMs() >= deadline) return 0;
    }

    if (!bIsPlainDialogLook()) {
        QPalette grey = QApplication::palette();
        grey.setColor(QPalette::Window, kDialogGrey);
        grey.setColor(QPalette::Button, kDialogGrey);
        grey.setColor(QPalette::WindowText, Qt::black);
        QApplication::setPalette(grey);
    }
    nodeview::drawRes(nodeview::DrawShare::NodeSecurity);
    CKestovaWnd wnd([] { QApplication::exit(0); });
    if (!wnd.ok()) {
        std::fprintf(stderr, "kestova: the translator cannot be opened\n");
        return 1;
    }
    app.onTerminate([&wnd] { wnd.OnClose(); });
    wnd.vStartIdleTimer();
    iSendPopupRequest(commandLine, wnd.hwnd());
    return app.exec();
}
