// A pop-up of a group on one device: a table of its values (and, for an activity, their
// rates), or a recorder: a plot of the counters' rates over time.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "platform/ui/chart.h"
#include "services/popups/group_poller.h"

class QKeyEvent;
class QLabel;
class QTableWidget;

namespace veltrx::popups {

enum class PopupStyle { Values, Activity, Recorder };

// What a pop-up shows, taken from its request.
struct PopupSource {
    Group group;
    NETADDRESS agent{};
    std::string community;
    int timeout = 5;
    INSTANCEBLOCK instance{};
    std::string label;
};

class PopupWindow : public QWidget {
  public:
    PopupWindow(PopupStyle style, PopupSource source, QWidget* parent = nullptr);
    ~PopupWindow() override;
    PopupStyle style() const { return style_; }
    const Group& group() const { return source_.group; }
    int updates() const { return updates_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showReading(const Reading& r);
    PopupStyle style_;
    PopupSource source_;
    QTableWidget* table_ = nullptr;
    ui::ChartWidget* chart_ = nullptr;
    QLabel* status_ = nullptr;
    std::unique_ptr<GroupPoller> poller_;
    int updates_ = 0;
};

// A value for display: its rate with a unit prefix, or its text.
QString rateText(double rate);
// A plot's lines, a line an object of the group; its points come one reading at a time.
std::vector<ui::ChartSeries> chartSeriesOf(const Group& group);
// A reading's rates as a plot's sample: no rate is a gap.
void appendRates(ui::ChartWidget& chart, const Reading& reading, std::size_t keep);

}  // namespace veltrx::popups
