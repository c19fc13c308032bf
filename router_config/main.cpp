// tolv: the router configuration editor. "tolv -nADDRESS [-rREAD] [-wWRITE] [-tSECONDS]
// [-AA,B,C] [-dTYPE]" fetches the router's configuration into the TFTP root and shows it
// beside the local copy; one window a router.
#include <cstdio>

#include "platform/core/diagnostics.h"
#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/core/text.h"
#include "platform/messaging/instance.h"
#include "platform/ui/application.h"
#include "platform/ui/icons.h"
#include "router_config/main_frame.h"
#include "router_config/tftp_root.h"

using namespace veltrx;
using namespace veltrx::tolv;

namespace {

constexpr const char* kHelp =
    "Usage: tolv -nADDRESS [-rREAD] [-wWRITE] [-tSECONDS] [-AA,B,C] [-dTYPE]\n"
    "Edits the configuration of the router at ADDRESS: the router writes it by TFTP into\n"
    "this host's TFTP root (WIN.INI [QLTFTP] ROOTDIR of the home), where it is shown beside\n"
    "the local copy; Load sends the edited copy back and can have the router save it.\n"
    "A value ends at the next hyphen or blank; missing communities come from the device\n"
    "database. A second start for the same router brings its window forward.\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "tolv", kHelp)) return *code;
    std::string line = joinedCommandLine(argc, argv);
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, "Tolvane");
    QApplication::setWindowIcon(ui::suiteIcon("tolv"));
    if (auto error = app.open()) {
        std::fprintf(stderr, "tolv: %s\n", error->c_str());
        return 1;
    }
    TolvStart start;
    if (!bGetCmdLineArgs(line, start.args)) return 1;
    const NETADDRESS& router = start.args.router;
    // One window a router: a second start brings the first one forward and ends.
    auto frameOfRouter = [&](HWND h) { return sameRouter(h, router); };
    if (ui::MessageFrame::raiseEarlierInstance(kFrameClass, frameOfRouter)) return 0;
    InstanceClaim claim(strprintf("tolv-%02x%02x%02x%02x", router.value[0], router.value[1],
                                  router.value[2], router.value[3]));
    if (!claim.first()) {
        if (ui::MessageFrame::raiseStartingInstance(kFrameClass, frameOfRouter)) return 0;
        std::fprintf(stderr, "tolv: the window of this router's editor did not appear\n");
        return 1;
    }
    start.root = vFindTftpRoot();
    CTolvFrame frame(std::move(start));
    frame.show();
    if (!frame.OnCreate()) return 1;
    app.onTerminate([&frame] { frame.closeWithoutAsking(); });
    return app.exec();
}
