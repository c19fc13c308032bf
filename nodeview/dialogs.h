// The node view's small dialogs: the validation rate, the counter update timer, the
// concentrator view's preferences, About, and the colour and symbol legends.
#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace veltrx::nodeview {

// One time value in two fields, hours and minutes or minutes and seconds: the second field
// is off while the first is at its top, and Default fills in the dialog's own default.
class CMvTimeDlg : public QDialog {
  public:
    int value() const;  // in units of the second field
    void accept() override;

  protected:
    struct Fields {
        const char* objectName;
        const char* caption;
        const char* first;  // object name and label of each field
        const char* firstLabel;
        const char* second;
        const char* secondLabel;
        int firstTop;
    };
    CMvTimeDlg(const Fields& fields, int value, QWidget* parent);
    virtual int defaultValue() const = 0;

  private:
    void fill(int value);
    QSpinBox* first_;
    QSpinBox* second_;
};

// The validation rate in minutes; Default reloads the rate of MIRVEL.INI.
class CMvValidateDlg : public CMvTimeDlg {
  public:
    CMvValidateDlg(int minutes, QWidget* parent);

  private:
    int defaultValue() const override;
};

// The counter update timer in seconds; Default is 30 seconds, whatever the INI holds.
class CMvCounterTimerDlg : public CMvTimeDlg {
  public:
    CMvCounterTimerDlg(int seconds, QWidget* parent);

  private:
    int defaultValue() const override;
};

class CMvAboutDlg : public QDialog {
  public:
    explicit CMvAboutDlg(QWidget* parent);
};

class CMvConcPrefDlg : public QDialog {
  public:
    CMvConcPrefDlg(int current, bool bridge, QWidget* parent);
    int chosen() const;
    void accept() override;

  private:
    QComboBox* identifier_;
};

void showColorLegend(QWidget* parent);
void showSymbolLegend(QWidget* parent);

// The rows of the symbol legend: "NAME,Description".
const std::vector<const char*>& symbolTable();

}  // namespace veltrx::nodeview
