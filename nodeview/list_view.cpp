#include "nodeview/list_view.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "nodeview/common/draw_res.h"
#include "nodeview/common/ini_helpers.h"
#include "nodeview/node_commands.h"
#include "nodeview/node_menu.h"
#include "nodeview/node_painter.h"
#include "nodeview/quicksort.h"
#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::nodeview {
namespace {

constexpr const char* kSection = "ListView";
constexpr int kSymbolColumn = 22;
constexpr int kCellGap = 2;
constexpr int kPercentInset = 16;
const QColor kSortTitle(127, 0, 0);

const char* sortKey(int segmentType) {
    return segmentType == 3 ? "TRSortType" : "EnetSortType";
}

IniFile mirvelIni() {
    return IniFile::load(homeFile("MIRVEL.INI"));
}

}  // namespace

CMvListView::CMvListView(ViewHost& host, QWidget* parent) : CMvScrollView(host, parent) {
    setObjectName("listView");
    viewport()->setObjectName("listViewport");
}

CMvListView::~CMvListView() {
    saveSettings();
    vFreeViewObjects();
}

void CMvListView::saveSettings() {
    if (!columns_) return;
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set(kSection, sortKey(columnType_), std::to_string(sortColumn_));
        columns_->vSaveColumnSet(ini);
    });
}

FontMeasure CMvListView::measure() const {
    QFontMetrics fm(drawRes().font(FontSlot::ListView));
    return {fm.horizontalAdvance('8'), std::max(fm.averageCharWidth(), 1)};
}

RowKind CMvListView::kindOf(const stNODE_RECORD& r) const {
    return r.topo.nodeKind != nodes::kKindAgent ? RowKind::Station : RowKind::Hub;
}

int CMvListView::familyOf(const stNODE_RECORD& r) const {
    const CMvNodeTable* t = const_cast<CMvListView*>(this)->table();
    if (t && r.hubIndex >= 0)
        if (const stNODE_RECORD* hub = t->peek(r.hubIndex)) return hub->hubFamily;
    return r.hubFamily;
}

void CMvListView::vLoadViewSettings() {
    CMvNodeTable* t = table();
    if (columns_ || !t || t->count() == 0) return;
    columns_ = std::make_unique<CMvColumnSet>();
    IniFile ini = mirvelIni();
    columnType_ = doc()->segmentType();
    columns_->bFillColumnSet(columnType_, bIsOpenViewBridgeInstalled(), ini, measure());
    sortColumn_ = static_cast<int>(ini.getInt(kSection, sortKey(columnType_), kRingOrderColumn));
    sortProperty_ =
        sortColumn_ == kRingOrderColumn ? kPropRingOrder : columns_->iColumnProperty(sortColumn_);
    postStatisticCommand();
}

void CMvListView::postStatisticCommand() {
    for (int c = 0; columns_ && c < columns_->columnCount(); ++c)
        if (int command = iStatisticCommand(columns_->iColumnProperty(c))) {
            host_.postCommand(command);
            return;
        }
}

void CMvListView::vFreeViewObjects() {
    rows_.clear();
    rowOfNode_.clear();
    totalW_ = totalH_ = 0;
}

bool CMvListView::bBuildViewObjects(CMvNodeTable& t) {
    for (int i = 0; i < t.count(); ++i)
        if (!(t.peek(i)->flags & kFlagHidden)) rows_.emplace_back(i, t.selected == i);
    for (int r = 0; r < rowCount(); ++r) rowOfNode_[rowNode(r)] = r;
    return false;
}

void CMvListView::computeTotal() {
    int w = 2;
    if (columns_)
        for (int c = 0; c < columns_->columnCount(); ++c)
            if (columns_->iColumnProperty(c) != 0) w += columns_->iColumnWidthOf(c);
    totalW_ = w;
    totalH_ = rowCount() * kRowHeight + 2;
}

