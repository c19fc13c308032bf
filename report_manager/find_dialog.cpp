/*
 * Builds the dialog's controls and layouts and hands each search to the owner's callback; it does
 * no searching itself. Find Next reads the controls at the moment of the click and leaves the
 * dialog open. Closing the dialog deletes it, so a holder must not use a plain pointer to it after
 * that.
 */
#include "report_manager/find_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace veltrx::zeda {

FindDialog::FindDialog(QWidget* owner, FindNext findNext)
    : QDialog(owner), findNext_(std::move(findNext)) {
    setObjectName("findDialog");
    setWindowTitle("Find");
    setAttribute(Qt::WA_DeleteOnClose);
    text_ = new QLineEdit;
    text_->setObjectName("findText");
    wholeWord_ = new QCheckBox("Match &whole word only");
    wholeWord_->setObjectName("wholeWord");
    matchCase_ = new QCheckBox("Match &case");
    matchCase_->setObjectName("matchCase");
    // The group box becomes the parent of both radio buttons, which makes them exclude each other,
    // so down_ alone tells the direction.
    auto* direction = new QGroupBox("Direction");
    auto* up = new QRadioButton("&Up");
    up->setObjectName("up");
    down_ = new QRadioButton("&Down");
    down_->setObjectName("down");
    down_->setChecked(true);
    auto* d = new QHBoxLayout(direction);
    d->addWidget(up);
    d->addWidget(down_);
    auto* next = new QPushButton("&Find Next");
    next->setObjectName("findNext");
    next->setDefault(true);
    // textChanged does not fire for the empty text at the start, so the button is disabled by
    // hand.
    next->setEnabled(false);
    auto* cancel = new QPushButton("Cancel");
    connect(text_, &QLineEdit::textChanged, next,
            [next](const QString& t) { next->setEnabled(!t.isEmpty()); });
    connect(next, &QPushButton::clicked, this, [this] {
        if (findNext_)
            findNext_(down_->isChecked(), wholeWord_->isChecked(), matchCase_->isChecked(),
                      text_->text());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Fi&nd what:");
    label->setBuddy(text_);
    row->addWidget(label);
    row->addWidget(text_, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(row);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(wholeWord_);
    checks->addWidget(matchCase_);
    options->addLayout(checks);
    options->addWidget(direction);
    left->addLayout(options);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    buttons->addStretch();
    // This layout belongs to the dialog, which so becomes the parent of the widgets in the layouts
    // added to it and deletes them.
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(buttons);
}

}  // namespace veltrx::zeda
