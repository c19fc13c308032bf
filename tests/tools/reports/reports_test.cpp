// The report display: its command line, the plotted rates with their gaps, the trend of
// a large report, and the clear refusal of a report that is not there.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/support/messaging_fixture.h"
#include "tests/support/program_process.h"
#include "tools/reports/report_plot.h"

namespace veltrx::reports {
namespace {

using namespace collections;

TEST(Reports, TheReportIdComesFromDashD) {
    struct Case {
        std::vector<std::string> args;
        std::uint32_t id;
    } cases[] = {{{"-D12"}, 12}, {{"-D", "7"}, 7}, {{"-Dx"}, 0},
                 {{}, 0},        {{"-D0"}, 0},     {{"-D99999999999"}, 0}};
    for (Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("reports")};
        for (std::string& a : c.args) argv.push_back(a.data());
        EXPECT_EQ(reportIdOf(static_cast<int>(argv.size()), argv.data()), c.id);
    }
}

// n answered polls a second apart of In Octets counting 100 a second, with one poll
// without an answer at `gap`.
ReportPlot plotted(int n, int gap) {
    Report r;
    r.counters = 1;
    r.interval = 1;
    bool ok = false;
    ReportPlot p = plotOf(
        r,
        [&](const std::function<void(const Sample&)>& each) {
            for (int i = 0; i < n; ++i) {
                Sample s;
                s.timeMs = 1'800'000'000'000 + 1000LL * i;
                s.upTicks = static_cast<std::uint32_t>(100 * i);
                s.values[0] = static_cast<std::uint32_t>(100 * i);
                if (i == gap) s.kind = SampleKind::Missed;
                each(s);
            }
            return true;
        },
        ok);
    EXPECT_TRUE(ok);
    return p;
}

TEST(Reports, RatesWithAGapAndATrendAboveFourHundred) {
    ReportPlot small = plotted(10, 5);
    EXPECT_FALSE(small.trend);
    ASSERT_EQ(small.series.size(), 1u);
    EXPECT_EQ(small.series[0].name, "In Octets /s");
    const auto& points = small.series[0].points;
    ASSERT_EQ(points.size(), 10u);
    EXPECT_TRUE(std::isnan(points[0].value)) << "the first poll has nothing to compare with";
    EXPECT_DOUBLE_EQ(points[1].value, 100);
    EXPECT_TRUE(std::isnan(points[5].value)) << "the unanswered poll";
    EXPECT_TRUE(std::isnan(points[6].value)) << "no rate across it";
    EXPECT_DOUBLE_EQ(points[7].value, 100);

    EXPECT_FALSE(plotted(400, -1).trend);
    ReportPlot large = plotted(4000, 1000);
    EXPECT_TRUE(large.trend);
    EXPECT_LE(large.series[0].points.size(), kTrendAbove);
    for (const ui::ChartPoint& p : large.series[0].points) EXPECT_DOUBLE_EQ(p.value, 100);
}

TEST(Reports, AnUnknownReportIsRefusedClearly) {
    testing::TempHome home;
    auto answers = home.path() / "answers";
    std::ofstream(answers) << "OK\n";
    ::setenv("VELTRX_BOX_ANSWERS", answers.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Started with an argument list, so a build folder whose path holds a blank is no matter.
    testing::ProgramProcess reports("reports", {"-D999"}, home.path() / "reports.err");
    int status = 0;
    ASSERT_EQ(::waitpid(reports.pid, &status, 0), reports.pid);
    reports.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    ::unsetenv("VELTRX_BOX_ANSWERS");
    std::ifstream shown(answers.string() + ".shown");
    std::stringstream text;
    text << shown.rdbuf();
    EXPECT_NE(text.str().find("There is no report 999 in the report store."), std::string::npos)
        << text.str();
}

}  // namespace
}  // namespace veltrx::reports
