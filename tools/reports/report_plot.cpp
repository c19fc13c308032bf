/*
 * Turns a report's stored samples into chart series and finds the report id on the command line.
 * plotOf feeds the samples through one RateBuilder in the order the source delivers them, then
 * makes one chart point per counter from each run of rate points, with NAN where the line has to
 * break.
 */
#include "tools/reports/report_plot.h"

#include <cmath>
#include <cstring>

#include "platform/core/switches.h"
#include "services/collections/rates.h"

namespace veltrx::reports {

using namespace collections;

ReportPlot plotOf(const Report& report, const SampleSource& samples, bool& ok) {
    ReportPlot plot;
    std::vector<RatePoint> points;
    RateBuilder rates(report.interval);
    ok = samples([&](const Sample& s) {
        // Each sample adds one point, even if it yields no rate, so points and plot.samples stay
        // equal in number.
        points.push_back(rates.add(s));
        ++plot.samples;
    });
    std::vector<int> counters;
    // Bit i of the mask stands for kCounters[i]: a mask of 5 gives the counters 0 and 2. From here
    // on k is the position in this list and also picks the colour and the series.
    for (int i = 0; i < kMaxSeries; ++i)
        if (report.counters & (1u << i)) counters.push_back(i);
    for (std::size_t k = 0; k < counters.size(); ++k) {
        ui::ChartSeries s;
        s.name = QString(kCounters[static_cast<std::size_t>(counters[k])].label) + " /s";
        s.color = ui::chartColor(static_cast<int>(k));
        plot.series.push_back(std::move(s));
    }
    plot.trend = plot.samples > kTrendAbove;
    // Rounds up so that at most kTrendAbove points remain: 1000 samples give runs of 3 and 334
    // points.
    std::size_t group = plot.trend ? (points.size() + kTrendAbove - 1) / kTrendAbove : 1;
    for (std::size_t at = 0; at < points.size(); at += group) {
        std::size_t end = std::min(points.size(), at + group);
        std::vector<double> sum(counters.size(), 0);
        int n = 0;
        double time = 0;
        bool gap = false;
        for (std::size_t i = at; i < end; ++i) {
            const RatePoint& p = points[i];
            time += static_cast<double>(p.timeMs) / 1000.0;
            if (p.kind == PointKind::NoAnswer || p.kind == PointKind::Restarted) gap = true;
            if (p.kind != PointKind::Rate) continue;
            ++n;
            for (std::size_t k = 0; k < counters.size(); ++k)
                sum[k] += p.rates[static_cast<std::size_t>(counters[k])];
        }
        // The time is the mean over the whole run, while the rates are averaged over the n points
        // that have one. The run holds at least one point, so the divisor is not zero.
        time /= static_cast<double>(end - at);
        plot.rates += n;
        for (std::size_t k = 0; k < counters.size(); ++k) {
            // A trend point stands for its run; a run without any rate is a gap, and
            // one sample that is a gap breaks the line where it lies.
            double value = n > 0 && !(group == 1 && gap) ? sum[k] / n : NAN;
            plot.series[k].points.push_back({time, value});
        }
    }
    return plot;
}

std::uint32_t reportIdOf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // The first argument that starts with -D decides; a number outside 1 to 0xFFFFFFFF gives
        // 0, and later ones are not tried.
        if (std::strncmp(a, "-D", 2) != 0) continue;
        const char* digits = a[2] ? a + 2 : (i + 1 < argc ? argv[i + 1] : "");
        return static_cast<std::uint32_t>(parseNumber(digits, 1, 0xFFFFFFFF).value_or(0));
    }
    return 0;
}

}  // namespace veltrx::reports
