/*
 * Shows a group's live values in a window of its own: a table for the Values and Activity styles,
 * a chart for Recorder. The constructor builds the widgets of its style and then a GroupPoller,
 * whose readings come to showReading; that sets the status line and fills the table or extends the
 * chart. Rows, chart lines and rates all go by the order of the group's objects.
 */
#include "services/popups/popup_window.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

#include "platform/core/text.h"

namespace veltrx::popups {
namespace {

constexpr int kIntervalMs = 3000;
// At one reading every 3 s, 100 points span about 5 minutes.
constexpr std::size_t kRecorderPoints = 100;

}  // namespace

QString rateText(double rate) {
    if (rate >= 1e6) return QString::number(rate / 1e6, 'f', 2) + " M/s";
    if (rate >= 1e3) return QString::number(rate / 1e3, 'f', 2) + " k/s";
    return QString::number(rate, 'f', rate < 10 ? 2 : 1) + " /s";
}

std::vector<ui::ChartSeries> chartSeriesOf(const Group& group) {
    std::vector<ui::ChartSeries> series;
    // The colour number is the count of series made so far: 0 for the first object, 1 for the
    // next.
    for (const auto& o : group.objects)
        series.push_back({QString::fromStdString(printable(o.label)),
                          ui::chartColor(static_cast<int>(series.size())),
                          {}});
    return series;
}

void appendRates(ui::ChartWidget& chart, const Reading& reading, std::size_t keep) {
    std::vector<double> rates;
    // An object without a rate still takes its place, as NAN; leaving it out would shift the later
    // rates onto other objects' lines.
    for (const LiveValue& v : reading.values) rates.push_back(v.rate ? *v.rate : NAN);
    chart.appendSample(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000, rates,
                       keep);
}

PopupWindow::PopupWindow(PopupStyle style, PopupSource source, QWidget* parent)
    : QWidget(parent, Qt::Window), style_(style), source_(std::move(source)) {
    // Closing deletes the window, so it must be made with new, and a pointer to it is dead after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(style == PopupStyle::Recorder   ? "recorderPopup"
                  : style == PopupStyle::Activity ? "activityPopup"
                                                  : "groupPopup");
    std::string where = formatAddress(source_.agent);
    if (!source_.label.empty()) where = printable(source_.label) + " on " + where;
    const char* kind = style == PopupStyle::Recorder   ? "Recorder"
                       : style == PopupStyle::Activity ? "Activity"
                                                       : "";
    // A recorder titled Traffic with the label Port 3 reads "Traffic Recorder - Port 3 on" and the
    // address; the Values style adds no word of its own.
    setWindowTitle(QString::fromStdString(printable(source_.group.title)) +
                   (*kind ? QString(" ") + kind : QString()) + " - " +
                   QString::fromStdString(where));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // Either chart_ or table_ is made and the other stays null; showReading tells the styles apart
    // by chart_.
    if (style == PopupStyle::Recorder) {
        chart_ = new ui::ChartWidget(this);
        chart_->setMinimumSize(240, 150);
        chart_->setAxisTitles("", "Rate per second");
        chart_->setSeries(chartSeriesOf(source_.group));
        layout->addWidget(chart_, 1);
        resize(520, 300);
    } else {
        table_ = new QTableWidget(static_cast<int>(source_.group.objects.size()),
                                  style == PopupStyle::Values ? 2 : 3, this);
        table_->setObjectName("values");
        table_->setHorizontalHeaderLabels(style == PopupStyle::Values
                                              ? QStringList{"Object", "Value"}
                                              : QStringList{"Object", "Total", "Rate"});
        table_->verticalHeader()->hide();
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->horizontalHeader()->setStretchLastSection(true);
        for (int r = 0; r < table_->rowCount(); ++r)
            table_->setItem(r, 0,
                            new QTableWidgetItem(QString::fromStdString(
                                source_.group.objects[static_cast<std::size_t>(r)].label)));
        table_->resizeColumnToContents(0);
        table_->setColumnWidth(0, std::max(table_->columnWidth(0) + 16, 150));
        layout->addWidget(table_, 1);
        // Height grows by 26 a row up to 520: 4 rows give 224, 16 or more give 520.
        resize(420, std::min(120 + 26 * table_->rowCount(), 520));
    }
    status_ = new QLabel("Asking...", this);
    status_->setObjectName("status");
    layout->addWidget(status_);
    // Made last, because its constructor polls at once: if every question is refused there,
    // showReading runs before it returns and needs the widgets.
    poller_ = std::make_unique<GroupPoller>(source_.group, source_.agent, source_.community,
                                            source_.timeout, source_.instance, kIntervalMs,
                                            [this](const Reading& r) { showReading(r); });
}

// The poller, a member, goes before QWidget's destructor deletes the child widgets that its
// callback writes to.
PopupWindow::~PopupWindow() = default;

// Esc closes a pop-up as it closes a dialog.
void PopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

void PopupWindow::showReading(const Reading& r) {
    ++updates_;
    QString time = QTime::currentTime().toString("HH:mm:ss");
    status_->setText(r.answered ? "Updated " + time : "No answer at " + time);
    // Without an answer the last values stay in view and the chart gets no point.
    if (!r.answered) return;
    if (chart_) {
        appendRates(*chart_, r, kRecorderPoints);
        return;
    }
    // In the Activity style a counter without a rate yet, as on the first reading, shows dots;
    // other values leave the rate blank.
    for (int row = 0; row < table_->rowCount() && row < static_cast<int>(r.values.size()); ++row) {
        const LiveValue& v = r.values[static_cast<std::size_t>(row)];
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(printable(v.text))));
        if (style_ == PopupStyle::Activity)
            table_->setItem(
                row, 2,
                new QTableWidgetItem(v.rate ? rateText(*v.rate) : QString(v.counter ? "..." : "")));
    }
}

}  // namespace veltrx::popups
