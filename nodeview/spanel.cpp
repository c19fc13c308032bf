/*
 * Shows a row of statistic cells whose charts come from libraries loaded at run time and called
 * through function pointers. The first target with a nonzero segment type builds the cells from
 * the INI file; vSetPanelTarget then opens those that are closed or whose target changed, and the
 * layout and move steps tell the libraries where their charts lie. Cell rectangles are kept in
 * unscrolled panel coordinates: the scroll value is subtracted for painting and moving and added
 * to click points. The busy flag holds off scrolling, resizing and clicks while cells are being
 * built, opened or destroyed.
 */
#include "nodeview/spanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "nodeview/common/draw_res.h"
#include "nodeview/scroll_view.h"
#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/ui/icons.h"
#include "services/nodes/hesperal.h"

namespace veltrx::nodeview {
namespace {

constexpr const char* kSection = "Statistic Panel";
constexpr std::size_t kDefinitionLimit = 200;
constexpr std::size_t kEntriesLimit = 250;
constexpr int kFields = 13;
constexpr int kDefaultCell = 160;
constexpr const char* kInvalid = "MV-004 : Invalid information from the INI file.";

// Splits at commas and drops leading blanks. Empty fields are kept, because callers go by
// position: "a, ,b" gives "a", "" and "b". Text after the last wanted field is dropped, and an
// empty value gives one empty field.
std::vector<std::string> fields(std::string_view value, int most) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (static_cast<int>(out.size()) < most && at <= value.size()) {
        std::size_t comma = value.find(',', at);
        std::string_view part =
            value.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        part.remove_prefix(std::min(part.find_first_not_of(' '), part.size()));
        out.emplace_back(part);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return out;
}

// QRect's right() and bottom() are the last pixels inside, while the record takes the edges one
// past them: a chart from 4 to 155 is passed as 4 and 156. Coordinates have to fit 16 bits.
popups::stRECT16 rect16(const QRect& r) {
    popups::stRECT16 out;
    out.left = static_cast<std::int16_t>(r.left());
    out.top = static_cast<std::int16_t>(r.top());
    out.right = static_cast<std::int16_t>(r.right() + 1);
    out.bottom = static_cast<std::int16_t>(r.bottom() + 1);
    return out;
}

const std::string& groupOf(const CellDefinition& d, int objectKind) {
    return objectKind == 0 ? d.segmentGroup : objectKind == 1 ? d.hubGroup : d.stationGroup;
}

}  // namespace

bool CellDefinition::recorder() const {
    return equalsNoCase(entriesKey, "RECORDER");
}

// The first eight fields are required. The ninth must be exactly "YES", in capitals, to set keep,
// while recorder() ignores case. A group number that is not numeric reads as 0 through atoi.
std::optional<CellDefinition> parseCellDefinition(std::string_view value) {
    auto f = fields(value.substr(0, kDefinitionLimit), kFields);
    if (f.size() < 8) return std::nullopt;
    CellDefinition d{f[0], f[1], f[2], f[3], f[4], f[5], f[6], std::atoi(f[7].c_str())};
    d.keep = f.size() > 8 && f[8] == "YES";
    if (f.size() > 9) d.service = f[9].substr(0, 40);
    return d;
}

CMvStatisCell::~CMvStatisCell() {
    vUnloadCell();
}

// The entries are seven function names in the order of the pointer types, then the library's name,
// so their positions are fixed.
bool CMvStatisCell::bInitCell(const CellDefinition& d, const std::vector<std::string>& e,
                              const QRect& c) {
    def = d;
    if (e.size() < 8) return false;
    library_ = Library(e[7]);
    if (!library_.loaded()) return false;
    open_ = library_.function<CellOpen>(e[0].c_str());
    titleClick_ = library_.function<CellTitleClick>(e[1].c_str());
    close_ = library_.function<CellClose>(e[2].c_str());
    move_ = library_.function<CellMove>(e[3].c_str());
    paint_ = library_.function<CellPaint>(e[4].c_str());
    detach_ = library_.function<CellDetach>(e[5].c_str());
    toggle_ = library_.function<CellToggle>(e[6].c_str());
    // The other methods call these pointers without testing them, so a library that lacks even one
    // is dropped as a whole.
    if (!open_ || !titleClick_ || !close_ || !move_ || !paint_ || !detach_ || !toggle_) {
        library_.unload();
        return false;
    }
    // "NULL" as the first toggle name means a cell without a toggle button; its title then runs to
    // the right margin. In a cell of 160 x 160 at the origin with a button, the title spans x 4 to
    // 139, the button 141 to 155, and the chart 4 to 155 by 30 to 153.
    bool hasToggle = !equalsNoCase(d.toggle0, "NULL");
    title = hasToggle
                ? QRect(QPoint(c.left() + 4, c.top() + 8), QPoint(c.right() - 20, c.top() + 26))
                : QRect(QPoint(c.left() + 4, c.top() + 8), QPoint(c.right() - 4, c.top() + 26));
    toggle = hasToggle
                 ? QRect(QPoint(c.right() - 18, c.top() + 8), QPoint(c.right() - 4, c.top() + 26))
                 : QRect();
    chart = QRect(QPoint(c.left() + 4, c.top() + 30), QPoint(c.right() - 4, c.bottom() - 6));
    return true;
}

// Closes the cell's old handle and opens a new one for the target, with one of two descriptor
// records. True means a new cell is open. A negative result such as kCellTimedOut stays in handle,
// since bIsCellShown and paintEvent test for it.
bool CMvStatisCell::bOpenCell(const CellTarget& t, int segmentType, HWND panel) {
    if (!library_.loaded()) return false;
    // A cell marked keep holds on to its first successful open, whatever target follows.
    if (handle > 0 && def.keep) return false;
    owner_ = panel;
    if (handle > 0) close_(handle);
    handle = 0;
    // vSetPanelTarget gives kind code 9 to targets other than segments when the segment type is 3;
    // among these, object kind 2 goes by the hub's slot instead of its own.
    std::uint8_t slot = t.kindCode == 9 && t.objectKind == 2 ? t.hubSlot : t.slot;
    bool mac = segmentType == 3 && t.objectKind != 0;
    const std::string& group = groupOf(def, t.objectKind);
    if (def.recorder()) {
        popups::stRECORDER_POPUP d{};
        d.window = raw(panel);
        d.chart = rect16(chart);
        d.address = t.address;
        d.segmentType = static_cast<std::uint16_t>(segmentType);
        d.kindCode = static_cast<std::uint16_t>(t.kindCode);
        d.slot = slot;
        d.port = t.port;
        if (mac) std::memcpy(d.mac, t.mac.data(), 6);
        d.interfaceByte2 = d.interfaceByte2b = t.interfaceByte2;
        popups::putInterface(d, t.interfaceIndex);
        d.interface172 = d.interface175 = nodes::interfaceByteOf(t.interfaceIndex);
        d.segmentByte = t.segmentByte;
        d.group = static_cast<std::uint16_t>(std::atoi(group.c_str()));
        d.cellFlag = 1;
        handle = open_(&d);
    } else {
        std::uint32_t interface = t.interfaceIndex;
        NETADDRESS agent = t.address;
        // A named service may be handled by another agent than the target, so the call can replace
        // the address, slot and interface. When it returns a negative number, slot and interface
        // stay those of the target.
        if (!def.service.empty()) {
            std::uint16_t a = 0, b = 0;
            std::uint32_t whole = 0;
            if (iSelectServiceAgent(static_cast<std::uint16_t>(segmentType), def.service.c_str(),
                                    &agent, &a, &b, &whole) >= 0) {
                slot = static_cast<std::uint8_t>(a);
                interface = whole;
            }
        }
        popups::stGROUP_POPUP d{};
        d.window = raw(panel);
        d.chart = rect16(chart);
        d.address = agent;
        d.group.assign(group);
        d.segmentType = static_cast<std::uint16_t>(segmentType);
        d.kindCode = static_cast<std::uint16_t>(t.kindCode);
        // The interface goes into a different field when a service is named, even if the selection
        // above failed.
        if (def.service.empty())
            popups::putInterface(d, interface);
        else
            d.serviceInterface = interface;
        d.slot = slot;
        d.port = t.port;
        if (mac) std::memcpy(d.mac, t.mac.data(), 6);
        std::uint8_t interfaceByte = nodes::interfaceByteOf(interface);
        // Narrowed to a byte after the subtraction: 1 gives 0, and 0 wraps to 255.
        d.interfaceLess1 = static_cast<std::uint8_t>(interfaceByte - 1);
        d.interfaceByte2 = d.interfaceByte2b = t.interfaceByte2;
        d.interface201 = d.interface204 = interfaceByte;
        d.segmentByte = t.segmentByte;
        d.distribution = static_cast<std::uint16_t>(def.group);
        d.cellFlag = 1;
        handle = open_(&d);
    }
    return handle > 0;
}

// The order matters: the cell is closed, the window detached and the waiting events run while the
// library's code is still loaded, because a call into it after unload would jump to unmapped
// memory. The owner is set by bOpenCell, so a cell that was not opened skips the detach.
void CMvStatisCell::vUnloadCell() {
    if (!library_.loaded()) return;
    if (handle > 0) close_(handle);
    if (owner_ != kNoWindow && IsWindow(owner_)) {
        detach_(raw(owner_));
        QApplication::processEvents();
    }
    library_.unload();
    handle = 0;
    owner_ = kNoWindow;
}

void CMvStatisCell::vMoveCell(const QRect& r) {
    if (handle <= 0) return;
    popups::stRECT16 at = rect16(r);
    move_(handle, 0, &at);
}

// A timed-out cell counts as shown, so it keeps its place in the row and gets its title and
// message, though it has no handle to move or click.
bool CMvStatisCell::bIsCellShown() const {
    return library_.loaded() && (handle > 0 || handle == kCellTimedOut);
}

// Takes a point in unscrolled panel coordinates and returns the area to repaint in the same ones.
// The area comes back for a click anywhere in an open cell, and is empty for a cell that is not
// open.
QRect CMvStatisCell::vClickCell(QPoint p) {
    if (handle <= 0) return {};
    if (title.contains(p)) titleClick_(handle, 1);
    if (!toggle.isEmpty() && toggle.contains(p)) {
        toggleState = 1 - toggleState;
        toggle_(handle, toggleState);
    }
    return toggle.united(chart);
}

void CMvStatisCell::paintCell() {
    if (handle > 0) paint_(handle, 0);
}

CMvSPanel::CMvSPanel(QWidget* parent)
    : CMvControlBar("Statistic panel", parent), scroll_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName("statisticPanel");
    IniFile ini = IniFile::load(homeFile("MIRVEL.INI"));
    // At least a pixel: cells are found by dividing by it.
    cellWidth_ = std::max(1, static_cast<int>(ini.getInt(kSection, "CellWidth", kDefaultCell)));
    cellHeight_ = static_cast<int>(ini.getInt(kSection, "CellHeight", kDefaultCell));
    vSetBarHeight(cellHeight_);
    scroll_->hide();
    scroll_->setRange(0, 0);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] {
        // While the panel is busy the cells are not moved here; vSetPanelTarget places them itself
        // once they are open.
        if (busy_) return;
        moveCells();
        update();
    });
    // A dragged thumb stops on whole cells.
    connect(scroll_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove || busy_) return;
        scroll_->setSliderPosition(
            ScrollSizes::thumbTrack(scroll_->sliderPosition(), cellWidth_, scroll_->maximum()));
    });
}