int CMvListView::iRebuildView() {
    CMvNodeTable* t = table();
    if (!t || t->count() == 0) {
        vSetScrollSizes(totalW_, totalH_, 200, 5 * kRowHeight, 40, kRowHeight, 0,
                        kHeaderHeight + kRowHeight, 0, 0);
        return -1;
    }
    vFreeViewObjects();
    try {
        rows_.reserve(static_cast<std::size_t>(t->count()));
        bBuildViewObjects(*t);
    } catch (const std::bad_alloc&) {
        rows_.clear();
    }
    rows_.shrink_to_fit();
    vLoadViewSettings();
    vSortObjects();
    computeTotal();
    t->vSetViewState(0, t->count() - 1, kNotPlaced);
    if (doc()->segmentType() == 3)
        segmentRow_.emplace("Ring", "TRSeg",
                            strprintf("Number: %xh   Speed: %dM", doc()->ringNumber(),
                                      doc()->ringSpeedCode() == nodes::kRingSpeed4 ? 4 : 16));
    else
        segmentRow_.emplace("Segment", "EnetSeg", "");
    vSetScrollSizes(totalW_, totalH_, 200, 5 * kRowHeight, 40, kRowHeight, 0,
                    kHeaderHeight + kRowHeight, 0, 0);
    host_.postChangeTarget(t->segmentType, 0);
    return 0;
}

int CMvListView::columnLeft(int c) const {
    int x = 0;
    for (int k = 0; k < c && columns_; ++k)
        if (columns_->iColumnProperty(k) != 0) x += columns_->iColumnWidthOf(k);
    return x;
}

QRect CMvListView::cellRect(int row, int c) const {
    if (!columns_ || columns_->iColumnProperty(c) == 0) return {};
    return {columnLeft(c), row * kRowHeight, columns_->iColumnWidthOf(c), kRowHeight};
}

int CMvListView::iCompareObjects(int a, int b, int property) const {
    const CMvNodeTable* t = const_cast<CMvListView*>(this)->table();
    if (!t || !columns_) return 0;
    if (!isStatProperty(property)) return t->iCompareNodes(a, b, property);
    const stNODE_RECORD* ra = t->peek(a);
    const stNODE_RECORD* rb = t->peek(b);
    if (!ra || !rb) return 0;
    CounterView va = countersOf(ra->stat, property), vb = countersOf(rb->stat, property);
    bool ha = va.collectionId != -1, hb = vb.collectionId != -1;
    if (!ha || !hb) return static_cast<int>(!ha) - static_cast<int>(!hb);
    return CMvColumnSet::iCompareSubColumn(va, familyOf(*ra), kindOf(*ra), vb, familyOf(*rb),
                                           kindOf(*rb), property, sortSub_);
}

void CMvListView::sortRows(int property) {
    auto compare = [this](const CMvLviewBase& a, const CMvLviewBase& b, int p) {
        return iCompareObjects(a.node, b.node, p);
    };
    vQuickSortObjects(std::span<CMvLviewBase>(rows_), 0,
                      static_cast<std::ptrdiff_t>(rows_.size()) - 1, property, compare);
    rowOfNode_.clear();
    for (int r = 0; r < rowCount(); ++r) rowOfNode_[rowNode(r)] = r;
}

int CMvListView::rowOf(int node) const {
    auto it = rowOfNode_.find(node);
    return it == rowOfNode_.end() ? -1 : it->second;
}

void CMvListView::vSortObjects() {
    if (sortColumn_ == kRingOrderColumn) {
        bOnListSort(kCmdSortRingOrder);
        return;
    }
    if (rows_.empty() || !columns_) return;
    int property = columns_->iColumnProperty(sortColumn_);
    sortProperty_ = property;
    sortRows(property);
    viewport()->update();
}

bool CMvListView::bOnListSort(int command) {
    if (rows_.empty()) return false;
    int property = 0;
    switch (command) {
        case kCmdSortAlias:
            property = kPropBestLabel;
            break;
        case kCmdSortLocation:
            property = kPropHubLocation;
            break;
        case kCmdSortMac:
            property = kPropMac;
            break;
        case kCmdSortStatistic:
            property = selectedStatistic_;
            break;
        case kCmdSortRingOrder:
            sortProperty_ = property = kPropRingOrder;
            sortColumn_ = kRingOrderColumn;
            break;
        default:
            return true;
    }
    sortRows(property);
    viewport()->update();
    return true;
}

