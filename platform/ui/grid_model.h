// The suite's grid: rows of cells with hidden columns, per-row fonts and colours, per-cell
// text colours and integer cells, a row selection of its own (a click selects or deselects
// a whole row), block moves and sorting by up to three keys. Logic reaches it without any
// widget; GridView shows it.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace veltrx::ui {

struct GridCell {
    QString text;
    QColor color;          // invalid: the row's text colour
    bool integer = false;  // sorts by value and stands right-aligned
    QColor background;     // invalid: the row's background
};

struct GridRow {
    std::vector<GridCell> cells;
    QColor textColor{Qt::black};
    QColor background{Qt::white};
    QFont font;
    bool selected = false;
    std::string key;  // the caller's own key of the row (not shown)

  private:
    friend class GridModel;
    std::int64_t stamp_ = 0;
};

struct SortKey {
    int column = 0;
    bool descending = false;
};

class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(QObject* parent = nullptr);

    // The columns, their headers and which are hidden; removes every row.
    void setColumns(const std::vector<QString>& headers, int hiddenFrom);
    int columns() const { return static_cast<int>(headers_.size()); }
    int visibleColumns() const { return hiddenFrom_; }
    bool isHidden(int column) const { return column >= hiddenFrom_; }
    void setHeaderBold(int column, bool bold);
    bool headerBold(int column) const;
    QString headerText(int column) const;

    int rows() const { return static_cast<int>(rows_.size()); }
    // Inserts the row before position at (0 = first; rows() = after the last).
    GridRow& insertRow(int at, GridRow row);
    // Removes count rows from first on, as many as there are; false when none could go.
    bool removeRows(int first, int count, const QModelIndex& parent = {}) override;
    void clear();
    // Moves row `from` so that it stands before the row now at `before` (rows() = last).
    // The position it ends at.
    int moveRow(int from, int before);
    GridRow& row(int r) { return *rows_[static_cast<std::size_t>(r)]; }
    const GridRow& row(int r) const { return *rows_[static_cast<std::size_t>(r)]; }
    // The position of a row of this model, found without a scan while rows only come and
    // go at the ends.
    int positionOf(const GridRow& row) const;

    QString cellText(int r, int column) const;
    void setCellText(int r, int column, const QString& text);
    // The cells of the visible columns joined by TAB (the cells hold no TAB).
    QString visibleText(int r) const;
    QString headerLine() const;
    // Announces a change to the cells of one row.
    void rowChanged(int r);

    void setSelected(int r, bool on);
    void toggleSelected(int r) { setSelected(r, !row(r).selected); }
    void selectAll(bool on);
    int selectedCount() const { return selected_; }
    std::vector<int> selectedRows() const;

    // A stable sort of all rows by the keys in order.
    void sortRows(const std::vector<SortKey>& keys);

    // How a selected row looks; by default the palette's highlight.
    void setSelectionLook(QColor text, QColor background, bool bold);
    // An underlined header marks a column (a program's sort column).
    void setHeaderUnderline(int column, bool underline);
    bool headerUnderline(int column) const;

    void setGridColor(QColor c) { gridColor_ = c; }
    QColor gridColor() const { return gridColor_; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void restamp() const;
    std::deque<std::unique_ptr<GridRow>> rows_;
    std::vector<QString> headers_;
    std::vector<bool> headerBold_;
    std::vector<bool> headerUnderline_;
    QColor selectedText_, selectedBackground_;  // invalid: the palette's
    bool selectedBold_ = false;
    int hiddenFrom_ = 0;
    int selected_ = 0;
    QColor gridColor_{Qt::gray};
    // position = stamp + shift_, valid while !dirty_.
    mutable std::int64_t shift_ = 0;
    mutable bool dirty_ = false;
};

// Compares two cells as the sort does: integers by value, texts by their bytes.
int compareCells(const GridCell& a, const GridCell& b);

}  // namespace veltrx::ui
