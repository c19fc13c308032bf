// The modeless Find and Replace dialogs: what to find (and what to put in its place),
// whole word, match case and, for Find, the direction. Its owner does the searching on
// each request.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace veltrx::ui {

struct FindRequest {
    QString text;
    QString replacement;
    bool wholeWord = false;
    bool matchCase = false;
    bool down = true;
};

enum class FindAction { FindNext, Replace, ReplaceAll };

class FindDialog : public QDialog {
  public:
    using Handler = std::function<void(FindAction, const FindRequest&)>;
    // replace: the Replace dialog, else Find only.
    FindDialog(QWidget* parent, bool replace, Handler handler);
    FindRequest request() const;
    void setFindText(const QString& text);
    bool replaces() const { return replace_; }

  private:
    void run(FindAction action);
    bool replace_;
    Handler handler_;
    QLineEdit* find_;
    QLineEdit* with_ = nullptr;
    QCheckBox* whole_;
    QCheckBox* matchCase_;
    QRadioButton* down_ = nullptr;
};

}  // namespace veltrx::ui