std::pair<bool, bool> CMvListView::sortItemState(int command) const {
    if (command == kCmdSortRingOrder && columnType_ == 3)
        return {true, sortColumn_ == kRingOrderColumn};
    return {false, false};
}

void CMvListView::vSelectStatistic(int command) {
    if (!columns_) return;
    for (int c = 0; c < columns_->columnCount(); ++c) {
        int p = columns_->iColumnProperty(c);
        if (p >= 7 && p <= 9 && columns_->bOnColumnChoice(command + 37, measure()))
            viewport()->update();
    }
}

CMvObject CMvListView::vSetTarget(int which) {
    CMvMgmtDoc* d = doc();
    CMvNodeTable* t = table();
    int node = t ? (which == 0 ? t->selected : t->target) : -1;
    if (d && t && rowOf(node) >= 0) return vFillTarget(*d, *t, node);
    return d ? segmentTarget(*d) : CMvObject{};
}

void CMvListView::vInvalidateNodeStat(int node) {
    if (int r = rowOf(node); r >= 0) invalidateLogical(cellRect(r, 2));
}

void CMvListView::vInvalidateNodeSymbol(int node) {
    if (int r = rowOf(node); r >= 0)
        invalidateLogical(QRect(0, r * kRowHeight, kSymbolColumn, kRowHeight));
}

void CMvListView::vInvalidateNode(int node) {
    CMvNodeTable* t = table();
    if (rows_.empty() || !columns_ || !t) return;
    const stSTAT_BLOCK* s = t->statOf(node);
    if (!s) return;
    RowKind kind = RowKind::Segment;
    int family = t->hubFamily;
    if (node != -1) {
        const stNODE_RECORD* r = t->peek(node);
        kind = kindOf(*r);
        family = familyOf(*r);
    }
    bool grew = false;
    for (int c = 0; c < columns_->columnCount(); ++c) {
        int p = columns_->iColumnProperty(c);
        if (!isStatProperty(p)) continue;
        CounterView v = countersOf(*s, p);
        if (v.collectionId != -1 && v.partState == kData &&
            columns_->bWidenSubColumns(p, v, kind, family)) {
            columns_->vSetColumnWidth(c, columns_->iColumnWidth(p, 10, measure()));
            grew = true;
        }
        break;
    }
    if (grew) {
        computeTotal();
        vSetScrollSizes(totalW_, totalH_, 200, 5 * kRowHeight, 40, kRowHeight, 0,
                        kHeaderHeight + kRowHeight, 0, 0);
        viewport()->update();
        return;
    }
    if (node == -1) {
        viewport()->update(QRect(0, kHeaderHeight, viewport()->width(), kRowHeight));
        return;
    }
    if (int r = rowOf(node); r >= 0)
        invalidateLogical(
            QRect(0, r * kRowHeight, std::max(totalW_, viewport()->width()), kRowHeight));
}

void CMvListView::vDrawSubColumns(QPainter& dc, const QRect& cell, int property,
                                  const CounterView& v, RowKind kind, int family) {
    int x = cell.left();
    dc.save();
    dc.setFont(drawRes().font(FontSlot::ListView));
    dc.setPen(drawRes().buttonText());
    for (const SubColumn& s : CMvColumnSet::subColumns(property)) {
        int w = s.pixels ? s.pixels : s.chars * measure().digit8;
        QRect r(x, cell.top(), w, cell.height());
        dc.setClipRect(r.intersected(cell));
        dc.drawText(r, Qt::AlignRight | Qt::AlignVCenter,
                    QString::fromStdString(subColumnText(s, v, kind, family)));
        x += w;
    }
    dc.restore();
}

