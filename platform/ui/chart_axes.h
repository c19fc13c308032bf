// The arithmetic of a chart's axes, apart from its painting: round tick values that
// cover a range, and the labels of time ticks.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace veltrx::ui {

struct AxisTicks {
    double low = 0, high = 1;  // the axis range, widened to whole steps
    double step = 1;
    std::vector<double> values;
};

// Ticks of 1, 2 or 5 times a power of ten, about `wanted` of them, covering [low, high].
AxisTicks niceTicks(double low, double high, int wanted);
// Ticks of a time range in seconds since 1970: steps of seconds, minutes or hours.
AxisTicks timeTicks(double low, double high, int wanted);
// A tick label: "12:05:30" (with the date once the range passes a day).
QString timeLabel(double seconds, double range);
// A value label: 1.5k, 20M, 0.25.
QString valueLabel(double value);

}  // namespace veltrx::ui
