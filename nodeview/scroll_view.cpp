/*
 * Turns a content size and fixed margins into scroll bar ranges, and paints in logical coordinates
 * whose origin is the top left corner of the content inside the margins. vSetScrollSizes stores
 * the sizes and vUpdateScrollBars derives ranges and steps from them, again after a resize. The
 * scroll position lives in the two bars alone: a changed value repaints the viewport, and
 * paintEvent, logical() and invalidateLogical() read the bars afresh to convert between viewport
 * and logical points.
 */
#include "nodeview/scroll_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "nodeview/common/draw_res.h"

namespace veltrx::nodeview {

// Pages are set before lines because a missing line step is taken from the page: a width of 1600
// gives 160 and 16. A width of 90 gives a page of 9 and a line of 0, which pageStep and thumbTrack
// take as no line grid.
void ScrollSizes::set(int w, int h, int px, int py, int lx, int ly) {
    totalW = std::abs(w);
    totalH = std::abs(h);
    pageX = px ? std::abs(px) : totalW / 10;
    pageY = py ? std::abs(py) : totalH / 10;
    lineX = lx ? std::abs(lx) : pageX / 10;
    lineY = ly ? std::abs(ly) : pageY / 10;
}

// With lines of 20, an area of 105 gives a page of 100, and an area of 15 still gives one line of
// 20, so that paging moves on.
int ScrollSizes::pageStep(int area, int line, int page) const {
    return line > 0 ? std::max(area / line * line, line) : page;
}

// The needs may be negative until the end, which means spare room. Content of 500 x 300 in 500 x
// 290 with bars of 16 lacks 10 in height; the vertical bar then costs 16 in width, the horizontal
// one it brings costs 16 in height, and the result is {16, 26}.
std::pair<int, int> ScrollSizes::needs(int areaW, int areaH, int barW, int barH) const {
    int needX = totalW - areaW, needY = totalH - areaH;
    bool horizontal = needX > 0;
    if (horizontal) needY += barH;
    if (needY > 0) needX += barW;
    if (!horizontal && needX > 0) needY += barH;  // the vertical bar brought the horizontal
    return {std::max(needX, 0), std::max(needY, 0)};
}

CMvScrollView::CMvScrollView(ViewHost& host, QWidget* parent)
    : QAbstractScrollArea(parent), host_(host) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { bOnScroll(bar->orientation(), action); });
    }
}

CMvNodeTable* CMvScrollView::table() {
    CMvMgmtDoc* d = doc();
    return d ? d->table() : nullptr;
}

void CMvScrollView::vSetScrollSizes(int w, int h, int px, int py, int lx, int ly, int left, int top,
                                    int right, int bottom) {
    sizes_.set(w, h, px, py, lx, ly);
    sizes_.left = left;
    sizes_.top = top;
    sizes_.right = right;
    sizes_.bottom = bottom;
    vUpdateScrollBars();
    viewport()->update();
}

QRect CMvScrollView::vGetViewArea() const {
    QRect r = viewport()->rect();
    return r.adjusted(sizes_.left, sizes_.top, -sizes_.right, -sizes_.bottom);
}

void CMvScrollView::vUpdateScrollBars() {
    // Setting a range can show or hide a bar, which resizes the viewport and comes back here
    // through resizeEvent.
    if (updating_) return;
    updating_ = true;
    // The area without bars, whichever are shown now: a bar that appears below takes its
    // room from the other direction, which must scroll that much further.
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    QRect whole = contentsRect().adjusted(sizes_.left, sizes_.top, -sizes_.right, -sizes_.bottom);
    int barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
    int barH = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, h);
    auto [needX, needY] = sizes_.needs(whole.width(), whole.height(), barW, barH);
    QRect area = vGetViewArea();
    h->setRange(0, needX);
    v->setRange(0, needY);
    h->setSingleStep(std::max(sizes_.lineX, 1));
    v->setSingleStep(std::max(sizes_.lineY, 1));
    h->setPageStep(sizes_.pageStep(area.width(), sizes_.lineX, sizes_.pageX));
    v->setPageStep(sizes_.pageStep(area.height(), sizes_.lineY, sizes_.pageY));
    updating_ = false;
}

// Qt emits actionTriggered after the slider position has moved but before the value follows, so a
// position set here is the one the view scrolls to. With lines of 20 a thumb at 57 goes to 40.
bool CMvScrollView::bOnScroll(Qt::Orientation direction, int action) {
    // Lines, pages, top and bottom are the bar's own steps; a thumb drag moves by lines.
    if (action != QAbstractSlider::SliderMove) return false;
    bool horizontal = direction == Qt::Horizontal;
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    int line = horizontal ? sizes_.lineX : sizes_.lineY;
    int position = ScrollSizes::thumbTrack(bar->sliderPosition(), line, bar->maximum());
    if (position == bar->sliderPosition()) return false;
    bar->setSliderPosition(position);
    return true;
}

QPoint CMvScrollView::vGetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// With margins of 10 and 20 and the bars at (100, 0), the viewport point (30, 40) is logical (120,
// 20). paintEvent and invalidateLogical apply the inverse shift, so the three must change
// together.
QPoint CMvScrollView::logical(QPoint p) const {
    return p - QPoint(sizes_.left, sizes_.top) + vGetScrollPosition();
}

void CMvScrollView::invalidateLogical(const QRect& r) {
    // Only what can be seen: a thousand off-screen cells cost nothing.
    QRect shown = r.translated(QPoint(sizes_.left, sizes_.top) - vGetScrollPosition())
                      .intersected(viewport()->rect());
    if (!shown.isEmpty()) viewport()->update(shown);
}

void CMvScrollView::paintBackground(QPainter& dc, const QRect& clip) {
    const CDrawRes& res = drawRes();
    // The plain colour goes first because a pattern brush leaves the pixels between its marks
    // untouched.
    dc.fillRect(clip, res.segmentBackground());
    if (res.segmentBrush().style() != Qt::NoBrush) dc.fillRect(clip, res.segmentBrush());
}

void CMvScrollView::paintEvent(QPaintEvent* e) {
    QPainter dc(viewport());
    QPoint origin = QPoint(sizes_.left, sizes_.top) - vGetScrollPosition();
    dc.translate(origin);
    QRect clip = e->rect().translated(-origin);
    OnDraw(dc, clip);
}

void CMvScrollView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    vUpdateScrollBars();
}

}  // namespace veltrx::nodeview