void CMvListView::vDrawListRow(QPainter& dc, const CMvLviewBase& row, int y) {
    CMvNodeTable* t = table();
    const stNODE_RECORD* r = t->peek(row.node);
    if (!r) return;
    const QFont& font = drawRes().font(FontSlot::ListView);
    for (int c = 0; c < columns_->columnCount(); ++c) {
        int p = columns_->iColumnProperty(c);
        if (p == 0) continue;
        QRect cell(columnLeft(c), y, columns_->iColumnWidthOf(c), kRowHeight);
        if (c == 0) {
            vDrawNodeSymbol(dc, QRect(cell.left(), y, kSymbolColumn, kRowHeight), 1, *t, row.node);
            vDrawPropertyText(dc,
                              QRect(cell.left() + kSymbolColumn, y,
                                    cell.width() - kSymbolColumn + kCellGap, kRowHeight),
                              p, font, true, row.selected, *t, row.node);
            continue;
        }
        cell.adjust(kCellGap, 0, 0, 0);
        if (isStatProperty(p))
            vDrawSubColumns(dc, cell, p, countersOf(r->stat, p), kindOf(*r), familyOf(*r));
        else
            vDrawPropertyText(dc, cell, p, font, false, false, *t, row.node);
    }
}

void CMvListView::OnDraw(QPainter& dc, const QRect& clip) {
    paintBackground(dc, clip);
    if (rows_.empty() || !columns_) return;
    int first = std::max(0, clip.top() / kRowHeight);
    int last = std::min(rowCount() - 1, clip.bottom() / kRowHeight);
    for (int r = first; r <= last; ++r) {
        vDrawListRow(dc, rows_[static_cast<std::size_t>(r)], r * kRowHeight);
        dc.fillRect(QRect(clip.left(), (r + 1) * kRowHeight - 1, clip.width(), 1),
                    drawRes().faceBrush());
    }
}

void CMvListView::paintEvent(QPaintEvent* e) {
    CMvScrollView::paintEvent(e);
    if (!columns_) return;
    QPainter dc(viewport());
    dc.translate(-horizontalScrollBar()->value(), 0);
    drawHeader(dc);
    vDrawSegmentRow(
        dc,
        QRect(0, kHeaderHeight,
              std::max(totalW_, viewport()->width() + horizontalScrollBar()->value()), kRowHeight));
}

void CMvListView::drawHeader(QPainter& dc) {
    const CDrawRes& res = drawRes();
    int width = std::max(totalW_, viewport()->width() + horizontalScrollBar()->value());
    dc.fillRect(QRect(0, 0, width, kHeaderHeight), res.faceBrush());
    dc.fillRect(QRect(0, kHeaderHeight, width, kRowHeight), res.highlightBrush());
    int middle = kHeaderHeight / 2;
    for (int c = 0; c < columns_->columnCount(); ++c) {
        const ColumnEntry* col = columns_->column(c);
        if (col->property == 0) continue;
        QRect r(columnLeft(c), 0, col->width, kHeaderHeight);
        bool sorted = c == sortColumn_;
        dc.setPen(sorted ? kSortTitle : res.buttonText());
        const Choice* choice = columns_->currentChoice(c);
        QString choiceText = choice ? QString::fromStdString(choice->text) : QString();
        if (col->menu == 0) {
            dc.setFont(res.font(FontSlot::ToolBar));
            dc.drawText(r, Qt::AlignCenter, QString::fromStdString(col->title));
        } else {
            QRect top(r.left(), 0, r.width(), middle + 1);
            res.vDrawButtonBox(dc, top, false);
            dc.fillRect(QRect(top.left(), top.bottom(), top.width(), 1), res.textBrush());
            dc.setFont(res.font(FontSlot::ToolBar));
            dc.setPen(sorted ? kSortTitle : res.buttonText());
            dc.drawText(top, Qt::AlignCenter,
                        c == 2 ? QString::fromStdString(col->title) : choiceText);
            QRect bottom(r.left(), middle + 1, r.width(), kHeaderHeight - middle - 1);
            dc.setFont(res.font(FontSlot::ListView));
            if (isStatProperty(col->property)) {
                int x = r.left() + kCellGap;
                int k = 0;
                for (const SubColumn& s : CMvColumnSet::subColumns(col->property)) {
                    int w = s.pixels ? s.pixels : s.chars * measure().digit8;
                    dc.setPen(sorted && k == sortSub_ ? kSortTitle : res.buttonText());
                    dc.drawText(QRect(x, bottom.top(), w, bottom.height()),
                                Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(s.title));
                    x += w;
                    ++k;
                }
            } else {
                dc.drawText(bottom, Qt::AlignCenter, choiceText);
            }
        }
        dc.fillRect(QRect(r.right(), 0, 1, kHeaderHeight), res.textBrush());
    }
    dc.fillRect(QRect(0, kHeaderHeight - 1, width, 1), res.textBrush());
}

