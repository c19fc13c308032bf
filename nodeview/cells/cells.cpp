// MVCELLS: the statistic panel's cell library. A cell shows the live values of a group on
// the panel's target, as a list of values or as a plot of the counters' rates (the toggle
// switches between the two; a recorder cell starts as a plot). The panel drives it through
// seven entry points.
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/core/text.h"
#include "platform/ui/chart.h"
#include "platform/ui/widget_window.h"
#include "services/devices/karbel.h"
#include "services/popups/group_poller.h"
#include "services/popups/popup_records.h"
#include "services/popups/popup_window.h"

using namespace veltrx;
using namespace veltrx::popups;

namespace {

constexpr int kIntervalMs = 3000;
constexpr std::size_t kPlotPoints = 40;

// Both views exist from the start and each answered reading goes to both, so the toggle only swaps
// which child is visible, and a plot just switched on already holds earlier points.
class Cell : public QWidget {
  public:
    Cell(QWidget* parent, Group group, bool plot) : QWidget(parent), group_(std::move(group)) {
        setObjectName("panelCell");
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        values_ = new QLabel(this);
        values_->setObjectName("cellValues");
        values_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        values_->setTextFormat(Qt::PlainText);
        QFont f = font();
        // The text is 1.5 points smaller than the inherited font but at least 6.5: 9 becomes 7.5,
        // and 7 becomes 6.5 rather than 5.5. A font sized in pixels reports -1 here and also ends
        // at 6.5.
        f.setPointSizeF(std::max(6.5, f.pointSizeF() - 1.5));
        values_->setFont(f);
        chart_ = new ui::ChartWidget(this);
        chart_->setObjectName("cellChart");
        chart_->setMinimumSize(80, 50);
        chart_->setFont(f);
        chart_->setLegendShown(false);
        // The constructor's parameter has been moved from by now, so the series must be made from
        // the member.
        chart_->setSeries(chartSeriesOf(group_));
        layout->addWidget(values_, 1);
        layout->addWidget(chart_, 1);
        setPlot(plot);
    }
    void setPlot(bool plot) {
        chart_->setVisible(plot);
        values_->setVisible(!plot);
    }
    void showReading(const Reading& r) {
        // Without an answer the list is replaced but the chart is left alone: a cell in plot view
        // gets no new point and does not show this text.
        if (!r.answered) {
            values_->setText("No answer");
            return;
        }
        QString text;
        // A value belongs to the object at the same position. Stopping at the shorter of the two
        // lists keeps a short reply from being read past its end.
        for (std::size_t k = 0; k < r.values.size() && k < group_.objects.size(); ++k) {
            const LiveValue& v = r.values[k];
            QString value = v.rate ? rateText(*v.rate) : QString::fromStdString(printable(v.text));
            text +=
                QString::fromStdString(printable(group_.objects[k].label)) + ": " + value + "\n";
        }
        values_->setText(text.trimmed());
        appendRates(*chart_, r, kPlotPoints);
    }
    // Set after construction, because its callback needs the finished cell. As a member it is
    // destroyed before QWidget's destructor deletes the label and the chart that the callback
    // writes to.
    std::unique_ptr<GroupPoller> poller;

