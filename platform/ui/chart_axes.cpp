#include "platform/ui/chart_axes.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace veltrx::ui {
namespace {

constexpr double kDay = 86400;

AxisTicks ticksOf(double low, double high, double step) {
    AxisTicks t;
    t.step = step;
    t.low = std::floor(low / step) * step;
    t.high = std::ceil(high / step) * step;
    if (t.high <= t.low) t.high = t.low + step;
    for (double v = t.low; v <= t.high + step / 2; v += step) t.values.push_back(v);
    return t;
}

}  // namespace

AxisTicks niceTicks(double low, double high, int wanted) {
    if (!(high > low)) {
        double pad = std::max(1.0, std::fabs(low) * 0.1);
        low -= pad;
        high += pad;
    }
    double raw = (high - low) / std::max(1, wanted);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    return ticksOf(low, high, step);
}

AxisTicks timeTicks(double low, double high, int wanted) {
    if (!(high > low)) high = low + 60;
    static const double steps[] = {1,     2,     5,     10,   15,       30,      60,
                                   120,   300,   600,   900,  1800,     3600,    7200,
                                   10800, 21600, 43200, kDay, 2 * kDay, 7 * kDay};
    double raw = (high - low) / std::max(1, wanted);
    double step = steps[std::size(steps) - 1];
    for (double s : steps)
        if (s >= raw) {
            step = s;
            break;
        }
    AxisTicks t;
    t.step = step;
    t.low = low;
    t.high = high;
    // Ticks on whole steps of local time that lie inside the range.
    double offset = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(low)).offsetFromUtc();
    double first = std::ceil((low + offset) / step) * step - offset;
    for (double v = first; v <= high; v += step) t.values.push_back(v);
    return t;
}

QString timeLabel(double seconds, double range) {
    QDateTime at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds));
    return at.toString(range >= kDay ? "MM-dd HH:mm" : "HH:mm:ss");
}

QString valueLabel(double v) {
    double a = std::fabs(v);
    if (a >= 1e9) return QString::number(v / 1e9, 'g', 3) + "G";
    if (a >= 1e6) return QString::number(v / 1e6, 'g', 3) + "M";
    if (a >= 1e3) return QString::number(v / 1e3, 'g', 3) + "k";
    return QString::number(v, 'g', 3);
}

}  // namespace veltrx::ui
