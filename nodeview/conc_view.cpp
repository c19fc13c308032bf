/*
 * Lays out the node table as columns of fixed-size cells, draws them and handles selection,
 * sorting and commands. iRebuildView drives the build: it groups nodes into boxes_, sizes the
 * scroll area, loads the saved settings and sorts the stations. A cell's place follows from its
 * column and row, and cells_ keeps the reverse map from node to rectangle, so it must be rebuilt
 * whenever the order changes. The selection is held twice, as flags in the view objects and as the
 * table's selected index, and both are changed together.
 */
#include "nodeview/conc_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "nodeview/common/draw_res.h"
#include "nodeview/node_commands.h"
#include "nodeview/node_menu.h"
#include "nodeview/node_painter.h"
#include "nodeview/quicksort.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"

namespace veltrx::nodeview {
namespace {

constexpr const char* kSection = "ConcView";
constexpr int kPageCells = 5;
constexpr int kLabelInset = 43;

}  // namespace

CMvConcView::CMvConcView(ViewHost& host, QWidget* parent) : CMvMgmtView(host, parent) {
    setObjectName("concView");
    viewport()->setObjectName("concViewport");
    viewport()->setMouseTracking(false);
}

// The virtual call in the destructor runs this class's own vFreeViewObjects.
CMvConcView::~CMvConcView() {
    saveSettings();
    vFreeViewObjects();
}

// The chosen statistic is not written here; vSelectStatistic saves it at once.
void CMvConcView::saveSettings() {
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set(kSection, "Properties", std::to_string(labelProperty_));
        ini.set(kSection, "SortType", std::to_string(sortCommand_));
    });
}

void CMvConcView::vLoadViewSettings() {
    IniFile ini = IniFile::load(homeFile("MIRVEL.INI"));
    labelProperty_ = static_cast<int>(ini.getInt(kSection, "Properties", kPropBestLabel));
    sortCommand_ = static_cast<int>(ini.getInt(kSection, "SortType", kCmdSortLocation));
}

void CMvConcView::vFreeViewObjects() {
    boxes_.clear();
    cells_.clear();
    totalW_ = totalH_ = 0;
}

// Works in two passes, using the table's view state as a "placed" mark. The first makes a column
// for each agent box and takes in the stations on its hub; the second gathers whatever is still
// unplaced into one last column. The marks stay set on return, and iRebuildView clears them. The
// result is false in every case and carries no information.
bool CMvConcView::bBuildViewObjects(CMvNodeTable& t) {
    for (int i = t.iFindUnplacedNode(0); i != -1; i = t.iFindUnplacedNode(i + 1)) {
        const stNODE_RECORD* r = t.peek(i);
        if (r->topo.nodeKind != nodes::kKindAgent || !nodes::isBoxRecord(r->topo)) continue;
        CMvCviewConc box(i, t.selected == i);
        t.vSetViewState(i, i, kPlaced);
        for (int s = t.iFirstNodeOnHub(i); s != -1; s = t.iNextNodeOnHub(s)) {
            t.vSetViewState(s, s, kPlaced);
            box.stations.emplace_back(s, t.selected == s);
        }
        boxes_.push_back(std::move(box));
    }
    if (t.iFindUnplacedNode(0) != -1) {
        // The node count is one past the last index, so this column's header stands for no node;
        // drawing and hit testing recognise it with valid().
        CMvCviewConc rest(t.count(), false);
        for (int i = t.iFindUnplacedNode(0); i != -1; i = t.iFindUnplacedNode(i + 1)) {
            t.vSetViewState(i, i, kPlaced);
            rest.stations.emplace_back(i, t.selected == i);
        }
        boxes_.push_back(std::move(rest));
    }
    return false;
}

