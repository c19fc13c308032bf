// A report's samples as chart lines: each collected counter's rate per second over time,
// broken where a poll went unanswered or the device restarted. Above kTrendAbove samples
// the lines are a trend: the mean rate of each run of consecutive samples.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "platform/ui/chart.h"
#include "services/collections/report_store.h"

namespace veltrx::reports {

constexpr std::size_t kTrendAbove = 400;

struct ReportPlot {
    std::vector<ui::ChartSeries> series;
    std::size_t samples = 0;
    bool trend = false;
    int rates = 0;  // points with a rate
};

using SampleSource = std::function<bool(const std::function<void(const collections::Sample&)>&)>;
// nullopt-like: false in ok when the samples could not be read.
ReportPlot plotOf(const collections::Report& report, const SampleSource& samples, bool& ok);

// "-D12" or "-D 12": the report id; 0 when the arguments name none.
std::uint32_t reportIdOf(int argc, char** argv);

}  // namespace veltrx::reports
