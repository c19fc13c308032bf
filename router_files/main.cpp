// dravole: the router file manager. "dravole /a ADDRESS /c COMMUNITY [/t N]" opens on that
// router; without them (or with a wrong address) the connect dialog asks.
#include <QDialog>

#include <cstdio>

#include "platform/core/diagnostics.h"
#include "platform/core/library.h"
#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/messaging/windows.h"
#include "platform/ui/application.h"
#include "router_files/dialogs.h"
#include "router_files/gauglet.h"
#include "router_files/main_window.h"
#include "router_files/names.h"

using namespace veltrx;
using namespace veltrx::dravole;

namespace {

constexpr const char* kHelp =
    "Usage: dravole [/a ADDRESS /c COMMUNITY [/t N]]\n"
    "Browses a router's flash volumes and files: copy, delete, compact, format, and TFTP\n"
    "transfers to and from this machine. The command line is read in lower case; without an\n"
    "address and a community, or with an address that is not a dotted IPv4 text, the connect\n"
    "dialog asks for them (a community with capitals is typed there).\n";

// The messages of the program and of its router agent's local form.
void registerMessages() {
    for (const char* name :
         {"WM_DRAVOLE_SHUTDOWN", "WM_KXTFTP_DONE", "WM_KXTFTP_BYTES", "WM_CORVAX_OPEN_CFG_FILE",
          "WM_CORVAX_SAVE_CFG_FILE", "WM_CORVAX_CLOSE_CFG_FILE", "WM_CORVAX_GET_MIB_DATA",
          "WM_CORVAX_SET_MIB_DATA"})
        RegisterWindowMessage(name);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "dravole", kHelp)) return *code;
    std::string line = joinedCommandLine(argc, argv);
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, "Router File Manager");
    if (auto error = app.open()) {
        std::fprintf(stderr, "dravole: %s\n", error->c_str());
        return 1;
    }
    registerMessages();
    std::optional<CommandLine> start = bParseCmdLine(line);
    if (!start) {
        CConnectDlg connect(nullptr);
        if (connect.exec() != QDialog::Accepted) return 0;
        // Taken as typed: the connection refuses an address that is no dotted quad.
        start = CommandLine{connect.address(), connect.community(), {}};
    }
    Library gauglet(kGaugletLibrary);
    if (!gauglet.loaded()) {
        messageBox(0, "Failed to load gauglet.dll", "Router File Manager", MB_OK | MB_ICONSTOP);
        return 1;
    }
    CMainWindow frame(start->address, gauglet);
    app.onTerminate([&frame] { frame.close(); });
    frame.show();
    if (!frame.create(start->community)) return frame.closing() ? 0 : 1;
    return app.exec();
}