// Gives -1 when there is no table or it is empty, otherwise 0, even if memory ran out and the view
// was left without boxes.
int CMvConcView::iRebuildView() {
    CMvNodeTable* t = table();
    if (!t || t->count() == 0) {
        vSetScrollSizes(totalW_, totalH_, kPageCells * kCellWidth, kPageCells * kCellHeight,
                        kCellWidth, kCellHeight, 0, 0, 0, 0);
        return -1;
    }
    vFreeViewObjects();
    try {
        bBuildViewObjects(*t);
        indexCells();
    } catch (const std::bad_alloc&) {
        vFreeViewObjects();
    }
    std::size_t most = 0;
    for (const CMvCviewConc& b : boxes_) most = std::max(most, b.stations.size());
    // Three boxes with at most five stations give 3 * 130 + 2 = 392 by (5 + 1) * 42 + 2 = 254
    // pixels; the added row is the header.
    totalW_ = kCellWidth * static_cast<int>(boxes_.size()) + 2;
    totalH_ = (static_cast<int>(most) + 1) * kCellHeight + 2;
    // Clears the placed marks of the whole table; otherwise the next build would find no unplaced
    // nodes.
    t->vSetViewState(0, t->count() - 1, kNotPlaced);
    vSetScrollSizes(totalW_, totalH_, kPageCells * kCellWidth, kPageCells * kCellHeight, kCellWidth,
                    kCellHeight, 0, 0, 0, 0);
    host_.postChangeTarget(t->segmentType, 0);
    // The settings must be loaded before sorting, because vSortObjects uses the sort command read
    // here.
    vLoadViewSettings();
    vSortObjects();
    return 0;
}

// For the last column without a box, the first entry is the node count at build time, not a node.
// An index out of range gives an empty list.
std::vector<int> CMvConcView::column(int b) const {
    std::vector<int> out;
    if (b < 0 || b >= boxCount()) return out;
    const CMvCviewConc& box = boxes_[static_cast<std::size_t>(b)];
    out.push_back(box.node);
    for (const CMvCviewStation& s : box.stations) out.push_back(s.node);
    return out;
}

// Row 0 is the header, so station j lies in row j + 1: the first station of column 2 is at x =
// 260, y = 42.
void CMvConcView::indexCells() {
    cells_.clear();
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
        int x = kCellWidth * static_cast<int>(b);
        cells_[boxes_[b].node] = {x, 0, kCellWidth, kCellHeight};
        for (std::size_t j = 0; j < boxes_[b].stations.size(); ++j)
            cells_[boxes_[b].stations[j].node] = {x, kCellHeight * static_cast<int>(j + 1),
                                                  kCellWidth, kCellHeight};
    }
}

QRect CMvConcView::cellOf(int node) const {
    auto it = cells_.find(node);
    return it == cells_.end() ? QRect() : it->second;
}

// A cell has three parts that are repainted separately: the symbol in the left 40 pixels, the
// statistic at the upper right and the label at the lower right. Header cells, which have top 0,
// are skipped here.
void CMvConcView::vInvalidateNodeStat(int node) {
    QRect c = cellOf(node);
    if (c.isEmpty() || c.top() == 0) return;
    invalidateLogical(QRect(c.left() + 44, c.top(), c.width() - 48, c.height() / 2));
}

void CMvConcView::vInvalidateNodeSymbol(int node) {
    QRect c = cellOf(node);
    if (!c.isEmpty()) invalidateLogical(QRect(c.left(), c.top(), 40, c.height()));
}

void CMvConcView::vInvalidateNode(int node) {
    QRect c = cellOf(node);
    if (!c.isEmpty()) invalidateLogical(c);
}

// Stores and saves the choice only; the stations are not sorted again here.
void CMvConcView::vSelectStatistic(int command) {
    selectedStatistic_ = iCommandStatistic(command);
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set(kSection, "Statistic", std::to_string(selectedStatistic_));
    });
}

void CMvConcView::vSortObjects() {
    bOnSortCommand(sortCommand_);
}

