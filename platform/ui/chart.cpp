#include "platform/ui/chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "platform/ui/chart_axes.h"

namespace veltrx::ui {
namespace {

constexpr int kTicksX = 6;
constexpr int kTicksY = 5;
constexpr int kMargin = 10;
constexpr int kTickLength = 4;
constexpr int kLegendSwatch = 18;

}  // namespace

QColor chartColor(int index) {
    static const QColor colors[] = {{0x1f, 0x77, 0xb4}, {0xd6, 0x27, 0x28}, {0x2c, 0xa0, 0x2c},
                                    {0xff, 0x7f, 0x0e}, {0x94, 0x67, 0xbd}, {0x8c, 0x56, 0x4b}};
    return colors[static_cast<std::size_t>(index) % std::size(colors)];
}

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("chart");
    setMinimumSize(480, 300);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void ChartWidget::setTitle(const QString& title) {
    title_ = title;
    update();
}

void ChartWidget::setAxisTitles(const QString& x, const QString& y) {
    xTitle_ = x;
    yTitle_ = y;
    update();
}

void ChartWidget::setSeries(std::vector<ChartSeries> series) {
    series_ = std::move(series);
    update();
}

void ChartWidget::appendSample(double time, std::span<const double> values, std::size_t keep) {
    keep = std::max<std::size_t>(keep, 1);
    for (std::size_t k = 0; k < series_.size(); ++k) {
        std::vector<ChartPoint>& points = series_[k].points;
        points.push_back({time, k < values.size() ? values[k] : NAN});
        if (points.size() > keep)
            points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(keep));
    }
    update();
}

void ChartWidget::setLegendShown(bool shown) {
    legend_ = shown;
    update();
}

void ChartWidget::setEmptyText(const QString& text) {
    empty_ = text;
    update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFontMetrics fm = p.fontMetrics();
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.2);

    double minT = INFINITY, maxT = -INFINITY, maxV = 0;
    bool any = false;
    for (const ChartSeries& s : series_)
        for (const ChartPoint& pt : s.points) {
            minT = std::min(minT, pt.time);
            maxT = std::max(maxT, pt.time);
            if (std::isfinite(pt.value)) {
                maxV = std::max(maxV, pt.value);
                any = true;
            }
        }

    int top = kMargin;
    if (!title_.isEmpty()) {
        p.setFont(titleFont);
        QFontMetrics tm(titleFont);
        p.setPen(Qt::black);
        p.drawText(QRect(0, top, width(), tm.height()), Qt::AlignHCenter | Qt::TextSingleLine,
                   title_);
        top += tm.height() + kMargin;
        p.setFont(font());
    }
    int bottom = height() - kMargin - (xTitle_.isEmpty() ? 0 : fm.height() + 4) - fm.height() -
                 kTickLength - 4;
    // No more ticks than their labels have room for.
    int ticksY = std::clamp((bottom - top) / (2 * fm.height()), 1, kTicksY);
    AxisTicks y = niceTicks(0, any ? maxV : 1, ticksY);
    int labelWidth = 0;
    for (double v : y.values)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(valueLabel(v)));
    int left =
        kMargin + (yTitle_.isEmpty() ? 0 : fm.height() + kMargin) + labelWidth + kTickLength + 4;
    int right = width() - kMargin - fm.horizontalAdvance("00:00:00") / 2;
    QRect plot(QPoint(left, top), QPoint(right, bottom));
    if (plot.width() < 20 || plot.height() < 20) return;

    // Axis titles.
    p.setPen(Qt::black);
    p.drawText(QRect(plot.left(), height() - kMargin - fm.height(), plot.width(), fm.height()),
               Qt::AlignHCenter, xTitle_);
    p.save();
    p.translate(kMargin, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignHCenter, yTitle_);
    p.restore();

    if (!any || !(maxT >= minT)) {
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawRect(plot);
        p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, empty_);
        return;
    }
    double spanT = maxT > minT ? maxT - minT : 60;
    int timeWidth = fm.horizontalAdvance(timeLabel(minT, spanT)) + 3 * kMargin;
    AxisTicks x = timeTicks(minT, minT + spanT, std::clamp(plot.width() / timeWidth, 1, kTicksX));
    auto px = [&](double t) { return plot.left() + (t - x.low) / (x.high - x.low) * plot.width(); };
    auto py = [&](double v) {
        return plot.bottom() - (v - y.low) / (y.high - y.low) * plot.height();
    };

    // Grid, ticks and their labels.
    QPen gridPen(QColor(0xe0, 0xe0, 0xe0));
    for (double v : y.values) {
        double at = py(v);
        p.setPen(gridPen);
        p.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
        p.setPen(Qt::black);
        p.drawLine(QPointF(plot.left() - kTickLength, at), QPointF(plot.left(), at));
        QString label = valueLabel(v);
        p.drawText(QRectF(plot.left() - kTickLength - 4 - labelWidth, at - fm.height() / 2.0,
                          labelWidth, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, label);
    }
    for (double t : x.values) {
        double at = px(t);
        p.setPen(gridPen);
        p.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
        p.setPen(Qt::black);
        p.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + kTickLength));
        QString label = timeLabel(t, x.high - x.low);
        int w = fm.horizontalAdvance(label);
        p.drawText(QRectF(at - w / 2.0, plot.bottom() + kTickLength + 2, w, fm.height()),
                   Qt::AlignCenter, label);
    }
    p.setPen(Qt::black);
    p.drawRect(plot);

    // The lines, broken at gaps.
    p.setClipRect(plot.adjusted(-2, -2, 2, 2));
    for (const ChartSeries& s : series_) {
        QPen pen(s.color, 2);
        p.setPen(pen);
        QPainterPath path;
        bool open = false;
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            const ChartPoint& pt = s.points[i];
            if (!std::isfinite(pt.value)) {
                open = false;
                continue;
            }
            QPointF at(px(pt.time), py(pt.value));
            bool alone =
                !open && (i + 1 >= s.points.size() || !std::isfinite(s.points[i + 1].value));
            if (alone) {
                p.setBrush(s.color);
                p.drawEllipse(at, 2.5, 2.5);
                p.setBrush(Qt::NoBrush);
            }
            if (open)
                path.lineTo(at);
            else
                path.moveTo(at);
            open = true;
        }
        p.drawPath(path);
    }
    p.setClipping(false);

    // The legend, inside the plot's top right corner.
    int rows = legend_ ? static_cast<int>(series_.size()) : 0;
    if (rows == 0) return;
    int nameWidth = 0;
    for (const ChartSeries& s : series_)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(s.name));
    QRect legend(plot.right() - nameWidth - kLegendSwatch - 20, plot.top() + 6,
                 nameWidth + kLegendSwatch + 14, rows * (fm.height() + 2) + 8);
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRect(legend);
    for (int i = 0; i < rows; ++i) {
        const ChartSeries& s = series_[static_cast<std::size_t>(i)];
        int yy = legend.top() + 4 + i * (fm.height() + 2);
        p.setPen(QPen(s.color, 3));
        p.drawLine(legend.left() + 5, yy + fm.height() / 2, legend.left() + 5 + kLegendSwatch,
                   yy + fm.height() / 2);
        p.setPen(Qt::black);
        p.drawText(QRect(legend.left() + 9 + kLegendSwatch, yy, nameWidth, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, s.name);
    }
}

}  // namespace veltrx::ui