CMvSPanel::~CMvSPanel() {
    // Unloading a cell runs waiting events, which could reach this panel's handlers while its
    // cells are being destroyed; the flag makes those handlers return.
    busy_ = true;
    cells_.clear();
}

QRect CMvSPanel::cellRect(int k) const {
    return {k * cellWidth_, 0, cellWidth_, cellHeight_};
}

// Creates the cells from numbered keys that start at 1, with one set of keys for segment type 3
// and another for other types. The first bad definition shows a message and ends the list, and the
// cells before it stay in use.
bool CMvSPanel::bBuildCells(int segmentType) {
    // Set before anything can fail, so that a faulty INI file is reported once and not again for
    // each new target.
    built_ = true;
    IniFile ini = IniFile::load(homeFile("MIRVEL.INI"));
    bool ring = segmentType == 3;
    long count = ini.getInt(kSection, ring ? "TotalTRCells" : "TotalEnetCells", 0);
    for (long k = 1; k <= count; ++k) {
        std::string value =
            ini.getString(kSection, strprintf(ring ? "TRCell%ld" : "EnetCell%ld", k));
        auto d = parseCellDefinition(value);
        // A definition only names the key, in the same section, that holds its entry points, so
        // several cells can share one list. Recorder cells read the key in capitals, however the
        // definition spells it.
        std::string entries =
            d ? ini.getString(kSection, d->recorder() ? "RECORDER" : d->entriesKey)
                    .substr(0, kEntriesLimit)
              : "";
        auto cell = std::make_unique<CMvStatisCell>();
        if (!d || entries.empty() ||
            !cell->bInitCell(*d, fields(entries, 8), cellRect(static_cast<int>(cells_.size())))) {
            messageBox(0, kInvalid, "MIRVEL", MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        cells_.push_back(std::move(cell));
    }
    return !cells_.empty();
}

// Makes an object the panel's target and reopens the cells it affects. Cells that are open and
// already on the same target are left alone, which spares closing and opening them when the same
// object is set again.
void CMvSPanel::vSetPanelTarget(const CMvObject& t, int segmentType) {
    if (busy_) return;
    busy_ = true;
    CellTarget old = target_;
    CellTarget fresh;
    bool ring = segmentType == 3;
    fresh.objectKind = t.objectKind;
    if (t.objectKind == 0) {
        fresh.address = t.address;
        fresh.kindCode = ring ? 7 : 10;
    } else {
        fresh.address = t.agent;
        fresh.mac = t.nodeMac;
        fresh.port = t.objectKind == 2 ? t.port : 0;
        fresh.kindCode = ring ? 9 : t.objectKind == 2 ? 1 : (t.hubFamily == 1 ? 11 : 8);
    }
    fresh.interfaceIndex = t.interfaceIndex;
    fresh.interfaceByte2 = t.interfaceByte2;
    fresh.word = t.location;
    fresh.slot = t.slot;
    fresh.hubSlot = t.hubSlot;
    fresh.segmentByte = t.segmentByte;
    if (bIsNetAddressNull(&fresh.address)) {
        if (!ring) {
            // The cells stay on their old target; the panel forgets it, so that the next
            // target opens them afresh.
            target_ = CellTarget{};
            // A default target starts with interface 1, so the forgotten one is set apart with 0.
            target_.interfaceIndex = 0;
            busy_ = false;
            return;
        }
        // For segment type 3 the previous agent address stands in for a missing one, so the
        // comparison below comes down to the MAC address.
        fresh.address = old.address;
    }
    target_ = fresh;
    // Segment type 0 builds nothing and leaves built_ unset, so a later target with a real type
    // can still choose its set of cells.
    if (!built_ && segmentType != 0) bBuildCells(segmentType);
    for (std::size_t k = 0; k < cells_.size(); ++k) {
        CMvStatisCell& c = *cells_[k];
        bool same = ring ? bIsSameNetAddress(&old.address, &fresh.address) && old.mac == fresh.mac
                         : bIsSameNetAddress(&old.address, &fresh.address) &&
                               old.interfaceByte2 == fresh.interfaceByte2 &&
                               old.interfaceIndex == fresh.interfaceIndex &&
                               old.slot == fresh.slot && old.port == fresh.port;
        // A cell with a handle of 0 or below is tried again even for an unchanged target, so one
        // that timed out gets another chance when the target is set again.
        if (c.handle >= 1 && same) continue;
        c.bOpenCell(fresh, segmentType, window());
        update(cellRect(static_cast<int>(k)));
    }
    busy_ = false;
    // The layout comes first because a new range can clamp the scroll value, which moveCells then
    // applies.
    vLayoutPanel();
    moveCells();
}

// Tells the libraries where their charts are after scrolling: with cells of 160 and a scroll value
// of 160, the second cell's chart moves from x 164 to 4.
void CMvSPanel::moveCells() {
    int dx = -scroll_->value();
    for (auto& c : cells_)
        if (c->bIsCellShown()) c->vMoveCell(c->chart.translated(dx, 0));
}

// The last shown cell sets the length of the row; hidden cells before it keep their gap, and those
// after it take no room. Four shown cells of 160 need 640, so a panel 400 wide scrolls from 0 to
// 240. With none shown, the bar and height stay as they were.
void CMvSPanel::vLayoutPanel() {
    if (cells_.empty()) return;
    int last = -1;
    for (int k = 0; k < cellCount(); ++k)
        if (cells_[static_cast<std::size_t>(k)]->bIsCellShown()) last = k;
    if (last < 0) return;
    int needed = (last + 1) * cellWidth_;
    int bar = drawRes().horizontalScrollHeight();
    if (width() < needed) {
        // The scroll bar lies below the cells, so the panel grows by its height and the charts
        // keep theirs.
        vSetBarHeight(cellHeight_ + bar);
        scroll_->setRange(0, needed - width());
        scroll_->setPageStep(cellWidth_);
        scroll_->setSingleStep(cellWidth_);
        scroll_->setGeometry(0, cellHeight_, width(), bar);
        scroll_->show();
    } else {
        vSetBarHeight(cellHeight_);
        scroll_->setRange(0, 0);
        scroll_->hide();
    }
}

void CMvSPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (busy_) return;
    vLayoutPanel();
    moveCells();
}

void CMvSPanel::paintEvent(QPaintEvent* e) {
    QPainter dc(this);
    paintBar(dc);
    const CDrawRes& res = drawRes();
    dc.translate(-scroll_->value(), 0);
    // The clip moves opposite to the painter, so that it can be compared with the unscrolled cell
    // rectangles.
    QRect clip = e->rect().translated(scroll_->value(), 0);
    for (int k = 0; k < cellCount(); ++k) {
        CMvStatisCell& c = *cells_[static_cast<std::size_t>(k)];
        if (!cellRect(k).intersects(clip) || !c.bIsCellShown()) continue;
        dc.fillRect(cellRect(k).adjusted(1, 1, -1, -1), res.faceBrush().color().darker(104));
        dc.fillRect(c.title, res.shadowBrush());
        if (!c.toggle.isEmpty()) dc.fillRect(c.toggle, res.shadowBrush());
        dc.setFont(res.font(FontSlot::ToolBar));
        dc.setPen(res.buttonHighlight());
        dc.drawText(c.title, Qt::AlignCenter, QString::fromStdString(c.def.title));
        if (!c.toggle.isEmpty()) {
            QIcon icon = ui::suiteIcon(
                QString::fromStdString(c.toggleState ? c.def.toggle1 : c.def.toggle0));
            icon.paint(&dc, c.toggle.adjusted(1, 1, -1, -1));
        }
        if (c.handle == kCellTimedOut) {
            QRect upper(c.chart.left(), c.chart.top(), c.chart.width(), c.chart.height() / 2);
            res.vDrawClippedText("  Time Out", upper, dc);
        } else {
            c.paintCell();
        }
    }
}

// With the bar at 240 and cells of 160, a double click at x 100 is at 340 in the row and so in
// cell 2, the third. The area to repaint is shifted back before update(), which takes widget
// coordinates.
void CMvSPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (busy_) return;
    QPoint p = e->position().toPoint() + QPoint(scroll_->value(), 0);
    int k = p.x() / cellWidth_;
    if (k < 0 || k >= cellCount()) return;
    QRect area = cells_[static_cast<std::size_t>(k)]->vClickCell(p);
    if (!area.isEmpty()) update(area.translated(-scroll_->value(), 0));
}

}  // namespace veltrx::nodeview