// Sorts the stations within each column; the columns keep their order. An unknown command returns
// before sortCommand_ is changed, so the remembered command stays one that this method accepted or
// that was loaded.
bool CMvConcView::bOnSortCommand(int command) {
    CMvNodeTable* t = table();
    if (boxes_.empty() || command == 0 || !t) return false;
    int property = 0;
    switch (command) {
        case kCmdSortAlias:
            property = kPropBestLabel;
            break;
        case kCmdSortLocation:
            property = kPropLocation;
            break;
        case kCmdSortMac:
            property = kPropMac;
            break;
        case kCmdSortStatistic:
            property = selectedStatistic_;
            break;
        default:
            return false;
    }
    sortCommand_ = command;
    auto compare = [t](const CMvCviewStation& a, const CMvCviewStation& b, int p) {
        return t->iCompareNodes(a.node, b.node, p);
    };
    // The sort takes an inclusive last index, which would be -1 for an empty column.
    for (CMvCviewConc& b : boxes_)
        if (!b.stations.empty())
            vQuickSortObjects(std::span<CMvCviewStation>(b.stations), 0,
                              static_cast<std::ptrdiff_t>(b.stations.size()) - 1, property,
                              compare);
    // Stations have moved to other rows, so the node rectangles must be worked out again before
    // anything is invalidated through them.
    indexCells();
    viewport()->update();
    return true;
}

std::pair<bool, bool> CMvConcView::sortItemState(int command) const {
    if (command == kCmdSortRingOrder) return {false, false};
    return {true, command == sortCommand_};
}

// With which 0 this takes the selected node, otherwise the table's target. A node without a cell,
// such as -1, yields the segment's own target, and without a document an empty object.
CMvObject CMvConcView::vSetTarget(int which) {
    CMvMgmtDoc* d = doc();
    CMvNodeTable* t = table();
    int node = t ? (which == 0 ? t->selected : t->target) : -1;
    if (d && t && !cellOf(node).isEmpty()) return vFillTarget(*d, *t, node);
    return d ? segmentTarget(*d) : CMvObject{};
}

// Paints the background first, then the header strip and grid lines, and last the cells that meet
// the clip. Cells are drawn 129 pixels wide and headers 41 high, which leaves the lines at x =
// 130k - 1 and y = 41 visible.
void CMvConcView::OnDraw(QPainter& dc, const QRect& clip) {
    paintBackground(dc, clip);
    CMvNodeTable* t = table();
    if (boxes_.empty() || !t) return;
    const CDrawRes& res = drawRes();
    int width = std::max(clip.right() + 1, kCellWidth * boxCount());
    if (clip.top() < kCellHeight) {
        dc.fillRect(QRect(clip.left(), 0, clip.width(), kCellHeight), res.faceBrush());
        dc.fillRect(QRect(clip.left(), kCellHeight - 1, width, 1), res.textBrush());
    }
    for (int k = 1; k <= boxCount(); ++k)
        dc.fillRect(QRect(kCellWidth * k - 1, clip.top(), 1, clip.height()), res.textBrush());
    for (int b = 0; b < boxCount(); ++b) {
        const CMvCviewConc& box = boxes_[static_cast<std::size_t>(b)];
        QRect head(kCellWidth * b, 0, kCellWidth - 1, kCellHeight - 1);
        if (head.intersects(clip)) vDrawBox(dc, head, box, *t);
        for (std::size_t j = 0; j < box.stations.size(); ++j) {
            QRect cell(kCellWidth * b, kCellHeight * static_cast<int>(j + 1), kCellWidth - 1,
                       kCellHeight);
            if (cell.intersects(clip)) vDrawStation(dc, cell, box.stations[j], *t);
        }
    }
}

void CMvConcView::vDrawBox(QPainter& dc, const QRect& r, const CMvCviewConc& box,
                           const CMvNodeTable& t) const {
    drawRes().vDrawButtonBox(dc, r, box.selected);
    // A box is labelled by its name, never by its own slot and port.
    if (t.valid(box.node))
        vDrawCell(dc, r, labelProperty_ == kPropLocation ? kPropBestLabel : labelProperty_, false,
                  false, t, box.node);
}

