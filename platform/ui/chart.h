// The suite's chart: lines over time with labelled axes, a title and a legend. A point
// whose value is not a number breaks its line (a gap); a lone point between gaps shows
// as a dot.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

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
    // Shown in place of the lines when there is nothing to draw.
    void setEmptyText(const QString& text);
    const std::vector<ChartSeries>& series() const { return series_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_, xTitle_, yTitle_, empty_;
    std::vector<ChartSeries> series_;
};

}  // namespace veltrx::ui
