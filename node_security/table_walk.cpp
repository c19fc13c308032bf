#include "node_security/table_walk.h"

#include <cstring>

#include "agent_server/agent_srv.h"
#include "node_security/varbind_iter.h"
#include "platform/core/diagnostics.h"
#include "platform/core/objectid.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "services/links/melpor.h"
#include "services/mib/fentor.h"
#include "services/mib/reply_view.h"
#include "services/mib/value_text.h"
#include "translator/request_block.h"

namespace veltrx::kestova {

// The tool names its objects without the hub's profile, so no request waits for an
// identification.
constexpr int kNoProfile = 1;
namespace {

using namespace veltrx::xltr;

const QColor kIntegerCell(192, 192, 192);
constexpr std::size_t kValueTextSize = 256;
constexpr std::size_t kLinkTextSize = 128;

bool contains(const char* name, const char* part) {
    return std::strstr(name, part) != nullptr;
}

bool isObjectIdentifier(int type) {
    return type == XT_OID || type == XT_OIDBUF || type == XT_OID32;
}

// The sub-identifiers of an identifier field as replies store it.
ObjectId oidOf(int type, ByteView field) {
    ObjectId id;
    std::size_t at = type == XT_OIDBUF ? 2 : 0;
    std::size_t n = field.le16(at).value_or(0);
    for (std::size_t i = 0; i < n; ++i) {
        auto v = type == XT_OID32 ? field.le32(at + 2 + 4 * i)
                                  : std::optional<std::uint32_t>(field.le16(at + 2 + 2 * i));
        if (!v) break;
        id.push_back(*v);
    }
    return id;
}

// The bytes of a value, without a counted field's length.
ByteView contentOf(const stOBJECTDESC& d, ByteView field) {
    if (d.valueType == XT_VAROCTETS || d.valueType == XT_VARSTRING)
        return mib::countedBytes(field).value_or(ByteView());
    return field;
}

}  // namespace

std::optional<std::string> addressCellText(const stOBJECTDESC& d, ByteView field,
                                           AddressKind kind) {
    if (d.valueType == XT_NETADDRESS) {
        if (field.u8(0).value_or(0) != 1 || !field.fits(1, 4)) return std::nullopt;
        const std::uint8_t* b = field.data() + 1;
        return strprintf("%03d.%03d.%03d.%03d", b[0], b[1], b[2], b[3]);
    }
    if (!contains(d.name, "NetAddr")) return std::nullopt;
    ByteView v = contentOf(d, field);
    if (kind == AddressKind::Ip && v.size() >= 4)
        return strprintf("%03d.%03d.%03d.%03d", v.data()[0], v.data()[1], v.data()[2], v.data()[3]);
    if (kind == AddressKind::Ipx && v.size() >= 10) {
        const std::uint8_t* b = v.data();
        return strprintf("%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4],
                         b[5], b[6], b[7], b[8], b[9]);
    }
    return std::nullopt;
}

CTableWalk::CTableWalk(ui::GridModel& grid, CAgentSrv& agent, HGLOBAL desc, HWND replyWindow,
                       Hooks hooks)
    : grid_(grid),
      agent_(agent),
      desc_(desc),
      replyWindow_(replyWindow),
      hooks_(std::move(hooks)),
      replyMessage_(RegisterWindowMessage(kTableReplyMessage)) {}

void CTableWalk::vSetUpColumns() {
    BlockLock b(desc_);
    TableDescView d = readTableDesc(b.view());
    if (!d) return;
    std::vector<QString> headers;
    widest_.clear();
    for (const TBLCOLUMN& column : d.columns) {
        std::string_view label = column.szLabel.view();
        headers.push_back(QString::fromStdString(printable(label)));
        widest_.emplace_back(label);
    }
    grid_.setColumns(headers, static_cast<int>(headers.size()));
    keysStale_ = true;
}

int CTableWalk::sendRange(const TBLDESC& d, const char* names, int count, std::uint16_t* id) {
    return agent_.iSendRangeRequest(nullptr, static_cast<std::uint16_t>(replyMessage_), names,
                                    count, nullptr, RK_RANGEWALK, &d.head.ibStart, &d.head.ibEnd,
                                    id, 1, 1, kNoProfile, replyWindow_);
}

int CTableWalk::iStartWalk() {
    BlockLock b(desc_);
    const auto* d = b.record<TBLDESC>();
    if (!d) return -1;
    std::string names(d->szGroup1.view());
    group1Rows_ = 0;
    return sendRange(*d, names.c_str(), d->wGroup1Count, &group1Id_);
}

void CTableWalk::fail(HGLOBAL reply) {
    if (hooks_.enableValidate) hooks_.enableValidate(true);
    if (reply != kNoBlock) vFreeSnmpHandle(reply);
    stampUpdate();
    if (hooks_.redrawStrip) hooks_.redrawStrip();
}

LRESULT CTableWalk::OnTableReply(std::uint16_t status, std::uint16_t requestId, HGLOBAL h) {
    lastStatus_ = status;
    bool overflow = isAreaFull(status);
    // Past the agent's last object after rows: the table is complete.
    bool ranOffTheEnd = status == AS_ERR_SNMP;
    if (h == kNoBlock || (status != 0 && !overflow && !ranOffTheEnd)) {
        // The walk has ended; its rows stay.
        if (requestId && requestId == group1Id_) group1Id_ = 0;
        if (requestId && requestId == group2Id_) group2Id_ = 0;
        fail(h);
        return 0;
    }
    if (overflow) debugOutput("Table Overflow!\n");
    bool group1 = requestId != 0 && requestId == group1Id_;
    if (requestId == 0 || (!group1 && requestId != group2Id_)) {
        if (hooks_.enableValidate) hooks_.enableValidate(true);
        vFreeSnmpHandle(h);
        return 0;
    }
    std::string group2Names;
    int group2Count = 0;
    if (!enterRows(h, group1, overflow, ranOffTheEnd, group2Names, group2Count)) {
        (group1 ? group1Id_ : group2Id_) = 0;
        fail(h);
        return 0;
    }
    if (!overflow) {
        vFreeSnmpHandle(h);
        if (!group2Names.empty()) {
            BlockLock dl(desc_);
            group2Rows_ = 0;
            if (const auto* d = dl.record<TBLDESC>())
                sendRange(*d, group2Names.c_str(), group2Count, &group2Id_);
        }
    }
    if (selectedRow_ == 0) {
        vSelectRow(1);
    } else {
        long again = selectedRow_;
        selectedRow_ = 0;
        vSelectRow(again);
    }
    if (hooks_.rowsShown) hooks_.rowsShown();
    if (hooks_.setRedraw) hooks_.setRedraw(true);
    if (overflow) {
        std::uint16_t next = 0;
        bool resent = agent_.iResendRequest(nullptr, static_cast<std::uint16_t>(replyMessage_), h,
                                            &next, RK_RANGEWALK, replyWindow_) == 0;
        (group1 ? group1Id_ : group2Id_) = next;
        if (!resent && hooks_.enableValidate) hooks_.enableValidate(true);
    } else {
        (group1 ? group1Id_ : group2Id_) = 0;
        if (hooks_.enableValidate) hooks_.enableValidate(true);
    }
    if (hooks_.redrawStrip) hooks_.redrawStrip();
    return 1;
}

// The rows of one reply into the grid; false when the reply cannot be read. Group 2's
// names are handed out when a complete group-1 walk is to be followed by it.
bool CTableWalk::enterRows(HGLOBAL h, bool group1, bool overflow, bool ranOffTheEnd,
                           std::string& group2Names, int& group2Count) {
    mib::ReplyView reply(h);
    BlockLock dl(desc_);
    TableDescView d = readTableDesc(dl.view());
    if (!reply || !reply.list() || !d) return false;
    std::optional<std::size_t> rows = reply.rowCount();
    if (!rows) return false;
    std::size_t& walked = group1 ? group1Rows_ : group2Rows_;
    // Past the agent's last object: complete when the walk had rows, else a failure.
    if (ranOffTheEnd) {
        if (*rows == 0 && walked == 0) return false;
        lastStatus_ = 0;
    }
    walked += *rows;
    if (hooks_.setRedraw) hooks_.setRedraw(false);
    if (group1 && !gotData_) {
        vDeleteRows(1, grid_.rows());
        gotData_ = true;
        stampUpdate();
    }
    std::size_t rowSize = static_cast<std::size_t>(iGetRowSize(reply.list()));
    std::string naRow;
    if (group1)
        for (std::size_t i = 0; i < d.columns.size(); ++i)
            naRow += (i ? "\t" : "") + std::string(kNotAvailable);
    if (*rows != 0 && rowSize != 0) {
        std::int32_t link = lOpenLinkDb();
        if (link > 0 && !bLockLinkDb(link)) {
            vCloseLinkDb(link);
            link = 0;
        }
        bool ok = true;
        for (std::size_t i = 0; i < *rows && ok; ++i) {
            auto row = reply.values().sub(i * rowSize, rowSize);
            ok = row && bFillRow(link, reply.list(), *row, d.columns, naRow, group1);
        }
        if (link > 0) {
            vCommitLinkDb(link);
            vCloseLinkDb(link);
        }
    }
    if (group1 && d.desc->wGroup2Count && !overflow) {
        group2Names = std::string(d.desc->szGroup2.view());
        group2Count = d.desc->wGroup2Count;
    }
    return true;
}

bool CTableWalk::bFillRow(std::int32_t link, const void* list, ByteView row,
                          std::span<const TBLCOLUMN> columns, const std::string& naRow,
                          bool group1) {
    if (group1) vAppendRow(naRow);
    int count = iGetVarBindCount(list);
    AddressKind kind = AddressKind::None;
    VarBindCursor at;
    for (int i = 0; i < count; ++i) {
        stOBJECTDESC desc{};
        char first[40], second[48];
        if (!iNextVarBind(row, list, at, desc, first, second)) return false;
        ByteView field(at.value, desc.fieldSize);
        char* text = lpFormatValue(&desc, at.type, at.length, at.value, 0);
        if (!text) return false;
        char full[kValueTextSize];
        vFormatEnumValue(&desc, at.type, at.length, at.value, full, sizeof full, text);
        vFreeValueText(text);
        std::string value(full);
        std::optional<std::string> linked;
        if (isObjectIdentifier(at.type) && link > 0) {
            char out[kLinkTextSize];
            ObjectId oid = oidOf(at.type, field);
            vOidValueToText(link, oid, out, sizeof out);
            linked = out;
        }
        if (contains(desc.name, "AddrType")) {
            if (value == "ipx")
                kind = AddressKind::Ipx;
            else if (value == "ip")
                kind = AddressKind::Ip;
        }
        if (!group1 && i == 0) {
            long found = lFindRowByKey(linked ? linked->c_str() : value.c_str());
            if (found < 0) return true;  // a station that the table does not list
            currentRow_ = static_cast<int>(found);
            continue;
        }
        for (std::size_t j = 0; j < columns.size(); ++j) {
            if (columns[j].szObject.view() != textOf(desc.name)) continue;
            int column = static_cast<int>(j) + 1;
            if (linked)
                setCell(column, currentRow_, *linked, false);
            else if (at.type == XT_INTEGER)
                setCell(column, currentRow_, value, true);
            else
                setCell(column, currentRow_, addressCellText(desc, field, kind).value_or(value),
                        false);
        }
    }
    return true;
}

void CTableWalk::setCell(int column, int row, const std::string& text, bool integerStyle) {
    if (row < 1 || row > grid_.rows() || column < 1 || column > grid_.columns()) return;
    ui::GridCell& cell = grid_.row(row - 1).cells[static_cast<std::size_t>(column - 1)];
    cell.text = QString::fromStdString(text);
    cell.background = integerStyle ? kIntegerCell : QColor();
    grid_.rowChanged(row - 1);
    widen(column, text);
    if (column == 1) keysStale_ = true;
}

void CTableWalk::widen(int column, const std::string& text) {
    std::string& wide = widest_[static_cast<std::size_t>(column - 1)];
    if (text.size() > wide.size()) wide = text;
}

void CTableWalk::vAppendRow(const std::string& tabSeparated) {
    ui::GridRow row;
    std::size_t from = 0;
    for (int c = 0; c < grid_.columns(); ++c) {
        std::size_t tab = tabSeparated.find('\t', from);
        std::string field = tabSeparated.substr(from, tab == std::string::npos ? tab : tab - from);
        row.cells.push_back({QString::fromStdString(field)});
        widen(c + 1, field);
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    grid_.insertRow(grid_.rows(), std::move(row));
    currentRow_ = grid_.rows();
    keysStale_ = true;
}

void CTableWalk::vDeleteRows(int first, int last) {
    if (first < 1 || last < first) return;
    grid_.removeRows(first - 1, last - first + 1);
    keysStale_ = true;
    currentRow_ = 0;
    if (selectedRow_ > grid_.rows()) selectedRow_ = 0;
    if (grid_.rows() == 0)
        for (int c = 0; c < grid_.columns(); ++c)
            widest_[static_cast<std::size_t>(c)] = grid_.headerText(c).toStdString();
}

long CTableWalk::lFindRowByKey(const char* text) {
    if (!text || grid_.rows() == 0) return -1;
    if (keysStale_) {
        keys_.clear();
        for (int r = 0; r < grid_.rows(); ++r)
            keys_.emplace(grid_.cellText(r, 0).toStdString(), r + 1);  // the first row wins
        keysStale_ = false;
    }
    auto it = keys_.find(text);
    return it == keys_.end() ? -1 : it->second;
}

void CTableWalk::vSelectRow(long row) {
    if (row == selectedRow_) return;
    selectedRow_ = row;
    grid_.selectAll(false);
    if (row >= 1 && row <= grid_.rows()) grid_.setSelected(static_cast<int>(row - 1), true);
}

}  // namespace veltrx::kestova
