#include "services/mib/reply_view.h"

#include "services/mib/fentor.h"

namespace veltrx::mib {

using namespace veltrx::xltr;

ReplyView::ReplyView(HGLOBAL block) : block_(block) {
    if (!block_) return;
    header_ = block_.view().record<stXLTR_REQUEST>(0);
    if (header_) list_.emplace(toBlock(header_->xr_trapFlags));
}

const void* ReplyView::list() const {
    return list_ && *list_ && list_->size() >= sizeof(stVARBINDLIST) ? list_->data() : nullptr;
}

ByteView ReplyView::params() const {
    if (!header_) return {};
    return block_.view().sub(kShortHeaderSize, header_->xr_paramSize).value_or(ByteView());
}

ByteView ReplyView::values() const {
    if (!header_) return {};
    std::size_t at = kShortHeaderSize + header_->xr_paramSize;
    ByteView whole = block_.view();
    return whole.sub(at, whole.size() > at ? whole.size() - at : 0).value_or(ByteView());
}

std::optional<std::size_t> ReplyView::rowCount() const {
    if (!header_ || header_->xr_paramSize < kRowCountField) return std::nullopt;
    return block_.view().le16(kShortHeaderSize + header_->xr_paramSize - kRowCountField);
}

int ReplyView::count() const {
    return list() ? iGetVarBindCount(list()) : 0;
}

std::optional<stOBJECTDESC> ReplyView::desc(int index) const {
    stOBJECTDESC d{};
    if (!list() || iGetObjectDesc(list(), index, &d) != 0) return std::nullopt;
    return d;
}

std::optional<ByteView> ReplyView::field(const stOBJECTDESC& d, std::size_t row) const {
    if (!list()) return std::nullopt;
    auto rowSize = static_cast<std::size_t>(iGetRowSize(list()));
    return values().sub(row * rowSize + d.valueOffset, d.fieldSize);
}

}  // namespace veltrx::mib
