#include "router_files/file_list.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

namespace veltrx::dravole {
namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Paints a row's text with the list's tab stops.
class TabDelegate : public QStyledItemDelegate {
  public:
    TabDelegate(QObject* parent, const CTabListBox& list)
        : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        QString text = o.text;
        o.text.clear();
        const QWidget* w = o.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        QTextOption to;
        QList<qreal> tabs;
        for (int px : list_.tabStops().stopPixels()) tabs.append(px);
        to.setTabArray(tabs);
        to.setWrapMode(QTextOption::NoWrap);
        p->save();
        p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color()
                                                   : o.palette.text().color());
        p->setFont(o.font);
        p->drawText(o.rect.adjusted(4, 0, -2, 0), text, to);
        p->restore();
    }

  private:
    const CTabListBox& list_;
};

}  // namespace

CTabListBox::CTabListBox(QWidget* parent) : QListWidget(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setSortingEnabled(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QFontMetrics fm(font());
    int average = fm.horizontalAdvance(kAlphabet) / 52;
    stops_ = std::make_unique<TabStops>(average, [this](std::string_view text) {
        return QFontMetrics(font()).horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    });
    setItemDelegate(new TabDelegate(this, *this));
}

void CTabListBox::applyStops() {
    viewport()->update();
}

void CTabListBox::addRow(const std::string& row) {
    if (stops_->add(row)) applyStops();
    addItem(QString::fromStdString(row));
}

void CTabListBox::deleteRow(int index) {
    QListWidgetItem* it = item(index);
    if (!it) return;
    std::string row = it->text().toStdString();
    delete takeItem(index);
    if (stops_->remove(row, rows())) applyStops();
}

void CTabListBox::resetContent() {
    stops_->reset();
    clear();
}

std::vector<std::string> CTabListBox::rows() const {
    std::vector<std::string> out;
    for (int i = 0; i < count(); ++i) out.push_back(item(i)->text().toStdString());
    return out;
}

}  // namespace veltrx::dravole