void CMvListView::vDrawSegmentRow(QPainter& dc, const QRect& r) {
    CMvNodeTable* t = table();
    if (!t || !segmentRow_) return;
    const CDrawRes& res = drawRes();
    dc.fillRect(r, res.segmentBackground());
    vDrawNamedSymbol(dc, QRect(r.left(), r.top(), kSymbolColumn, r.height()), 1,
                     QString::fromStdString(segmentRow_->symbol),
                     stateColour(t->iGetColorState(-1)), "GENERIC");
    std::string text = segmentRow_->name;
    if (!segmentRow_->text.empty()) text += "  " + segmentRow_->text;
    int span = columns_->iColumnWidthOf(0);
    int c = 1;
    for (; c < columns_->columnCount() && columns_->iColumnProperty(c) == kPropUpstream; ++c)
        span += columns_->iColumnWidthOf(c);
    dc.setFont(res.font(FontSlot::ListView));
    dc.setPen(res.buttonText());
    dc.drawText(QRect(r.left() + kSymbolColumn, r.top(), span - kSymbolColumn, r.height()),
                Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(text));
    for (; c < columns_->columnCount(); ++c) {
        int p = columns_->iColumnProperty(c);
        if (p == 0) continue;
        QRect cell(columnLeft(c) + kCellGap, r.top(), columns_->iColumnWidthOf(c) - kCellGap,
                   r.height());
        if (isStatProperty(p)) {
            vDrawSubColumns(dc, cell, p, countersOf(t->segment, p), RowKind::Segment, t->hubFamily);
        } else if (p == kPropPercent && t->segment.summary.familyId != -1 &&
                   t->segment.color.state == kData && bMeasured(t->segment.summary)) {
            dc.drawText(
                cell.adjusted(0, 0, -kPercentInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                QString::fromStdString(strprintf("%.2f%%", t->segment.summary.percent.get())));
        }
    }
}

void CMvListView::vDeselectAll() {
    for (int r = 0; r < rowCount(); ++r) {
        CMvLviewBase& row = rows_[static_cast<std::size_t>(r)];
        if (row.selected) invalidateLogical(cellRect(r, 0).adjusted(0, 0, 20, 0));
        row.selected = false;
    }
    if (CMvNodeTable* t = table()) t->selected = -1;
}

bool CMvListView::bListHitTest(QPoint p) {
    CMvNodeTable* t = table();
    if (!t || p.y() < 0) return false;
    int r = p.y() / kRowHeight;
    if (r >= rowCount() || p.x() < 0 || p.x() >= totalW_ - 2) return false;
    vDeselectAll();
    CMvLviewBase& row = rows_[static_cast<std::size_t>(r)];
    row.selected = true;
    t->selected = static_cast<std::int16_t>(row.node);
    invalidateLogical(cellRect(r, 0).adjusted(20, 0, 0, 0));
    return true;
}

int CMvListView::columnAt(int x, bool strict) const {
    for (int c = 0; columns_ && c < columns_->columnCount(); ++c) {
        if (columns_->iColumnProperty(c) == 0) continue;
        int left = columnLeft(c), right = left + columns_->iColumnWidthOf(c);
        if (strict ? (x > left && x < right - 1) : x < right) return c;
    }
    return -1;
}

void CMvListView::mousePressEvent(QMouseEvent* e) {
    QPoint at = e->position().toPoint();
    int x = at.x() + horizontalScrollBar()->value();
    if (at.y() < kHeaderHeight) {
        // Only the title line of the header has menus.
        if (e->button() == Qt::RightButton && at.y() <= kHeaderHeight / 2)
            vShowColumnMenu(x, e->globalPosition().toPoint());
        return;
    }
    bool segmentRow = at.y() < kHeaderHeight + kRowHeight;
    // The segment row lies outside the view area: only the right button acts there.
    if (segmentRow && e->button() != Qt::RightButton) return;
    bool hit = !segmentRow && bListHitTest(logical(at));
    if (!hit) vDeselectAll();
    if (e->button() != Qt::RightButton) return;
    CMvObject target = hit ? vSetTarget(0) : (doc() ? segmentTarget(*doc()) : CMvObject{});
    vShowNodeMenu(this, host_, hit ? target.hubFamily : 0, hit ? target.objectKind : 0,
                  e->globalPosition().toPoint(), [this](int command) { onCommand(command); });
}

void CMvListView::vShowColumnMenu(int x, QPoint global) {
    if (!columns_) return;
    const ColumnEntry* col = columns_->column(columnAt(x, false));
    if (!col || col->choices.empty()) return;
    QMenu menu(this);
    menu.setObjectName("columnMenu");
    for (const Choice& ch : col->choices) {
        QAction* a = menu.addAction(QString::fromStdString(ch.text));
        a->setCheckable(true);
        a->setChecked(ch.property == col->property);
        int command = ch.command;
        connect(a, &QAction::triggered, this, [this, command] {
            if (!columns_->bOnColumnChoice(command, measure())) return;
            postStatisticCommand();
            afterChoice();
        });
    }
    menu.exec(global);
}

void CMvListView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    QPoint at = e->position().toPoint();
    int x = at.x() + horizontalScrollBar()->value();
    if (at.y() < kHeaderHeight) {
        int c = columnAt(x, true);
        if (c < 0 || (c >= 2 && at.y() <= kHeaderHeight / 2)) return;
        sortColumn_ = c;
        sortProperty_ = columns_->iColumnProperty(c);
        sortSub_ = -1;
        if (isStatProperty(sortProperty_)) {
            int offset = x - columnLeft(c) - kCellGap, sum = 0, k = 0;
            for (const SubColumn& s : CMvColumnSet::subColumns(sortProperty_)) {
                sum += s.pixels ? s.pixels : s.chars * measure().digit8;
                if (sum >= offset) {
                    sortSub_ = k;
                    break;
                }
                ++k;
            }
        }
        sortRows(sortProperty_);
        viewport()->update();
        return;
    }
    bool segmentRow = at.y() < kHeaderHeight + kRowHeight;
    if (segmentRow || !bListHitTest(logical(at))) vDeselectAll();
    if (CMvNodeTable* t = table()) t->target = t->selected;
    host_.postChangeTarget(0, 0);
}

void CMvListView::afterChoice() {
    computeTotal();
    vSetScrollSizes(totalW_, totalH_, 200, 5 * kRowHeight, 40, kRowHeight, 0,
                    kHeaderHeight + kRowHeight, 0, 0);
    viewport()->update();
}

void CMvListView::resetCounters() {
    if (CMvMgmtDoc* d = doc()) d->resetCounters();
    host_.changeStatusText(0, kPaneLastReset);
    if (columns_) columns_->vResetStatWidths(measure());
    afterChoice();
}

void CMvListView::onCommand(int command) {
    switch (command) {
        case kCmdSortAlias:
        case kCmdSortLocation:
        case kCmdSortMac:
        case kCmdSortStatistic:
        case kCmdSortRingOrder:
            bOnListSort(command);
            return;
        case kCmdResetCounters:
            resetCounters();
            return;
        default:
            if (bOnNodeCommand(command, host_, vSetTarget(0))) return;
            if (columns_ && columns_->bOnColumnChoice(command, measure())) afterChoice();
    }
}

}  // namespace veltrx::nodeview
