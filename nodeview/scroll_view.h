// CMvScrollView: the scrolling base of both views: total, page and line sizes in pixels,
// margins that do not scroll, scroll bars whose pages are whole lines, and the patterned
// background. Sizes are plain ints, so that every row of a large table can be reached.
#pragma once

#include <QAbstractScrollArea>

#include <utility>

#include "nodeview/mgmt_doc.h"
#include "nodeview/view_host.h"

namespace veltrx::nodeview {

// The scroll arithmetic, apart from the widgets.
struct ScrollSizes {
    int totalW = 0, totalH = 0;
    int pageX = 0, pageY = 0, lineX = 0, lineY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    // Missing steps: a page is a tenth of the total, a line a tenth of a page.
    void set(int w, int h, int px, int py, int lx, int ly);
    // A page of the view area in whole lines.
    int pageStep(int area, int line, int page) const;
    // A thumb position rounded down to a whole line; the end stays reachable.
    static int thumbTrack(int position, int line, int maximum) {
        if (position >= maximum) return maximum;
        return line > 0 ? position / line * line : position;
    }
    // How far each direction scrolls for a view area of areaW x areaH without bars: a bar
    // that one direction needs takes room from the other.
    std::pair<int, int> needs(int areaW, int areaH, int barW, int barH) const;
};

class CMvScrollView : public QAbstractScrollArea, public ViewOperations {
  public:
    CMvScrollView(ViewHost& host, QWidget* parent);

    void vSetScrollSizes(int totalW, int totalH, int pageX, int pageY, int lineX, int lineY,
                         int left, int top, int right, int bottom);
    void vUpdateScrollBars();
    // A scroll-bar action in one direction; true when it moved the position.
    bool bOnScroll(Qt::Orientation direction, int action);
    QPoint vGetScrollPosition() const;
    QRect vGetViewArea() const;  // the viewport less the margins
    const ScrollSizes& sizes() const { return sizes_; }
    // Logical (scrolled, margin-relative) coordinates of a viewport point.
    QPoint logical(QPoint viewportPoint) const;
    // Repaints a rectangle given in logical coordinates.
    void invalidateLogical(const QRect& r);

  protected:
    // Paints in logical coordinates; clip is the logical clip box.
    virtual void OnDraw(QPainter& dc, const QRect& clip) = 0;
    void paintBackground(QPainter& dc, const QRect& clip);
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    CMvMgmtDoc* doc() { return host_.document(); }
    CMvNodeTable* table();

    ViewHost& host_;

  private:
    ScrollSizes sizes_;
    bool updating_ = false;
};

}  // namespace veltrx::nodeview
