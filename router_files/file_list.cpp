/*
 * Shows router files as sorted rows of tab-separated text, with columns wide enough for their
 * texts. Adding or deleting a row also updates the TabStops object, and a true result from it
 * leads to a repaint, in which the delegate reads the current stops. Each item carries its file's
 * data in its own roles, so the data follows the row when sorting moves it, and fileAt need not
 * parse the row text.
 */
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
    // The list is also the delegate's parent, so the reference stays valid for as long as rows are
    // painted.
    TabDelegate(QObject* parent, const CTabListBox& list)
        : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        QString text = o.text;
        // With the text removed, the style draws just the background, selection and focus;
        // otherwise the text would appear twice, once without the tab stops.
        o.text.clear();
        const QWidget* w = o.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        QTextOption to;
        QList<qreal> tabs;
        for (int px : list_.tabStops().stopPixels()) tabs.append(px);
        to.setTabArray(tabs);
        to.setWrapMode(QTextOption::NoWrap);
        // The view uses one painter for many rows, so the pen and font set here must not carry
        // over to the next.
        p->save();
        p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color()
                                                   : o.palette.text().color());
        p->setFont(o.font);
        // Tab positions count from the left edge of this rectangle, so the 4-pixel margin moves
        // all columns alike.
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
    // The average letter width, rounded down: 52 letters that take 370 pixels give 7.
    int average = fm.horizontalAdvance(kAlphabet) / 52;
    // The font is looked up at each call, so a measurement uses the list's font of that moment.
    // The view need not end in a null, hence the explicit size.
    stops_ = std::make_unique<TabStops>(average, [this](std::string_view text) {
        return QFontMetrics(font()).horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    });
    setItemDelegate(new TabDelegate(this, *this));
}

void CTabListBox::applyStops() {
    viewport()->update();
}

namespace {
// Beside each row's text, the router's file as it came.
constexpr int kNameRole = Qt::UserRole;
constexpr int kSizeRole = Qt::UserRole + 1;
constexpr int kSizeTextRole = Qt::UserRole + 2;
constexpr int kCreatedRole = Qt::UserRole + 3;
constexpr int kCutRole = Qt::UserRole + 4;

// Stored as raw bytes because a QString would replace bytes that are not valid UTF-8, and the name
// read back would no longer be the router's.
QByteArray bytesOf(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
std::string stringOf(const QVariant& v) {
    QByteArray b = v.toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
}  // namespace

void CTabListBox::addFile(const FileEntry& file) {
    std::string row = entryRow(file);
    if (stops_->add(row)) applyStops();
    auto* it = new QListWidgetItem(QString::fromStdString(row));
    it->setData(kNameRole, bytesOf(file.name));
    it->setData(kSizeRole, file.size);
    it->setData(kSizeTextRole, bytesOf(file.sizeText));
    it->setData(kCreatedRole, bytesOf(file.created));
    it->setData(kCutRole, file.mayBeCut);
    // The list takes ownership and puts the item at its sorted place, so a row's index is not the
    // order in which it was added.
    addItem(it);
}

FileEntry CTabListBox::fileAt(int index) const {
    FileEntry out;
    // An index outside the list gives no item, and the caller gets a default FileEntry.
    if (QListWidgetItem* it = item(index)) {
        out.name = stringOf(it->data(kNameRole));
        out.size = it->data(kSizeRole).toUInt();
        out.sizeText = stringOf(it->data(kSizeTextRole));
        out.created = stringOf(it->data(kCreatedRole));
        out.mayBeCut = it->data(kCutRole).toBool();
    }
    return out;
}

std::vector<FileEntry> CTabListBox::files() const {
    std::vector<FileEntry> out;
    for (int i = 0; i < count(); ++i) out.push_back(fileAt(i));
    return out;
}

void CTabListBox::deleteRow(int index) {
    QListWidgetItem* it = item(index);
    if (!it) return;
    std::string row = it->text().toStdString();
    // takeItem gives up ownership, so the item has to be deleted here. It goes before rows() is
    // called, so that the stops are worked out from the remaining rows; its text was copied first
    // for the same call.
    delete takeItem(index);
    if (stops_->remove(row, rows())) applyStops();
}

void CTabListBox::resetContent() {
    // The stops are reset along with the rows, so that widths from the old listing do not carry
    // over to the next one.
    stops_->reset();
    clear();
}

std::vector<std::string> CTabListBox::rows() const {
    std::vector<std::string> out;
    for (int i = 0; i < count(); ++i) out.push_back(item(i)->text().toStdString());
    return out;
}

}  // namespace veltrx::dravole
