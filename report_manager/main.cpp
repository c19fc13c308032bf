// zeda: the report manager. One instance a home: a second start brings the first one's
// window forward and ends.
#include <cstdio>

#include "platform/core/diagnostics.h"
#include "platform/core/program.h"
#include "platform/messaging/instance.h"
#include "platform/ui/application.h"
#include "platform/ui/icons.h"
#include "report_manager/main_frame.h"

using namespace veltrx;

namespace {

// Answers a help or version request, opens the application, claims the single instance and then
// runs the main frame in the event loop. Failing to open ends with 1, a second start with 0.
constexpr const char* kHelp =
    "Usage: zeda\n"
    "Lists the data-collection reports of the home, and creates, pauses, resumes, stops,\n"
    "exports and deletes their collections, which run while the program runs. One such\n"
    "window a home: a second start brings the first one forward.\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "zeda", kHelp)) return *code;
    // Qt is given the program name alone and does not read the other arguments.
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, "Report Manager");
    QApplication::setWindowIcon(ui::suiteIcon("zeda"));
    if (auto error = app.open()) {
        std::fprintf(stderr, "zeda: %s\n", error->c_str());
        return 1;
    }
    InstanceClaim claim("zeda");
    if (!claim.first()) {
        ui::MessageFrame::raiseStartingInstance(zeda::kFrameClass);
        return 0;
    }
    // Declared after app and so destroyed before it, as widgets must go before their QApplication.
    zeda::CMainFrame frame;
    frame.show();
    app.onTerminate([&frame] { frame.closeWithoutQuestion(); });
    return app.exec();
}
