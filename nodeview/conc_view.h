// CMvConcView: the segment as columns of hub boxes, each box in the top row and the
// stations that hang on it below; a last column without a header holds the nodes of no
// box. Cells are 130 by 42 pixels: the node's symbol in its state colour, and a label.
#pragma once

#include <unordered_map>
#include <vector>

#include "nodeview/mgmt_view.h"
#include "nodeview/target.h"
#include "nodeview/view_objects.h"

namespace veltrx::nodeview {

constexpr int kCellWidth = 130;
constexpr int kCellHeight = 42;

class CMvConcView : public CMvMgmtView {
  public:
    CMvConcView(ViewHost& host, QWidget* parent);
    ~CMvConcView() override;

    // The view operations.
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

    bool bOnSortCommand(int command);
    // Menu state of the frame's sort items: enabled, checked.
    std::pair<bool, bool> sortItemState(int command) const;
    int labelProperty() const { return labelProperty_; }
    int boxCount() const { return static_cast<int>(boxes_.size()); }
    // Nodes of box b in their order (the box's own node first).
    std::vector<int> column(int b) const;
    QSize totalSize() const { return {totalW_, totalH_}; }
    // The cell of a node in logical coordinates; empty when the view does not show it.
    QRect cellOf(int node) const;
    void onCommand(int command);

  protected:
    void OnDraw(QPainter& dc, const QRect& clip) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    void vDrawBox(QPainter& dc, const QRect& r, const CMvCviewConc& box,
                  const CMvNodeTable& t) const;
    void vDrawStation(QPainter& dc, const QRect& r, const CMvCviewStation& station,
                      const CMvNodeTable& t) const;
    bool bHitTest(QPoint logicalPoint);
    void vDeselectAll();
    void saveSettings();
    void indexCells();

    std::vector<CMvCviewConc> boxes_;
    std::unordered_map<int, QRect> cells_;  // by node, after every build and sort
    int labelProperty_ = kPropBestLabel;
    int totalW_ = 0, totalH_ = 0;
};

}  // namespace veltrx::nodeview
