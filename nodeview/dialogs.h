// The node view's small dialogs: the validation rate, the counter update timer, the
// concentrator view's preferences, About, and the colour and symbol legends.
#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace veltrx::nodeview {

// Hours and minutes, or minutes and seconds: the second field is off at the first's top.
class CMvTimeDlg : public QDialog {
  public:
    enum class Kind { Validation, CounterTimer };
    CMvTimeDlg(Kind kind, int value, QWidget* parent);
    int value() const;  // minutes (validation) or seconds (counter timer)
    void accept() override;

  private:
    void fill(int value);
    Kind kind_;
    QSpinBox* first_;
    QSpinBox* second_;
};

class CMvConcPrefDlg : public QDialog {
  public:
    CMvConcPrefDlg(int current, bool bridge, QWidget* parent);
    int chosen() const;
    void accept() override;

  private:
    QComboBox* identifier_;
};

void showAbout(QWidget* parent);
void showColorLegend(QWidget* parent);
void showSymbolLegend(QWidget* parent);

// The rows of the symbol legend: "NAME,Description".
const std::vector<const char*>& symbolTable();

}  // namespace veltrx::nodeview
