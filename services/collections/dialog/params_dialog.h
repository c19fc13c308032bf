// The dialog of a collection's parameters: description, device, interface, the counters
// to collect, interval, start and duration. Creating checks the fields before it lets
// the dialog go; showing a stored report's parameters changes nothing.
#pragma once

#include <QDialog>

#include <array>

#include "services/collections/dialog/param_check.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace veltrx::collections {

class CollectionDialog : public QDialog {
  public:
    // editable: a new collection; otherwise the fields are shown only.
    CollectionDialog(QWidget* parent, const ParamFields& fields, bool editable);
    ParamFields fields() const;

    void accept() override;

  private:
    void showError(const FieldError& error);
    QLineEdit* description_;
    QLineEdit* device_;
    QSpinBox* interface_;
    std::array<QCheckBox*, kMaxSeries> counters_{};
    QSpinBox* interval_;
    QRadioButton* now_;
    QRadioButton* at_;
    QDateTimeEdit* start_;
    QSpinBox* duration_;
    QLabel* error_;
};

}  // namespace veltrx::collections
