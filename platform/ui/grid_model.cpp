#include "platform/ui/grid_model.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cstring>

namespace veltrx::ui {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const std::vector<QString>& headers, int hiddenFrom) {
    beginResetModel();
    rows_.clear();
    selected_ = 0;
    headers_ = headers;
    headerBold_.assign(headers.size(), false);
    headerUnderline_.assign(headers.size(), false);
    hiddenFrom_ = std::clamp(hiddenFrom, 0, static_cast<int>(headers.size()));
    shift_ = 0;
    dirty_ = false;
    endResetModel();
}

void GridModel::setHeaderBold(int column, bool bold) {
    if (column < 0 || column >= columns()) return;
    headerBold_[static_cast<std::size_t>(column)] = bold;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool GridModel::headerBold(int column) const {
    return column >= 0 && column < columns() && headerBold_[static_cast<std::size_t>(column)];
}

void GridModel::setHeaderUnderline(int column, bool underline) {
    if (column < 0 || column >= columns()) return;
    headerUnderline_[static_cast<std::size_t>(column)] = underline;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool GridModel::headerUnderline(int column) const {
    return column >= 0 && column < columns() && headerUnderline_[static_cast<std::size_t>(column)];
}

void GridModel::setSelectionLook(QColor text, QColor background, bool bold) {
    selectedText_ = text;
    selectedBackground_ = background;
    selectedBold_ = bold;
}

QString GridModel::headerText(int column) const {
    return column >= 0 && column < columns() ? headers_[static_cast<std::size_t>(column)]
                                             : QString();
}

GridRow& GridModel::insertRow(int at, GridRow row) {
    at = std::clamp(at, 0, rows());
    row.cells.resize(headers_.size());
    beginInsertRows({}, at, at);
    auto owned = std::make_unique<GridRow>(std::move(row));
    if (owned->selected) ++selected_;
    GridRow& added = *owned;
    if (at == 0) {
        ++shift_;
        added.stamp_ = -shift_;
        rows_.push_front(std::move(owned));
    } else if (at == rows()) {
        added.stamp_ = at - shift_;
        rows_.push_back(std::move(owned));
    } else {
        rows_.insert(rows_.begin() + at, std::move(owned));
        dirty_ = true;
    }
    endInsertRows();
    return added;
}

bool GridModel::removeRows(int first, int count, const QModelIndex& parent) {
    if (parent.isValid()) return false;
    first = std::clamp(first, 0, rows());
    count = std::clamp(count, 0, rows() - first);
    if (count == 0) return false;
    beginRemoveRows({}, first, first + count - 1);
    for (int i = first; i < first + count; ++i)
        if (row(i).selected) --selected_;
    bool atFront = first == 0, atBack = first + count == rows();
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    if (atFront)
        shift_ -= count;
    else if (!atBack)
        dirty_ = true;
    endRemoveRows();
    return true;
}

void GridModel::clear() {
    if (rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    selected_ = 0;
    shift_ = 0;
    dirty_ = false;
    endResetModel();
}

int GridModel::moveRow(int from, int before) {
    before = std::clamp(before, 0, rows());
    if (from < 0 || from >= rows() || before == from || before == from + 1) return from;
    beginMoveRows({}, from, from, {}, before);
    auto owned = std::move(rows_[static_cast<std::size_t>(from)]);
    rows_.erase(rows_.begin() + from);
    int to = before > from ? before - 1 : before;
    rows_.insert(rows_.begin() + to, std::move(owned));
    dirty_ = true;
    endMoveRows();
    return to;
}

void GridModel::restamp() const {
    shift_ = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->stamp_ = static_cast<std::int64_t>(i);
    dirty_ = false;
}

int GridModel::positionOf(const GridRow& r) const {
    if (dirty_) restamp();
    return static_cast<int>(r.stamp_ + shift_);
}

QString GridModel::cellText(int r, int column) const {
    if (r < 0 || r >= rows() || column < 0 || column >= columns()) return {};
    return row(r).cells[static_cast<std::size_t>(column)].text;
}

void GridModel::setCellText(int r, int column, const QString& text) {
    if (r < 0 || r >= rows() || column < 0 || column >= columns()) return;
    row(r).cells[static_cast<std::size_t>(column)].text = text;
    emit dataChanged(index(r, column), index(r, column));
}

QString GridModel::visibleText(int r) const {
    QString out;
    for (int c = 0; c < hiddenFrom_; ++c) {
        if (c) out += QLatin1Char('\t');
        out += cellText(r, c);
    }
    return out;
}

QString GridModel::headerLine() const {
    QString out;
    for (int c = 0; c < hiddenFrom_; ++c) {
        if (c) out += QLatin1Char('\t');
        out += headerText(c);
    }
    return out;
}

void GridModel::rowChanged(int r) {
    if (r >= 0 && r < rows() && columns() > 0)
        emit dataChanged(index(r, 0), index(r, columns() - 1));
}

void GridModel::setSelected(int r, bool on) {
    if (r < 0 || r >= rows() || row(r).selected == on) return;
    row(r).selected = on;
    selected_ += on ? 1 : -1;
    rowChanged(r);
}

void GridModel::selectAll(bool on) {
    if (rows_.empty()) return;
    for (auto& r : rows_) r->selected = on;
    selected_ = on ? rows() : 0;
    emit dataChanged(index(0, 0), index(rows() - 1, std::max(0, columns() - 1)));
}

std::vector<int> GridModel::selectedRows() const {
    std::vector<int> out;
    for (int r = 0; r < rows() && static_cast<int>(out.size()) < selected_; ++r)
        if (row(r).selected) out.push_back(r);
    return out;
}

int compareCells(const GridCell& a, const GridCell& b) {
    if (a.integer && b.integer) {
        long long x = a.text.toLongLong(), y = b.text.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    QByteArray x = a.text.toUtf8(), y = b.text.toUtf8();
    int c = std::memcmp(x.constData(), y.constData(),
                        static_cast<std::size_t>(std::min(x.size(), y.size())));
    if (c) return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

void GridModel::sortRows(const std::vector<SortKey>& keys) {
    if (keys.empty() || rows_.size() < 2) return;
    emit layoutAboutToBeChanged();
    std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
        for (const SortKey& k : keys) {
            if (k.column < 0 || k.column >= columns()) continue;
            auto col = static_cast<std::size_t>(k.column);
            int c = compareCells(a->cells[col], b->cells[col]);
            if (c) return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    dirty_ = true;
    emit layoutChanged();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows() || index.column() >= columns()) return {};
    const GridRow& r = row(index.row());
    const GridCell& cell = r.cells[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::ForegroundRole:
            if (r.selected)
                return selectedText_.isValid()
                           ? selectedText_
                           : QGuiApplication::palette().color(QPalette::HighlightedText);
            return cell.color.isValid() ? cell.color : r.textColor;
        case Qt::BackgroundRole:
            if (r.selected)
                return selectedBackground_.isValid()
                           ? selectedBackground_
                           : QGuiApplication::palette().color(QPalette::Highlight);
            return cell.background.isValid() ? cell.background : r.background;
        case Qt::FontRole:
            if (r.selected && selectedBold_) {
                QFont bold = r.font;
                bold.setBold(true);
                return bold;
            }
            return r.font;
        case Qt::TextAlignmentRole:
            return static_cast<int>((cell.integer ? Qt::AlignRight : Qt::AlignLeft) |
                                    Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        if (role == Qt::DisplayRole) return section + 1;
        return {};
    }
    if (role == Qt::DisplayRole) return headerText(section);
    if (role == Qt::FontRole && (headerBold(section) || headerUnderline(section))) {
        QFont f;
        f.setBold(headerBold(section));
        f.setUnderline(headerUnderline(section));
        return f;
    }
    return {};
}

}  // namespace veltrx::ui
