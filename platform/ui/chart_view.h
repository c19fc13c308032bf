// A line chart of a few series over time: each new sample adds one point to every series,
// the oldest fall off past a limit, and the vertical scale follows the largest value.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <vector>

namespace veltrx::ui {

class ChartView : public QWidget {
  public:
    explicit ChartView(QWidget* parent = nullptr);
    void setSeries(const QStringList& names);
    // One value a series (NaN: no value at this point).
    void appendSample(const std::vector<double>& values);
    void setMaxPoints(int points) { maxPoints_ = std::max(points, 2); }
    void setUnit(const QString& unit) { unit_ = unit; }
    void setLegendShown(bool shown) { legend_ = shown; }
    int pointCount() const { return static_cast<int>(points_.size()); }
    double maximum() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QStringList names_;
    std::deque<std::vector<double>> points_;
    int maxPoints_ = 60;
    QString unit_;
    bool legend_ = true;
};

// The colour of series k.
QColor seriesColour(int k);

}  // namespace veltrx::ui
