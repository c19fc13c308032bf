// The modeless Find dialog: find text, whole word, match case, direction; each Find Next
// asks the owner to search.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace veltrx::zeda {

class FindDialog : public QDialog {
  public:
    using FindNext =
        std::function<void(bool down, bool wholeWord, bool matchCase, const QString& text)>;
    FindDialog(QWidget* owner, FindNext findNext);

  private:
    QLineEdit* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QRadioButton* down_;
    FindNext findNext_;
};

}  // namespace veltrx::zeda