  private:
    Group group_;
    QLabel* values_;
    ui::ChartWidget* chart_;
};

// The pointers do not own: a cell is a Qt child of its panel, which would delete it without
// updating this map. vDetachCells therefore has to run while the panel's widget still exists.
std::map<std::int16_t, Cell*>& cells() {
    static std::map<std::int16_t, Cell*> all;
    return all;
}

// Gives -1, with nothing created, when the window has no widget, the group is unknown or the
// address is null. The rectangle's right and bottom are exclusive: left 10 and right 110 make a
// cell 100 wide.
std::int16_t open(HWND panel, const std::string& groupName, const stRECT16& at,
                  const NETADDRESS& agent, const INSTANCEBLOCK& instance, bool plot) {
    QWidget* parent = ui::widgetOfWindow(panel);
    auto group = findGroup(groupName);
    if (!parent || !group || bIsNetAddressNull(&agent)) return -1;
    char community[kMaxCommunity + 1] = {};
    std::int16_t timeout = 0;
    bGetAccessParams(&agent, 0, kReadAccess, community, &timeout);
    auto* cell = new Cell(parent, *group, plot);
    cell->setGeometry(at.left, at.top, at.right - at.left, at.bottom - at.top);
    cell->show();
    // The lowest free number is taken, so ids are reused: with 1 and 3 open, the next cell gets 2.
    // A caller must forget an id once its cell is closed, or it will reach the later cell that
    // takes the number.
    std::int16_t id = 1;
    while (cells().count(id)) ++id;
    cells()[id] = cell;
    cell->poller =
        std::make_unique<GroupPoller>(*group, agent, community, timeout, instance, kIntervalMs,
                                      [cell](const Reading& r) { cell->showReading(r); });
    return id;
}

Cell* find(std::int16_t id) {
    auto it = cells().find(id);
    return it == cells().end() ? nullptr : it->second;
}

void closeCell(std::int16_t id) {
    auto it = cells().find(id);
    if (it == cells().end()) return;
    delete it->second;
    cells().erase(it);
}

// Serves both descriptor types, which share the slot, port and mac fields. The interface is passed
// separately because a value cell may take it from a fallback field. Whatever is not set here
// stays zero.
template <typename D>
INSTANCEBLOCK instanceOf(const D& d, std::uint32_t interface) {
    INSTANCEBLOCK b{};
    b.integer = interface;
    b.slot = d.slot;
    b.port = d.port;
    std::memcpy(b.mac, d.mac, 6);
    return b;
}

}  // namespace

extern "C" {

// A chart cell: the group of its target's kind, as a list of values.
std::int16_t iOpenValueCell(const void* descriptor) {
    // Copied out because the caller's pointer promises neither type nor alignment; it must cover
    // at least sizeof d bytes.
    stGROUP_POPUP d;
    std::memcpy(&d, descriptor, sizeof d);
    std::uint32_t interface = interfaceOf(d);
    if (interface == 0)  // a cell of a service agent: its whole index, else its byte
        interface = d.serviceInterface.get() ? d.serviceInterface.get() : d.interface201;
    return open(toWindow(d.window), std::string(d.group.view()), d.chart, d.address,
                instanceOf(d, interface), false);
}

// A recorder cell: the group of its number, as a plot.
std::int16_t iOpenRecorderCell(const void* descriptor) {
    stRECORDER_POPUP d;
    std::memcpy(&d, descriptor, sizeof d);
    // Groups are looked up by name, so the number becomes decimal text: 12 is looked up as "12".
    return open(toWindow(d.window), std::to_string(d.group.get()), d.chart, d.address,
                instanceOf(d, interfaceOf(d)), true);
}

void vCellTitleClick(std::int16_t id, std::int16_t) {
    if (Cell* c = find(id)) c->poller->pollNow();
}

void vCloseCell(std::int16_t id) {
    closeCell(id);
}

void vMoveCell(std::int16_t id, std::int16_t, const stRECT16* at) {
    if (Cell* c = find(id); c && at)
        c->setGeometry(at->left, at->top, at->right - at->left, at->bottom - at->top);
}

void vPaintCell(std::int16_t id, std::int16_t) {
    if (Cell* c = find(id)) c->update();
}

void vDetachCells(std::uint16_t window) {
    QWidget* parent = ui::widgetOfWindow(toWindow(window));
    for (auto it = cells().begin(); it != cells().end();) {
        // A window without a widget gives a null parent and matches no cell, since open creates
        // none without a parent. The iterator must be replaced by erase's result, as the erased
        // one is no longer valid.
        if (it->second->parentWidget() == parent) {
            delete it->second;
            it = cells().erase(it);
        } else {
            ++it;
        }
    }
}

void vToggleCell(std::int16_t id, std::int32_t state) {
    if (Cell* c = find(id)) c->setPlot(state != 0);
}

}  // extern "C"
