// CMvListView: one row per shown node in four columns chosen from the header's menus (the
// MAC address, the upstream neighbour or utilisation, one property, one group of
// statistics in sub-columns), under a fixed two-line header and the segment's own row.
// A double click on a title sorts by it; statistics widen their sub-columns as they grow.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "nodeview/column_set.h"
#include "nodeview/scroll_view.h"
#include "nodeview/target.h"
#include "nodeview/view_objects.h"

namespace veltrx::nodeview {

constexpr int kRowHeight = 18;
constexpr int kHeaderHeight = 36;
constexpr int kRingOrderColumn = 100;

class CMvListView : public CMvScrollView {
  public:
    CMvListView(ViewHost& host, QWidget* parent);
    ~CMvListView() override;

    void vInvalidateNodeStat(int node) override;
    void vInvalidateNodeSymbol(int node) override;
    void vInvalidateNode(int node) override;
    void vLoadViewSettings() override;
    int iRebuildView() override;
    void vFreeViewObjects() override;
    bool bBuildViewObjects(CMvNodeTable& table) override;
    void vSelectStatistic(int command) override;
    void vSortObjects() override;
    CMvObject vSetTarget(int which);

    bool bOnListSort(int command);
    std::pair<bool, bool> sortItemState(int command) const;
    int iCompareObjects(int a, int b, int property) const;
    void onCommand(int command);
    void resetCounters();

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int rowNode(int r) const { return rows_[static_cast<std::size_t>(r)].node; }
    int sortColumn() const { return sortColumn_; }
    const CMvColumnSet* columns() const { return columns_.get(); }
    const CMvLviewSpecial* segmentRow() const { return segmentRow_ ? &*segmentRow_ : nullptr; }
    QSize totalSize() const { return {totalW_, totalH_}; }
    // The cell of column c in row r, in logical coordinates (x across all columns).
    QRect cellRect(int row, int c) const;

  protected:
    void OnDraw(QPainter& dc, const QRect& clip) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    FontMeasure measure() const;
    int columnLeft(int c) const;
    void computeTotal();
    void drawHeader(QPainter& dc);
    void vDrawSegmentRow(QPainter& dc, const QRect& r);
    void vDrawListRow(QPainter& dc, const CMvLviewBase& row, int y);
    void vDrawSubColumns(QPainter& dc, const QRect& cell, int property, const CounterView& v,
                         RowKind kind, int family);
    bool bListHitTest(QPoint logicalPoint);
    // The choices of the column under x (across all columns), at a screen point.
    void vShowColumnMenu(int x, QPoint global);
    void vDeselectAll();
    int columnAt(int x, bool strict) const;
    // The frame learns the statistic of the first column that shows one.
    void postStatisticCommand();
    void afterChoice();
    void saveSettings();
    void sortRows(int property);
    int rowOf(int node) const;
    RowKind kindOf(const stNODE_RECORD& r) const;
    int familyOf(const stNODE_RECORD& r) const;

    std::vector<CMvLviewBase> rows_;
    std::unordered_map<int, int> rowOfNode_;  // after every build and sort
    std::unique_ptr<CMvColumnSet> columns_;
    std::optional<CMvLviewSpecial> segmentRow_;  // replaced at every rebuild
    int selectedStatistic_ = 7;
    int sortProperty_ = kPropRingOrder;
    int sortSub_ = -1;
    int sortColumn_ = kRingOrderColumn;
    int columnType_ = 0;
    int totalW_ = 0, totalH_ = 0;
};

}  // namespace veltrx::nodeview
