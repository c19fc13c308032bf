#include "platform/ui/chart_view.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace veltrx::ui {
namespace {

constexpr int kAxisWidth = 44;
constexpr int kLegendHeight = 14;
const QColor kColours[] = {QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28),
                           QColor(0x2e, 0x7d, 0x32), QColor(0xef, 0x6c, 0x00),
                           QColor(0x6a, 0x1b, 0x9a), QColor(0x00, 0x83, 0x8f),
                           QColor(0x5d, 0x40, 0x37), QColor(0x45, 0x5a, 0x64)};

// A scale top of 1, 2 or 5 times a power of ten at or above v.
double niceTop(double v) {
    if (v <= 0) return 1;
    double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= v) return m * p;
    return 10 * p;
}

QString scaleText(double v) {
    if (v >= 1e9) return QString::number(v / 1e9, 'g', 3) + "G";
    if (v >= 1e6) return QString::number(v / 1e6, 'g', 3) + "M";
    if (v >= 1e3) return QString::number(v / 1e3, 'g', 3) + "k";
    return QString::number(v, 'g', 3);
}

}  // namespace

QColor seriesColour(int k) {
    return kColours[static_cast<std::size_t>(k) % std::size(kColours)];
}

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(80, 50);
}

void ChartView::setSeries(const QStringList& names) {
    names_ = names;
    points_.clear();
    update();
}

void ChartView::appendSample(const std::vector<double>& values) {
    points_.push_back(values);
    while (static_cast<int>(points_.size()) > maxPoints_) points_.pop_front();
    update();
}

double ChartView::maximum() const {
    double most = 0;
    for (const auto& p : points_)
        for (double v : p)
            if (!std::isnan(v)) most = std::max(most, v);
    return most;
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    p.setFont(small);
    int legend = legend_ && !names_.isEmpty() ? kLegendHeight : 0;
    QRect plot = rect().adjusted(kAxisWidth, 6, -6, -6 - legend);
    if (plot.width() < 10 || plot.height() < 10) return;
    double top = niceTop(maximum());
    p.setPen(QColor(0xcf, 0xd8, 0xdc));
    for (int k = 0; k <= 4; ++k) {
        int y = plot.bottom() - plot.height() * k / 4;
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    p.setPen(QColor(0x37, 0x47, 0x4f));
    p.drawRect(plot);
    p.drawText(QRect(0, plot.top() - 6, kAxisWidth - 4, 12), Qt::AlignRight | Qt::AlignVCenter,
               scaleText(top) + unit_);
    p.drawText(QRect(0, plot.bottom() - 6, kAxisWidth - 4, 12), Qt::AlignRight | Qt::AlignVCenter,
               "0");
    int n = static_cast<int>(points_.size());
    for (int s = 0; s < names_.size(); ++s) {
        QPainterPath path;
        bool open = false;
        for (int i = 0; i < n; ++i) {
            const auto& pt = points_[static_cast<std::size_t>(i)];
            double v = s < static_cast<int>(pt.size()) ? pt[static_cast<std::size_t>(s)] : NAN;
            if (std::isnan(v)) {
                open = false;
                continue;
            }
            double x = plot.left() + plot.width() * (maxPoints_ - n + i) / double(maxPoints_ - 1);
            double y = plot.bottom() - plot.height() * v / top;
            if (open)
                path.lineTo(x, y);
            else
                path.moveTo(x, y);
            open = true;
        }
        p.setPen(QPen(seriesColour(s), 1.6));
        p.drawPath(path);
    }
    if (!legend) return;
    int x = plot.left();
    for (int s = 0; s < names_.size(); ++s) {
        p.fillRect(QRect(x, height() - legend + 3, 8, 8), seriesColour(s));
        p.setPen(QColor(0x26, 0x32, 0x38));
        int w = p.fontMetrics().horizontalAdvance(names_[s]);
        p.drawText(QRect(x + 10, height() - legend, w + 2, legend), Qt::AlignVCenter, names_[s]);
        x += w + 18;
    }
}

}  // namespace veltrx::ui
