// reports: the report display. Plots the samples of one report of the home's report
// store as rates over time.
#include <QStatusBar>

#include <cstdio>

#include "platform/core/diagnostics.h"
#include "platform/core/program.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/icons.h"
#include "platform/ui/message_frame.h"
#include "services/collections/report_export.h"
#include "tools/reports/report_plot.h"

using namespace veltrx;

namespace {

constexpr const char* kHelp =
    "Usage: reports -DREPORT\n"
    "Plots the samples of report REPORT of the home's report store as rates per second\n"
    "over time, one line a counter; above 400 samples, as a trend.\n";
constexpr const char* kTitle = "Report Display";
constexpr const char* kDisplayClass = "ReportDisplay";

// Needs an opened Application for its message box, so main calls it only after app.open() has
// succeeded; an error of app.open() itself goes to stderr.
int fail(const std::string& text) {
    messageBox(0, text, kTitle, MB_OK | MB_ICONSTOP);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answerHelpOrVersion(argc, argv, "reports", kHelp)) return *code;
    // Read early but checked only once the application is open, so that a missing id can be told
    // in a message box.
    std::uint32_t id = reports::reportIdOf(argc, argv);
    // Qt is given the program name alone, which keeps -DREPORT out of its own option parsing.
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, kTitle);
    QApplication::setWindowIcon(ui::suiteIcon("zeda"));
    if (auto error = app.open()) {
        std::fprintf(stderr, "reports: %s\n", error->c_str());
        return 1;
    }
    if (id == 0) return fail("Name the report to show: reports -DREPORT.");
    collections::ReportStore store(collections::ReportStore::homeStorePath());
    if (!store.ok()) return fail("The report store cannot be read: " + store.error());
    auto report = store.find(id);
    if (!report) return fail(strprintf("There is no report %u in the report store.", id));
    bool ok = false;
    // plotOf pulls the samples through this callback, so the store must stay open during the call.
    // A plot with ok false may hold part of the samples and is not shown.
    reports::ReportPlot plot = reports::plotOf(
        *report,
        [&](const std::function<void(const collections::Sample&)>& each) {
            return store.samples(id, each);
        },
        ok);
    if (!ok) return fail("The samples of the report cannot be read: " + store.error());

    // A window of the suite: its shutdown closes the display too.
    ui::MessageFrame window(kDisplayClass, kTitle);
    window.closeOnSuiteShutdown();
    window.setObjectName("reportDisplay");
    // A report without a description is titled by its number, as in "Report 12".
    std::string description =
        report->description.empty() ? strprintf("Report %u", id) : printable(report->description);
    window.setWindowTitle(QString::fromStdString(description) + " - " + kTitle);
    // The window is the chart's parent and deletes it, so there is no delete here.
    auto* chart = new ui::ChartWidget(&window);
    chart->setTitle(QString::fromStdString(description));
    chart->setAxisTitles("Time", plot.trend ? "Mean rate per second (trend)" : "Rate per second");
    chart->setEmptyText("Not enough samples yet: a rate needs two answered polls in a row.");
    // The series are moved out of plot; after this only its sample count and trend flag are used.
    chart->setSeries(std::move(plot.series));
    window.setCentralWidget(chart);
    window.statusBar()->showMessage(QString::fromStdString(
        strprintf("%s, interface %u: %zu samples from %s%s", formatAddress(report->device).c_str(),
                  report->ifIndex, plot.samples, collections::localTimeText(report->start).c_str(),
                  plot.trend ? "; a trend of them is shown" : "")));
    window.resize(760, 460);
    window.show();
    // The handler refers to window, a local of main that stays alive until exec() has returned.
    app.onTerminate([&window] { window.closeForShutdown(); });
    return app.exec();
}
