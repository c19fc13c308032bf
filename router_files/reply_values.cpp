/*
 * Turns a reply block into rows of named values. readReply() takes the varbind list from the
 * handle in the header, finds where the rows begin and decodes each object by its descriptor; a
 * value that does not fit in the block is left out of its row. readable turns true only at the
 * end, so an early return leaves the result marked unreadable.
 */
#include "router_files/reply_values.h"

#include "agent_server/agent_srv.h"
#include "platform/messaging/blocks.h"
#include "services/mib/catalogue.h"
#include "services/mib/fentor.h"
#include "services/mib/value_text.h"
#include "translator/request_block.h"

namespace veltrx::dravole {

using namespace veltrx::xltr;

const ReplyValue* ReplyValues::find(const ReplyRow& row, std::string_view name) {
    for (const auto& v : row)
        if (v.name == name) return &v;
    return nullptr;
}

const ReplyValue* ReplyValues::first(std::string_view name) const {
    return rows.empty() ? nullptr : find(rows.front(), name);
}

ReplyValues readReply(HGLOBAL block, bool walk) {
    ReplyValues out;
    BlockLock b(block);
    if (!b || b.size() < kShortHeaderSize) return out;
    ByteView whole(b.data(), b.size());
    auto* h = whole.record<stXLTR_REQUEST>(0);
    if (!h) return out;
    BlockLock list(toBlock(h->xr_trapFlags));
    if (!list || list.size() < sizeof(stVARBINDLIST)) return out;
    std::size_t params = kShortHeaderSize + h->xr_paramSize;
    std::size_t rows = 1;
    if (walk) {
        // A walk's row count is a little-endian word near the end of the parameters. A count of 0
        // is a readable reply without rows, for which first() gives null.
        auto count = params >= kRowCountField ? whole.le16(params - kRowCountField) : std::nullopt;
        if (!count) return out;
        rows = *count;
    }
    int varbinds = iGetVarBindCount(list.data());
    int rowSize = iGetRowSize(list.data());
    for (std::size_t r = 0; r < rows; ++r) {
        ReplyRow row;
        for (int i = 0; i < varbinds; ++i) {
            stOBJECTDESC d{};
            if (iGetObjectDesc(list.data(), i, &d) != 0) continue;
            // Rows follow one another behind the parameters: with rows of 20 bytes and a value
            // offset of 4, the value in row 2, counted from 0, begins 44 bytes in.
            auto field = whole.sub(params + r * static_cast<std::size_t>(rowSize) + d.valueOffset,
                                   d.fieldSize);
            if (!field) continue;
            ReplyValue v;
            v.name = std::string(d.name, ::strnlen(d.name, sizeof d.name));
            v.text = mib::valueToText(d, *field).value_or("");
            auto type = static_cast<mib::ObjectType>(d.objectType);
            if (type == mib::ObjectType::Integer || type == mib::ObjectType::Counter ||
                type == mib::ObjectType::Gauge || type == mib::ObjectType::TimeTicks) {
                v.number = field->le32(0);
                // Labels go by the signed value: 0xFFFFFFFF in number is looked up as -1. Without
                // a label the plain text stays.
                if (type == mib::ObjectType::Integer && v.number)
                    v.text = mib::labelOf(d, static_cast<std::int32_t>(*v.number)).value_or(v.text);
            }
            row.push_back(std::move(v));
        }
        out.rows.push_back(std::move(row));
    }
    out.readable = true;
    return out;
}

bool isNoAnswer(std::uint16_t status) {
    return (status & 0xFF) == AS_ERR_NORESPONSE;
}
bool isAreaFull(std::uint16_t status) {
    return status >> 8 == XS_AREA_FULL;
}
bool isEndOfView(std::uint16_t status) {
    // The whole word has to match here, unlike in the two tests above, which look at one byte
    // each.
    return status == AS_ERR_SNMP || status == ((XS_AGENT_ERROR + 2) << 8 | AS_ERR_BADOBJECT);
}

}  // namespace veltrx::dravole
