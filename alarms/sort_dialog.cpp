#include "alarms/sort_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/help_viewer.h"

namespace veltrx::alarms {
namespace {

constexpr int kSortHelpPage = 3;  // "Sorting" in the general help file

}  // namespace

CSortCriterionDlg::CSortCriterionDlg(QWidget* parent, const AlarmSettings& settings,
                                     const SortKeys& keys)
    : QDialog(parent), settings_(settings), criteria_(settings.visible(), keys) {
    setObjectName("sortDialog");
    setWindowTitle("Select Sorting Criterion...");
    available_ = new QListWidget(this);
    available_->setObjectName("available");
    sorted_ = new QListWidget(this);
    sorted_->setObjectName("sortItems");
    add_ = new QPushButton("&Add >>", this);
    add_->setObjectName("add");
    del_ = new QPushButton("&Del <<", this);
    del_->setObjectName("del");
    order_ = new QComboBox(this);
    order_->setObjectName("order");
    order_->addItems({"Ascending", "Descending"});
    incoming_ = new QCheckBox("Sort incoming traps", this);
    incoming_->setObjectName("sortIncoming");
    incoming_->setChecked(settings.sortIncomingTrap);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    auto* grid = new QGridLayout;
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("&Available Items:", available_), 0, 0);
    grid->addWidget(label("&Sort Items:", sorted_), 0, 2);
    grid->addWidget(available_, 1, 0, 3, 1);
    grid->addWidget(add_, 1, 1);
    grid->addWidget(del_, 2, 1);
    grid->addWidget(sorted_, 1, 2, 3, 1);
    grid->addWidget(label("Sort o&rder:", order_), 4, 2);
    grid->addWidget(order_, 5, 2);
    grid->addWidget(incoming_, 5, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto doAdd = [this] {
        if (int r = selectedRow(available_); r >= 0) criteria_.add(r);
        refill();
    };
    auto doDel = [this] {
        if (int r = selectedRow(sorted_); r >= 0) criteria_.remove(r);
        refill();
    };
    connect(add_, &QPushButton::clicked, this, doAdd);
    connect(del_, &QPushButton::clicked, this, doDel);
    connect(available_, &QListWidget::itemDoubleClicked, this, doAdd);
    connect(sorted_, &QListWidget::itemDoubleClicked, this, doDel);
    // The item that looks current is the chosen one: a list that takes the focus makes its
    // first item current, and that item is then chosen too, so that the buttons follow.
    for (QListWidget* list : {available_, sorted_})
        connect(list, &QListWidget::currentRowChanged, this, [list](int row) {
            if (row >= 0 && !list->item(row)->isSelected()) list->item(row)->setSelected(true);
        });
    connect(available_, &QListWidget::itemSelectionChanged, this,
            [this] { add_->setEnabled(selectedRow(available_) >= 0); });
    connect(sorted_, &QListWidget::itemSelectionChanged, this, [this] {
        int r = selectedRow(sorted_);
        del_->setEnabled(r >= 0);
        order_->setEnabled(r >= 0);
        if (r >= 0)
            order_->setCurrentIndex(criteria_.sortItems()[static_cast<std::size_t>(r)].order);
        else
            order_->setCurrentIndex(-1);
    });
    connect(order_, &QComboBox::activated, this, [this](int i) {
        if (int r = selectedRow(sorted_); r >= 0) criteria_.setOrder(r, i);
    });
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ui::WinHelp(this, settings_.generalHelp, ui::HELP_CONTEXT, kSortHelpPage); });
    refill();
}

int CSortCriterionDlg::selectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    return chosen.isEmpty() ? -1 : list->row(chosen.front());
}

bool CSortCriterionDlg::sortIncoming() const {
    return incoming_->isChecked();
}

void CSortCriterionDlg::refill() {
    available_->clear();
    sorted_->clear();
    for (int p : criteria_.available())
        available_->addItem(
            QString::fromStdString(settings_.columns[static_cast<std::size_t>(p)].header));
    for (const auto& item : criteria_.sortItems())
        sorted_->addItem(QString::fromStdString(
            settings_.columns[static_cast<std::size_t>(item.position)].header));
    available_->setCurrentRow(-1);
    sorted_->setCurrentRow(-1);
    add_->setEnabled(false);
    del_->setEnabled(false);
    order_->setEnabled(false);
    order_->setCurrentIndex(-1);
}

}  // namespace veltrx::alarms
