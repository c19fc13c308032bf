#include "services/popups/popup_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

#include "platform/core/text.h"
#include "platform/ui/chart_view.h"

namespace veltrx::popups {
namespace {

constexpr int kIntervalMs = 3000;
constexpr int kRecorderPoints = 100;

}  // namespace

QString rateText(double rate) {
    if (rate >= 1e6) return QString::number(rate / 1e6, 'f', 2) + " M/s";
    if (rate >= 1e3) return QString::number(rate / 1e3, 'f', 2) + " k/s";
    return QString::number(rate, 'f', rate < 10 ? 2 : 1) + " /s";
}

PopupWindow::PopupWindow(PopupStyle style, PopupSource source, QWidget* parent)
    : QWidget(parent, Qt::Window), style_(style), source_(std::move(source)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(style == PopupStyle::Recorder   ? "recorderPopup"
                  : style == PopupStyle::Activity ? "activityPopup"
                                                  : "groupPopup");
    std::string where = formatAddress(source_.agent);
    if (!source_.label.empty()) where = printable(source_.label) + " on " + where;
    const char* kind = style == PopupStyle::Recorder   ? "Recorder"
                       : style == PopupStyle::Activity ? "Activity"
                                                       : "";
    setWindowTitle(QString::fromStdString(printable(source_.group.title)) +
                   (*kind ? QString(" ") + kind : QString()) + " - " +
                   QString::fromStdString(where));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    if (style == PopupStyle::Recorder) {
        chart_ = new ui::ChartView(this);
        chart_->setObjectName("chart");
        QStringList names;
        for (const auto& o : source_.group.objects) names << QString::fromStdString(o.label);
        chart_->setSeries(names);
        chart_->setMaxPoints(kRecorderPoints);
        chart_->setUnit("/s");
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
        resize(420, std::min(120 + 26 * table_->rowCount(), 520));
    }
    status_ = new QLabel("Asking...", this);
    status_->setObjectName("status");
    layout->addWidget(status_);
    poller_ = std::make_unique<GroupPoller>(source_.group, source_.agent, source_.community,
                                            source_.timeout, source_.instance, kIntervalMs,
                                            [this](const Reading& r) { showReading(r); });
}

PopupWindow::~PopupWindow() = default;

QStringList PopupWindow::shownValues() const {
    QStringList out;
    if (!table_) return out;
    for (int r = 0; r < table_->rowCount(); ++r) {
        QTableWidgetItem* item = table_->item(r, 1);
        out << (item ? item->text() : QString());
    }
    return out;
}

void PopupWindow::showReading(const Reading& r) {
    ++updates_;
    QString time = QTime::currentTime().toString("HH:mm:ss");
    status_->setText(r.answered ? "Updated " + time : "No answer at " + time);
    if (!r.answered) return;
    if (chart_) {
        std::vector<double> values;
        for (const LiveValue& v : r.values) values.push_back(v.rate ? *v.rate : NAN);
        chart_->appendSample(values);
        return;
    }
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
