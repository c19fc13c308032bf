#include "report_manager/report_list.h"

#include <QCursor>
#include <QGuiApplication>

#include <ctime>

#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "services/collections/nevska.h"
#include "services/collections/zorvat.h"

namespace veltrx::zeda {
namespace {

using collections::stJOBENTRY;

constexpr std::size_t kEntrySize = sizeof(stJOBENTRY);

constexpr int kDeviceTextSize = 60;
constexpr int kTargetTextSize = 40;
constexpr int kCellPoints = 9;
const QColor kCellBackground(0xC0, 0xC0, 0xC0);
// Mid grey dark enough for the bold white text to read (about 5:1).
const QColor kSelectedBackground(0x70, 0x70, 0x70);
const QColor kGridLines(0xFF, 0xFF, 0xFF);

const char* const kHeaders[] = {"Description", "Device", "Target", "Start", "End", "Status"};

}  // namespace

// The waits of a long list read show the busy cursor.
void vBeginWaitCapture() {
    if (qGuiApp) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void vEndWaitCapture() {
    if (qGuiApp) QGuiApplication::restoreOverrideCursor();
}

namespace {

// The busy cursor for a scope: it goes back on every way out.
class WaitCapture {
  public:
    WaitCapture() { vBeginWaitCapture(); }
    ~WaitCapture() { vEndWaitCapture(); }
    WaitCapture(const WaitCapture&) = delete;
    WaitCapture& operator=(const WaitCapture&) = delete;
};

}  // namespace

std::string vFormatDateTime(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (seconds < 0 || !::localtime_r(&t, &tm)) return {};
    return strprintf("%02d/%02d/%02d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100,
                     tm.tm_hour, tm.tm_min, tm.tm_sec);
}

const char* statusText(std::uint16_t status) {
    switch (status) {
        case collections::kInProgress:
            return "In Progress";
        case collections::kPaused:
            return "Paused";
        case collections::kStopped:
            return "Stopped";
        case collections::kExpired:
            return "Expired";
        default:
            return "Completed";
    }
}

CZedaView::CZedaView(ui::GridModel& grid) : grid_(grid) {
    grid_.setSelectionLook(Qt::white, kSelectedBackground, true);
    grid_.setGridColor(kGridLines);
}

CZedaView::~CZedaView() {
    freeList();
}

void CZedaView::status(int pane, const QString& text) {
    if (onStatus) onStatus(pane, text);
}

int CZedaView::entryCount() const {
    if (!lock_ || !*lock_) return 0;
    std::uint16_t n = lock_->view().le16(0).value_or(0);
    return static_cast<int>(std::min<std::size_t>(n, lock_->size() / kEntrySize));
}

stJOBENTRY* CZedaView::entryRecord(int i) const {
    if (i < 0 || i >= entryCount()) return nullptr;
    return lock_->record<stJOBENTRY>(static_cast<std::size_t>(i) * kEntrySize);
}

std::optional<stJOBENTRY> CZedaView::entry(int i) const {
    if (const stJOBENTRY* e = entryRecord(i)) return *e;
    return std::nullopt;
}

std::optional<int> CZedaView::entryOfId(std::uint32_t id) const {
    for (int i = 0; i < entryCount(); ++i)
        if (entry(i)->dwReportId == id) return i;
    return std::nullopt;
}

std::vector<stJOBENTRY> CZedaView::reports() const {
    std::vector<stJOBENTRY> out;
    for (int i = 0; i < entryCount(); ++i) out.push_back(*entry(i));
    return out;
}

void CZedaView::takeBlock(OwnedBlock block) {
    freeList();
    block_ = std::move(block);
    lock_.emplace(block_);
    // A list that cannot be locked is of no use: it goes at once.
    if (!*lock_) freeList();
}

void CZedaView::freeList() {
    lock_.reset();
    block_.reset();
}

void CZedaView::refreshStates() {
    for (int i = 0; i < entryCount(); ++i) {
        stJOBENTRY* e = entryRecord(i);
        if (e->wStatus == collections::kCompleted || e->wStatus == collections::kExpired) continue;
        int live = iGetJobState(0, e->dwReportId, 0);
        if (live > 0) e->wStatus = static_cast<std::uint16_t>(live);
    }
}

void CZedaView::vSetGridHeader() {
    std::vector<QString> headers(std::begin(kHeaders), std::end(kHeaders));
    headers.insert(headers.end(), {"DBID", "StartTime", "EndTime"});
    grid_.setColumns(headers, kIdColumn);
    for (int c = 0; c < kIdColumn; ++c) grid_.setHeaderBold(c, true);
}

ui::GridRow CZedaView::vFormatGridRow() {
    ui::GridRow row;
    row.background = kCellBackground;
    row.textColor = Qt::black;
    row.font.setPointSize(kCellPoints);
    row.cells.resize(kColumnCount);
    return row;
}

void CZedaView::vFillGridRow(int i) {
    const stJOBENTRY& e = *entryRecord(i);
    char device[kDeviceTextSize] = {}, target[kTargetTextSize] = {};
    vFormatJobField(&e.byKind, device, kDeviceTextSize, target, kTargetTextSize);
    ui::GridRow row = vFormatGridRow();
    row.key = std::to_string(e.dwReportId.get());
    auto text = [](std::string_view s) { return QString::fromStdString(printable(s)); };
    row.cells[kDescriptionColumn].text = text(e.szDescription.view());
    row.cells[kDeviceColumn].text = text(device);
    row.cells[kTargetColumn].text = text(target);
    row.cells[kStartColumn].text = QString::fromStdString(vFormatDateTime(e.lStart));
    row.cells[kEndColumn].text = QString::fromStdString(vFormatDateTime(e.lEnd));
    row.cells[kStatusColumn].text = statusText(e.wStatus);
    row.cells[kIdColumn].text =
        QString::fromStdString(strprintf("%lu", static_cast<unsigned long>(e.dwReportId.get())));
    row.cells[kStartTimeColumn] = {QString::number(e.lStart.get()), {}, true};
    row.cells[kEndTimeColumn] = {QString::number(e.lEnd.get()), {}, true};
    grid_.insertRow(grid_.rows(), std::move(row));
}

void CZedaView::vFillReportGrid() {
    WaitCapture wait;
    if (!block_) {
        HGLOBAL h = kNoBlock;
        if (iGetJobList(0, 0, &h) == 0 && h != kNoBlock) {
            takeBlock(OwnedBlock(h));
            refreshStates();
        }
    }
    vSetGridHeader();
    for (int i = 0; i < entryCount(); ++i) vFillGridRow(i);
    status(1, QString::fromStdString(strprintf("Entries = %d", entryCount())));
}

void CZedaView::vRedrawGrid() {
    if (sortColumn_ >= 0) grid_.setHeaderUnderline(sortColumn_, false);
    if (grid_.rows() > 0) grid_.removeRows(0, grid_.rows());
    selected_ = -1;
    findPos_ = -1;
    sortColumn_ = -1;
    current_ = 0;
}

bool CZedaView::reread() {
    HGLOBAL h = kNoBlock;
    if (iGetJobList(0, 0, &h) != 0 || h == kNoBlock) return false;
    takeBlock(OwnedBlock(h));
    refreshStates();
    vRedrawGrid();
    vFillReportGrid();
    return true;
}

void CZedaView::vHighlightRow(int row) {
    if (row >= 0 && row < grid_.rows()) grid_.setSelected(row, true);
}

void CZedaView::vUnhighlightRow(int row) {
    if (row >= 0 && row < grid_.rows()) grid_.setSelected(row, false);
}

void CZedaView::select(int row) {
    if (selected_ >= 0) vUnhighlightRow(selected_);
    selected_ = row;
    if (row >= 0) vHighlightRow(row);
}

void CZedaView::OnGridClick(int row) {
    if (row < 0 || row >= grid_.rows()) return;
    current_ = row;
    select(row == selected_ ? -1 : row);
}

void CZedaView::OnGridDblClick(int column, int row) {
    if (column == kRowHeaderColumn || column == kDeviceColumn) {
        status(0, "GAVO-011: Sort: Unable to sort this column");
        return;
    }
    status(0, {});
    if (row != kHeaderRow || column == sortColumn_ || column < 0 || column >= kIdColumn) return;
    select(-1);
    if (sortColumn_ >= 0) grid_.setHeaderUnderline(sortColumn_, false);
    grid_.setHeaderUnderline(column, true);
    sortColumn_ = column;
    bSortGridByColumn(column);
}

bool CZedaView::bSortGridByColumn(int column) {
    if (column < 0 || column >= kIdColumn) return false;
    int key = column == kStartColumn ? kStartTimeColumn
              : column == kEndColumn ? kEndTimeColumn
                                     : column;
    grid_.sortRows({{key, false}});
    return true;
}

bool CZedaView::bFindNextReport(bool down, bool wholeWord, bool matchCase, const QString& text) {
    int n = grid_.rows();
    int start, last, step;
    if (down) {
        start = findPos_ >= 0 ? findPos_ + 1 : current_;
        last = n - 1;
        step = 1;
    } else {
        // Upwards from the row above the last match, or from the bottom without one; a
        // match on the first row leaves nothing above it, and the search does not wrap.
        bool had = findPos_ >= 0;
        if (had) --findPos_;
        start = had ? findPos_ : n - 1;
        last = 0;
        step = -1;
    }
    QString wanted = matchCase ? text : text.toUpper();
    for (int r = start; n > 0 && r >= 0 && r < n && (down ? r <= last : r >= last); r += step) {
        QString description = grid_.cellText(r, kDescriptionColumn);
        if (!matchCase) description = description.toUpper();
        if (wholeWord ? description == wanted : description.contains(wanted)) {
            current_ = r;
            findPos_ = r;
            select(r);
            if (onCurrentRow) onCurrentRow(r);
            status(0, "Find: Successful");
            return true;
        }
    }
    select(-1);
    findPos_ = -1;
    current_ = 0;
    if (onCurrentRow && n > 0) onCurrentRow(0);
    status(0, "GAVO-012: Find: Unable to match string with Description");
    return false;
}

std::optional<stJOBENTRY> CZedaView::selectedReport() const {
    if (selected_ < 0 || selected_ >= grid_.rows() || !block_) return std::nullopt;
    bool ok = false;
    unsigned long id = grid_.cellText(selected_, kIdColumn).toULong(&ok);
    if (!ok) return std::nullopt;
    auto i = entryOfId(static_cast<std::uint32_t>(id));
    if (!i) return std::nullopt;
    return entry(*i);
}

bool CZedaView::OnUpdateReportCmd(int command) const {
    switch (command) {
        case kDeleteAll:
        case kFindReport:
        case kUpdateStatus:
            return grid_.rows() > 0;
        case kDisplayReport:
        case kDeleteReport:
        case kSaveAs:
        case kViewParams:
        case kCreateFromCopy:
            return selectedReport().has_value();
        case kStopCollection:
        case kPauseCollection: {
            auto r = selectedReport();
            return r && r->wStatus == collections::kInProgress;
        }
        case kResumeCollection: {
            auto r = selectedReport();
            return r && (r->wStatus == collections::kPaused || r->wStatus == collections::kStopped);
        }
        default:
            return true;
    }
}

void CZedaView::changeEntry(std::uint32_t id, const std::function<void(stJOBENTRY&)>& change,
                            std::initializer_list<std::pair<int, QString>> cells) {
    auto i = entryOfId(id);
    if (!i) return;
    change(*entryRecord(*i));
    QString key = QString::number(id);
    for (int r = 0; r < grid_.rows(); ++r)
        if (grid_.cellText(r, kIdColumn) == key) {
            for (const auto& [column, text] : cells) grid_.setCellText(r, column, text);
            grid_.rowChanged(r);
        }
}

void CZedaView::setStatus(std::uint32_t id, std::uint16_t status) {
    changeEntry(id, [status](stJOBENTRY& e) { e.wStatus = status; },
                {{kStatusColumn, statusText(status)}});
}

void CZedaView::setEnd(std::uint32_t id, std::int32_t end) {
    changeEntry(id, [end](stJOBENTRY& e) { e.lEnd = end; },
                {{kEndColumn, QString::fromStdString(vFormatDateTime(end))},
                 {kEndTimeColumn, QString::number(end)}});
}

}  // namespace veltrx::zeda
