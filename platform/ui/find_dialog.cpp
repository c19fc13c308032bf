#include "platform/ui/find_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace veltrx::ui {

FindDialog::FindDialog(QWidget* parent, bool replace, Handler handler)
    : QDialog(parent), replace_(replace), handler_(std::move(handler)) {
    setObjectName(replace ? "replaceDialog" : "findDialog");
    setWindowTitle(replace ? "Replace" : "Find");
    setModal(false);
    auto* fields = new QFormLayout;
    find_ = new QLineEdit(this);
    find_->setObjectName("findWhat");
    fields->addRow("Fi&nd what:", find_);
    if (replace) {
        with_ = new QLineEdit(this);
        with_->setObjectName("replaceWith");
        fields->addRow("Re&place with:", with_);
    }
    whole_ = new QCheckBox("Match &whole word only", this);
    matchCase_ = new QCheckBox("Match &case", this);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(whole_);
    checks->addWidget(matchCase_);
    options->addLayout(checks);
    if (!replace) {
        auto* direction = new QGroupBox("Direction", this);
        auto* up = new QRadioButton("&Up", direction);
        down_ = new QRadioButton("&Down", direction);
        down_->setChecked(true);
        auto* d = new QHBoxLayout(direction);
        d->addWidget(up);
        d->addWidget(down_);
        options->addWidget(direction);
    }
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    auto* next = buttons->addButton("&Find Next", QDialogButtonBox::ActionRole);
    next->setObjectName("findNext");
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { run(FindAction::FindNext); });
    if (replace) {
        auto* one = buttons->addButton("&Replace", QDialogButtonBox::ActionRole);
        one->setObjectName("replace");
        connect(one, &QPushButton::clicked, this, [this] { run(FindAction::Replace); });
        auto* all = buttons->addButton("Replace &All", QDialogButtonBox::ActionRole);
        all->setObjectName("replaceAll");
        connect(all, &QPushButton::clicked, this, [this] { run(FindAction::ReplaceAll); });
    }
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addWidget(buttons);
    auto enable = [this, next] {
        bool any = !find_->text().isEmpty();
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->objectName() != "") b->setEnabled(any);
        next->setEnabled(any);
    };
    connect(find_, &QLineEdit::textChanged, this, enable);
    enable();
}

FindRequest FindDialog::request() const {
    FindRequest r;
    r.text = find_->text();
    r.replacement = with_ ? with_->text() : QString();
    r.wholeWord = whole_->isChecked();
    r.matchCase = matchCase_->isChecked();
    r.down = !down_ || down_->isChecked();
    return r;
}

void FindDialog::setFindText(const QString& text) {
    find_->setText(text);
    find_->selectAll();
}

void FindDialog::run(FindAction action) {
    if (handler_ && !find_->text().isEmpty()) handler_(action, request());
}

}  // namespace veltrx::ui
