// The chart fed one sample at a time: the oldest points fall off, a missing value is a
// gap, and the lines still show at a panel cell's size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <cstdlib>

#include "platform/ui/chart.h"
#include "tests/support/offscreen_app.h"

namespace veltrx::ui {
namespace {

std::vector<ChartSeries> twoSeries() {
    return {{"In", chartColor(0), {}}, {"Out", chartColor(1), {}}};
}

TEST(Chart, SamplesPastTheLimitDropTheOldestAndAMissingValueIsAGap) {
    testing::offscreenApp();
    ChartWidget chart;
    chart.setSeries(twoSeries());
    for (int t = 1; t <= 5; ++t) {
        std::vector<double> values{t * 10.0};
        if (t != 4) values.push_back(NAN);
        if (t == 5) values = {50, 500, 7};  // one too many: the extra is ignored
        chart.appendSample(1000 + t, values, 3);
    }
    ASSERT_EQ(chart.series().size(), 2u);
    for (const ChartSeries& s : chart.series()) {
        ASSERT_EQ(s.points.size(), 3u);
        EXPECT_EQ(s.points.front().time, 1003);
        EXPECT_EQ(s.points.back().time, 1005);
    }
    EXPECT_EQ(chart.series()[0].points[1].value, 40);
    EXPECT_TRUE(std::isnan(chart.series()[1].points[1].value));  // t = 4 gave one value
    EXPECT_EQ(chart.series()[1].points[2].value, 500);
}

// The pixels near a series' colour in a grab of the chart.
int linePixels(ChartWidget& chart, int series) {
    QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QColor want = chartColor(series);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor at = image.pixelColor(x, y);
            count += std::abs(at.red() - want.red()) + std::abs(at.green() - want.green()) +
                         std::abs(at.blue() - want.blue()) <
                     60;
        }
    return count;
}

TEST(Chart, TheLinesShowFromAPanelCellToAReportWindow) {
    testing::offscreenApp();
    struct Case {
        QSize size;
        bool titles, legend;
    } cases[] = {{{218, 110}, false, false}, {{240, 150}, true, true}, {{760, 460}, true, true}};
    for (const Case& c : cases) {
        ChartWidget chart;
        chart.setMinimumSize(0, 0);
        chart.resize(c.size);
        if (c.titles) chart.setAxisTitles("Time", "Rate per second");
        chart.setLegendShown(c.legend);
        chart.setSeries(twoSeries());
        for (int t = 0; t < 40; ++t) {
            std::vector<double> values{100.0 + 50 * std::sin(t / 4.0), t == 20 ? NAN : 20.0 * t};
            chart.appendSample(1'700'000'000 + 3 * t, values, 40);
        }
        EXPECT_GT(linePixels(chart, 0), 40) << c.size.width();
        EXPECT_GT(linePixels(chart, 1), 40) << c.size.width();
    }
}

}  // namespace
}  // namespace veltrx::ui
