#include "alarms/alarm_rows.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "platform/core/diagnostics.h"
#include "platform/core/netaddress.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/ui/colors.h"
#include "services/traps/bildorn.h"

namespace veltrx::alarms {
namespace {

constexpr std::uint32_t kFrom1899 = 2'209'075'200u;  // seconds from 1899-12-31 to 1970-01-01
constexpr int kMaxHistory = 753;                     // records that stay below 64 KB
constexpr int kMaxSeverity = traps::kSeverityCount - 1;
constexpr const char* kRecentOnly = "Only most recent alarms are loaded";

// A cell text that cannot shift cells or lines: controls become blanks.
QString cellText(std::string_view bytes) {
    // Most device text is plain ASCII, which needs no second look.
    bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
    if (plain) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromStdString(printable(bytes));
}

}  // namespace

std::int64_t convertTrapTime(std::int32_t t) {
    if (t < 0) return static_cast<std::uint32_t>(static_cast<std::uint32_t>(t) - kFrom1899);
    return t;
}

QString CMySpread::timeText(std::int64_t converted) const {
    // Traps come in bursts of one second: its text is made once.
    if (converted != lastTime_ || lastTimeText_.isNull()) {
        lastTime_ = converted;
        lastTimeText_ = cellText(formatTrapTime(converted));
    }
    return lastTimeText_;
}

std::string formatTrapTime(std::int64_t converted) {
    std::time_t t = static_cast<std::time_t>(converted);
    std::tm local{};
    localtime_r(&t, &local);
    return strprintf("%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                     local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
}

int iCompareTabField(int n, std::string_view a, std::string_view b) {
    auto field = [n](std::string_view s) {
        for (int i = 1; i < n; ++i) {
            std::size_t tab = s.find('\t');
            s = tab == std::string_view::npos ? std::string_view{} : s.substr(tab + 1);
        }
        return s.substr(0, s.find('\t'));
    };
    std::string_view x = field(a), y = field(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (x[i] != y[i])
            return static_cast<unsigned char>(x[i]) - static_cast<unsigned char>(y[i]);
    return x.size() == y.size() ? 0 : x.size() > y.size() ? 1 : -1;
}

CMySpread::CMySpread(ui::GridModel& grid, AlarmSettings settings, SeverityTables severities,
                     DeviceName deviceName)
    : grid_(grid),
      settings_(std::move(settings)),
      severities_(std::move(severities)),
      deviceName_(std::move(deviceName)) {}

void CMySpread::layOut() {
    std::vector<QString> headers;
    for (const AlarmColumn& c : settings_.columns)
        headers.push_back(QString::fromStdString(c.header));
    for (const char* h : {"Rank", "Time", "Help", "Id", "Raw time"}) headers.emplace_back(h);
    grid_.setGridColor(ui::colorFromRef(settings_.gridColor));
    grid_.setColumns(headers, settings_.visible());
    // One font for every row, shared by them.
    rowFont_ = QFont(QString::fromStdString(settings_.fontName), settings_.fontSize);
    rowFont_.setBold(settings_.fontBold);
    byKey_.clear();
    stored_.clear();
    incomingSort_ = 0;
}

void CMySpread::setFilter(bool filtered, std::vector<std::string> addresses) {
    filtered_ = filtered;
    filter_ = std::move(addresses);
}

std::string CMySpread::mergeKey(const AlarmText& a) const {
    return a.typeText + '\t' + a.address;
}

std::vector<ui::GridCell> CMySpread::cellsOf(const AlarmText& a) const {
    std::vector<ui::GridCell> cells;
    cells.reserve(settings_.columns.size() + 5);
    for (const AlarmColumn& c : settings_.columns) {
        ui::GridCell cell;
        switch (c.kind) {
            case ColumnKind::NetAddr:
                cell.text = cellText(a.address);
                break;
            case ColumnKind::HostName:
                cell.text = cellText(a.hostName.empty() ? a.address : a.hostName);
                break;
            case ColumnKind::Severity:
                cell.text = cellText(a.severityLabel);
                break;
            case ColumnKind::TrapDesc:
                cell.text = cellText(a.description);
                break;
            case ColumnKind::TimeDate:
                cell.text = timeText(a.converted);
                break;
            case ColumnKind::TrapType:
                cell.text = cellText(a.typeText);
                break;
            case ColumnKind::TrapCount:
                cell.text = "1";
                cell.integer = true;
                break;
        }
        cells.push_back(std::move(cell));
    }
    int rank = a.severity >= 0 && a.severity <= kMaxSeverity
                   ? severities_.ranks[static_cast<std::size_t>(a.severity)]
                   : 0;
    for (long long v : {static_cast<long long>(rank), static_cast<long long>(a.converted),
                        static_cast<long long>(a.helpContext), static_cast<long long>(a.trapId),
                        static_cast<long long>(a.rawTime)})
        cells.push_back({QString::number(v), {}, true});
    return cells;
}

void CMySpread::newRow(int at, const AlarmText& a) {
    ui::GridRow row;
    row.cells = cellsOf(a);
    bool hasColor = a.severity >= 0 && a.severity <= kMaxSeverity;
    QColor severityColor =
        hasColor ? ui::colorFromRef(severities_.colors[static_cast<std::size_t>(a.severity)])
                 : QColor(Qt::black);
    row.textColor = settings_.colorEntireRow && hasColor ? severityColor : QColor(Qt::black);
    row.background = ui::colorFromRef(settings_.background);
    row.font = rowFont_;
    if (!settings_.colorEntireRow && hasColor)
        for (std::size_t c = 0; c < settings_.columns.size(); ++c)
            if (settings_.columns[c].colored) row.cells[c].color = severityColor;
    if (settings_.trapCountPosition) row.key = mergeKey(a);
    ui::GridRow& added = grid_.insertRow(at, std::move(row));
    if (settings_.trapCountPosition) byKey_.emplace(added.key, &added);
    if (a.storeRow) stored_[&added].push_back(a.storeRow);
}

void CMySpread::merge(int r, const AlarmText& a, bool live) {
    ui::GridRow& row = grid_.row(r);
    if (a.storeRow) stored_[&row].push_back(a.storeRow);
    auto cell = [&](int position) -> ui::GridCell& {
        return row.cells[static_cast<std::size_t>(position - 1)];
    };
    if (settings_.trapCountPosition)
        cell(settings_.trapCountPosition).text =
            QString::number(cell(settings_.trapCountPosition).text.toInt() + 1);
    if (int p = settings_.positionOf(ColumnKind::TimeDate)) cell(p).text = timeText(a.converted);
    row.cells[static_cast<std::size_t>(timeColumn())].text = QString::number(a.converted);
    if (int p = settings_.positionOf(ColumnKind::TrapDesc); p && live && !a.description.empty())
        cell(p).text = cellText(a.description);
    grid_.rowChanged(r);
}

int CMySpread::iCompareSortKey(int r, const AlarmText& a) const {
    int c = incomingSort_;
    if (c <= 0 || c > settings_.visible()) return 1;
    auto three = [](auto x, auto y) { return x > y ? 2 : x == y ? 1 : 0; };
    const ui::GridRow& row = grid_.row(r);
    switch (settings_.columns[static_cast<std::size_t>(c - 1)].kind) {
        case ColumnKind::Severity: {
            unsigned rank = a.severity >= 0 && a.severity <= kMaxSeverity
                                ? severities_.ranks[static_cast<std::size_t>(a.severity)]
                                : 0;
            return three(rank, row.cells[static_cast<std::size_t>(rankColumn())].text.toUInt());
        }
        case ColumnKind::TimeDate:
            return three(static_cast<std::int32_t>(a.converted),
                         static_cast<std::int32_t>(
                             row.cells[static_cast<std::size_t>(timeColumn())].text.toLongLong()));
        default: {
            std::vector<ui::GridCell> mine = cellsOf(a);
            int d = ui::compareCells(mine[static_cast<std::size_t>(c - 1)],
                                     row.cells[static_cast<std::size_t>(c - 1)]);
            return d > 0 ? 2 : d == 0 ? 1 : 0;
        }
    }
}

int CMySpread::iPlaceTrapRow(int& out, const AlarmText& a) {
    int n = grid_.rows();
    bool sorted = settings_.sortIncomingTrap && incomingSort_ > 0;
    if ((!settings_.trapCountPosition && !settings_.sortIncomingTrap) || n == 0) {
        out = 0;
        return kInsert;
    }
    int k = -1;
    if (settings_.trapCountPosition) {
        auto it = byKey_.find(mergeKey(a));
        if (it != byKey_.end()) k = grid_.positionOf(*it->second);
    }
    int p = n;
    if (sorted)
        for (int i = 0; i < n; ++i) {
            int c = iCompareSortKey(i, a);
            if (c == 2 || (c == 1 && (k < 0 || i == k))) {
                p = i;
                break;
            }
        }
    if (k >= 0) {
        out = sorted && p != k ? grid_.moveRow(k, p) : k;
        return kMerge;
    }
    out = sorted ? p : 0;
    return kInsert;
}

int CMySpread::place(const AlarmText& a, bool live) {
    int r = 0;
    if (iPlaceTrapRow(r, a) == kMerge)
        merge(r, a, live);
    else
        newRow(r, a);
    return r;
}

void CMySpread::rowsRemoved() {
    byKey_.clear();
    std::unordered_map<const ui::GridRow*, std::vector<std::int64_t>> kept;
    for (int r = 0; r < grid_.rows(); ++r) {
        const ui::GridRow* row = &grid_.row(r);
        if (auto it = stored_.find(row); it != stored_.end())
            kept.emplace(row, std::move(it->second));
        if (settings_.trapCountPosition) byKey_.emplace(row->key, &grid_.row(r));
    }
    stored_ = std::move(kept);
}

std::span<const std::int64_t> CMySpread::storedRows(int r) const {
    auto it = stored_.find(&grid_.row(r));
    return it == stored_.end() ? std::span<const std::int64_t>{} : std::span(it->second);
}

void CMySpread::vAddIncomingTrap(HGLOBAL handle) {
    AlarmText a;
    bool shown = readIncomingTrap(handle, a);
    vFreeTrap(handle);  // the store's again, on every path
    if (shown) place(a, true);
}

bool CMySpread::readIncomingTrap(HGLOBAL handle, AlarmText& a) const {
    BlockLock lock(handle);
    const auto* trap = lock.record<stBILDORN_TRAP>(0);
    if (!trap) return false;
    NETADDRESS source{};
    if (!bGetTrapSource(trap, &source)) return false;
    a.address = formatAddress(source);
    if (filtered_ && std::find(filter_.begin(), filter_.end(), a.address) == filter_.end())
        return false;
    a.hostName = deviceName_ ? deviceName_(a.address) : std::string();
    a.severity = iGetTrapSeverity(trap);
    a.severityLabel = a.severity <= kMaxSeverity ? severities_.labels[a.severity] : "N/A";
    char text[traps::kTrapTextSize] = {};
    vGetTrapDescription(handle, sizeof text, text);
    a.description = text;
    a.typeText = iGetTrapTypeText(trap, text, sizeof text) > 0 ? std::string(text) : "N/A";
    a.rawTime = lGetTrapTime(trap);
    a.converted = convertTrapTime(a.rawTime);
    a.helpContext = iGetTrapNumberA(trap);
    a.trapId = iGetTrapNumberB(trap);
    a.storeRow = lGetTrapRow(trap);
    return true;
}

void CMySpread::vLoadHistory() {
    if (!filtered_) return;
    for (const std::string& address : filter_) vLoadAddressHistory(address);
}

void CMySpread::vLoadAddressHistory(const std::string& address) {
    NETADDRESS parsed{};
    vClearNetAddress(&parsed);
    if (!bParseNetAddress(&parsed, address.c_str())) return;
    TRAPQUERY query;
    query.kind = traps::kQueryHistory;
    query.addressCount = 1;
    query.addresses = &parsed;
    int n = iQueryTrapList(&query, 0, nullptr);
    if (n <= 0) return;
    if (n > kMaxHistory) {
        if (onStatus) onStatus(kRecentOnly);
        n = kMaxHistory;
    }
    std::vector<TRAPHISTREC> records(static_cast<std::size_t>(n));
    int got = iQueryTrapList(&query, n, records.data());
    std::string text = formatAddress(parsed);
    std::string host = deviceName_ ? deviceName_(text) : std::string();
    for (int i = 0; i < got && i < n; ++i) {
        const TRAPHISTREC& r = records[static_cast<std::size_t>(i)];
        AlarmText a;
        a.address = text;
        a.hostName = host;
        a.severity = r.severity;
        char label[traps::kSeverityLabelSize] = {};
        vGetSeverityLabel(a.severity, label);
        a.severityLabel = label;
        a.description = std::string(r.description.view());
        a.typeText = a.description;  // the stored record holds no type text
        a.rawTime = r.time;
        a.converted = convertTrapTime(a.rawTime);
        a.trapId = r.trapId;
        a.storeRow = r.row;
        place(a, false);
    }
}

void vReloadTraps(CMySpread& rows) {
    rows.grid().clear();
    rows.rowsRemoved();
    rows.vLoadHistory();
}

}  // namespace veltrx::alarms
