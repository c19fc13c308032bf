// "Select Sorting Criterion...": the sort keys and the "Sort incoming traps" switch.
#pragma once

#include <QDialog>

#include "alarms/sort_criteria.h"

class QListWidget;
class QPushButton;
class QComboBox;
class QCheckBox;

namespace veltrx::alarms {

class CSortCriterionDlg : public QDialog {
  public:
    CSortCriterionDlg(QWidget* parent, const AlarmSettings& settings, const SortKeys& keys);
    SortKeys keys() const { return criteria_.keys(); }
    bool hasKeys() const { return !criteria_.sortItems().empty(); }
    bool sortIncoming() const;

  private:
    void refill();
    static int selectedRow(const QListWidget* list);
    const AlarmSettings& settings_;
    SortCriteria criteria_;
    QListWidget* available_;
    QListWidget* sorted_;
    QPushButton* add_;
    QPushButton* del_;
    QComboBox* order_;
    QCheckBox* incoming_;
};

}  // namespace veltrx::alarms
