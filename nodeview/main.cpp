// mirvel: the node view. The device launch command line names the device whose segment
// or ring it shows: -nADDRESS or -hNAME, with -v label, -r and -w communities, -t time-out.
#include <cstdio>

#include "agent_server/agent_srv.h"
#include "nodeview/common/draw_res.h"
#include "nodeview/main_frame.h"
#include "platform/core/diagnostics.h"
#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/ui/application.h"
#include "platform/ui/icons.h"

using namespace veltrx;

namespace {

constexpr const char* kHelp =
    "Usage: mirvel -nADDRESS|-hNAME [-vLABEL] [-rREAD] [-wWRITE] [-tSECONDS]\n"
    "Shows the end nodes of the Ethernet segment or Token Ring of a device as hub boxes or\n"
    "as a list, with their statistics and state colours. A value ends at the next hyphen or\n"
    "blank; what the line leaves out comes from the device database.\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "mirvel", kHelp)) return *code;
    std::string commandLine = joinedCommandLine(argc, argv);
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, "Node View");
    QApplication::setWindowIcon(ui::suiteIcon("mirvel"));
    if (auto error = app.open()) {
        std::fprintf(stderr, "mirvel: %s\n", error->c_str());
        return 1;
    }
    nodeview::drawRes(nodeview::DrawShare::NodeView).vLoadIniColorsFonts();
    if (commandLine.find_first_not_of(" \t") == std::string::npos) {
        messageBox(0, "MV-001 : Invalid command line.", "MIRVEL", MB_OK | MB_ICONSTOP);
        return 1;
    }
    nodeview::CMvMainFrame frame;
    if (hOpenXltrWindow(0, frame.hwnd(), "MIRVEL", 0) == kNoWindow) {
        messageBox(0, "Cannot open the SNMP translator.", "MIRVEL", MB_OK | MB_ICONSTOP);
        return 1;
    }
    if (!frame.openDocument(commandLine)) {
        vCloseXltrWindow();
        return 1;
    }
    frame.show();
    app.onTerminate([&frame] { frame.closeForShutdown(); });
    int code = app.exec();
    vCloseXltrWindow();
    return code;
}
