// The suite's chart: lines over time with labelled axes, a title and a legend. A point
// whose value is not a number breaks its line (a gap); a lone point between gaps shows
// as a dot. A chart is either given its series whole, or fed one sample at a time with
// the oldest falling off. An empty title or axis title takes no room, so that a small
// chart keeps its space for the lines.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <span>
#include <vector>

namespace veltrx::ui {

struct ChartPoint {
    double time = 0;   // seconds since 1970-01-01
    double value = 0;  // NaN: a gap
};

struct ChartSeries {
    QString name;
    QColor color;
    std::vector<ChartPoint> points;
};

// Colours that stay apart from each other and readable on white.
QColor chartColor(int index);

class ChartWidget : public QWidget {
  public:
    explicit ChartWidget(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setAxisTitles(const QString& x, const QString& y);
    void setSeries(std::vector<ChartSeries> series);
    // One point at `time` on every series, a value each (NaN, or none given: a gap); past
    // `keep` points a series loses its oldest.
    void appendSample(double time, std::span<const double> values, std::size_t keep);
    void setLegendShown(bool shown);
    // Shown in place of the lines when there is nothing to draw.
    void setEmptyText(const QString& text);
    const std::vector<ChartSeries>& series() const { return series_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_, xTitle_, yTitle_, empty_;
    std::vector<ChartSeries> series_;
    bool legend_ = true;
};

}  // namespace veltrx::ui