void CMvConcView::vDrawStation(QPainter& dc, const QRect& r, const CMvCviewStation& station,
                               const CMvNodeTable& t) const {
    vDrawCell(dc, r, labelProperty_, true, station.selected, t, station.node);
}

// Clears the flags and the table's selected index, and invalidates only what showed a selection:
// the whole cell for a box, the label area for a station. Callers must set the new selection after
// this call, not before.
void CMvConcView::vDeselectAll() {
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
        CMvCviewConc& box = boxes_[b];
        int x = kCellWidth * static_cast<int>(b);
        if (box.selected) invalidateLogical(QRect(x, 0, kCellWidth, kCellHeight));
        box.selected = false;
        for (std::size_t j = 0; j < box.stations.size(); ++j) {
            if (box.stations[j].selected)
                invalidateLogical(QRect(x + kLabelInset,
                                        kCellHeight * static_cast<int>(j + 1) + kCellHeight / 2,
                                        kCellWidth - kLabelInset - 3, kCellHeight / 2));
            box.stations[j].selected = false;
        }
    }
    if (CMvNodeTable* t = table()) t->selected = -1;
}

// Selects what lies under the point as well as testing it. On a miss it returns false and leaves
// the old selection alone; the callers then clear it.
bool CMvConcView::bHitTest(QPoint p) {
    CMvNodeTable* t = table();
    // Negative coordinates are refused first, because integer division would round -5 / 130 to
    // column 0.
    if (boxes_.empty() || !t || p.x() < 0 || p.y() < 0) return false;
    // The point (300, 100) gives column 2 and row 2, which is the station at index 1.
    int c = p.x() / kCellWidth, r = p.y() / kCellHeight;
    if (c >= boxCount()) return false;
    CMvCviewConc& box = boxes_[static_cast<std::size_t>(c)];
    if (r == 0) {
        if (!t->valid(box.node)) return false;
        vDeselectAll();
        box.selected = true;
        t->selected = static_cast<std::int16_t>(box.node);
        invalidateLogical(QRect(kCellWidth * c, 0, kCellWidth, kCellHeight));
        return true;
    }
    if (static_cast<std::size_t>(r) > box.stations.size()) return false;
    vDeselectAll();
    CMvCviewStation& s = box.stations[static_cast<std::size_t>(r - 1)];
    s.selected = true;
    t->selected = static_cast<std::int16_t>(s.node);
    invalidateLogical(QRect(kCellWidth * c + kLabelInset, kCellHeight * r + kCellHeight / 2,
                            kCellWidth - kLabelInset - 3, kCellHeight / 2));
    return true;
}

// Each button changes the selection, but only the right one opens the menu. On a miss the menu
// gets family and kind 0 instead of a node's values.
void CMvConcView::mousePressEvent(QMouseEvent* e) {
    QPoint p = logical(e->position().toPoint());
    bool hit = bHitTest(p);
    if (!hit) vDeselectAll();
    if (e->button() != Qt::RightButton) return;
    CMvObject target = hit ? vSetTarget(0) : (doc() ? segmentTarget(*doc()) : CMvObject{});
    vShowNodeMenu(this, host_, hit ? target.hubFamily : 0, hit ? target.objectKind : 0,
                  e->globalPosition().toPoint(), [this](int command) { onCommand(command); });
}

void CMvConcView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (!bHitTest(logical(e->position().toPoint()))) vDeselectAll();
    // After a miss selected is -1, so the target is cleared as well before the host is told.
    if (CMvNodeTable* t = table()) t->target = t->selected;
    host_.postChangeTarget(0, 0);
}

// Sort commands are handled by the view itself; others go to the node commands with the selected
// node, or the segment when none is selected.
void CMvConcView::onCommand(int command) {
    switch (command) {
        case kCmdSortAlias:
        case kCmdSortLocation:
        case kCmdSortMac:
        case kCmdSortStatistic:
            bOnSortCommand(command);
            return;
        default:
            bOnNodeCommand(command, host_, vSetTarget(0));
    }
}

}  // namespace veltrx::nodeview
