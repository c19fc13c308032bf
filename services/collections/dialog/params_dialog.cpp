#include "services/collections/dialog/params_dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/core/text.h"
#include "services/collections/wall_clock.h"

namespace veltrx::collections {

CollectionDialog::CollectionDialog(QWidget* parent, const ParamFields& f, bool editable)
    : QDialog(parent) {
    setObjectName("collectionDialog");
    setWindowTitle(editable ? "Collection Parameters" : "View Collection Parameters");
    auto* form = new QFormLayout;
    description_ = new QLineEdit(QString::fromStdString(printable(f.description)));
    description_->setObjectName("description");
    description_->setMaxLength(static_cast<int>(kDescriptionSize - 1));
    form->addRow("&Description:", description_);
    device_ = new QLineEdit(QString::fromStdString(printable(f.device)));
    device_->setObjectName("device");
    device_->setPlaceholderText("address or name in the device database");
    device_->setMaxLength(static_cast<int>(kDeviceTextSize - 1));
    form->addRow("De&vice:", device_);
    interface_ = new QSpinBox;
    interface_->setObjectName("interface");
    interface_->setRange(1, static_cast<int>(kMaxInterfaceIndex));
    interface_->setValue(static_cast<int>(f.ifIndex));
    form->addRow("&Interface:", interface_);

    auto* what = new QGroupBox("Collect");
    auto* grid = new QGridLayout(what);
    for (int i = 0; i < kMaxSeries; ++i) {
        auto* box = new QCheckBox(kCounters[static_cast<std::size_t>(i)].label);
        box->setObjectName(kCounters[static_cast<std::size_t>(i)].object);
        box->setChecked(f.counters & (1u << i));
        counters_[static_cast<std::size_t>(i)] = box;
        grid->addWidget(box, i % 2, i / 2);
    }
    form->addRow(what);

    interval_ = new QSpinBox;
    interval_->setObjectName("interval");
    interval_->setRange(1, kMaxInterval);
    interval_->setSuffix(" s");
    interval_->setValue(static_cast<int>(f.interval));
    form->addRow("I&nterval:", interval_);

    auto* startRow = new QHBoxLayout;
    now_ = new QRadioButton("No&w");
    now_->setObjectName("startNow");
    at_ = new QRadioButton("&At");
    at_->setObjectName("startAt");
    start_ = new QDateTimeEdit(QDateTime::fromSecsSinceEpoch(f.start));
    start_->setObjectName("start");
    start_->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
    start_->setCalendarPopup(true);
    (f.startNow ? now_ : at_)->setChecked(true);
    start_->setEnabled(!f.startNow && editable);
    connect(at_, &QRadioButton::toggled, start_, &QWidget::setEnabled);
    startRow->addWidget(now_);
    startRow->addWidget(at_);
    startRow->addWidget(start_, 1);
    form->addRow("Start:", startRow);

    duration_ = new QSpinBox;
    duration_->setObjectName("duration");
    duration_->setRange(1, kMaxDuration);
    duration_->setSuffix(" min");
    duration_->setValue(static_cast<int>(f.duration));
    form->addRow("D&uration:", duration_);

    error_ = new QLabel;
    error_->setObjectName("error");
    error_->setTextFormat(Qt::PlainText);
    error_->setStyleSheet("color: #a00000;");
    error_->setWordWrap(true);
    error_->hide();

    auto* buttons = new QDialogButtonBox(editable ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                  : QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(error_);
    layout->addWidget(buttons);

    if (!editable)
        for (QWidget* w : std::initializer_list<QWidget*>{description_, device_, interface_,
                                                          interval_, now_, at_, start_, duration_})
            w->setEnabled(false);
    if (!editable)
        for (QCheckBox* box : counters_) box->setEnabled(false);
    setMinimumWidth(420);
}

ParamFields CollectionDialog::fields() const {
    ParamFields f;
    f.description = description_->text().toStdString();
    f.device = device_->text().toStdString();
    f.ifIndex = interface_->value();
    for (int i = 0; i < kMaxSeries; ++i)
        if (counters_[static_cast<std::size_t>(i)]->isChecked()) f.counters |= 1u << i;
    f.interval = interval_->value();
    f.startNow = now_->isChecked();
    f.start = start_->dateTime().toSecsSinceEpoch();
    f.duration = duration_->value();
    return f;
}

void CollectionDialog::showError(const FieldError& e) {
    error_->setText(QString::fromStdString(e.text));
    error_->show();
    QWidget* at = nullptr;
    switch (e.field) {
        case Field::Description:
            at = description_;
            break;
        case Field::Device:
            at = device_;
            break;
        case Field::Interface:
            at = interface_;
            break;
        case Field::Counters:
            at = counters_[0];
            break;
        case Field::Interval:
            at = interval_;
            break;
        case Field::Start:
            at = start_;
            break;
        case Field::Duration:
            at = duration_;
            break;
    }
    if (at) at->setFocus();
}

void CollectionDialog::accept() {
    if (!description_->isEnabled()) return QDialog::accept();
    if (auto e = checkFields(fields(), wallClockSeconds())) return showError(*e);
    QDialog::accept();
}

}  // namespace veltrx::collections
