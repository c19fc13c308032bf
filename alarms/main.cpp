// bellomar: the alarm manager. Without options the one unfiltered instance of the home;
// with -nADDRESS or -fFILE a filtered instance for those devices.
#include <cstdio>

#include "alarms/main_frame.h"
#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/messaging/instance.h"
#include "platform/ui/application.h"
#include "platform/ui/icons.h"

using namespace veltrx;

namespace {

constexpr const char* kHelp =
    "Usage: bellomar [-nADDRESS]... [-fFILE]...\n"
    "Shows the SNMP traps of the home. Without options: every trap that arrives (one such\n"
    "window a home, started minimised). With -n: the stored and live traps of that device;\n"
    "with -f: of the addresses in FILE, a filter file of the home ([NetAddress] I0=...),\n"
    "which is deleted once read.\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "bellomar", kHelp)) return *code;
    std::string commandLine = joinedCommandLine(argc, argv);
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, "Alarm Manager");
    QApplication::setWindowIcon(ui::suiteIcon("bellomar"));  // boxes and dialogs too
    if (auto error = app.open()) {
        std::fprintf(stderr, "bellomar: %s\n", error->c_str());
        return 1;
    }
    alarms::AlarmFilter filter = alarms::bParseCmdLine(commandLine, homePath());
    std::unique_ptr<InstanceClaim> claim;
    if (!filter.filtered) {
        claim = std::make_unique<InstanceClaim>("bellomar");
        if (!claim->first()) {
            ui::MessageFrame::raiseStartingInstance(alarms::kUnfilteredClass);
            return 0;
        }
    }
    alarms::CMainFrame frame(std::move(filter));
    // Shown before the registration, whose wait for the receiver already dispatches
    // messages: a second start's request to restore the window then finds it minimised.
    if (frame.rows().filtered())
        frame.show();
    else
        frame.showMinimized();
    if (!frame.registerTraps()) {
        frame.hide();
        messageBox(raw(frame.hwnd()), "Unable to register trap", alarms::kTitle,
                   MB_OK | MB_ICONSTOP);
        return 1;
    }
    app.onTerminate([&frame] { frame.closeForShutdown(); });
    return app.exec();
}
