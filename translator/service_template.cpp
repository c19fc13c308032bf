#include "translator/service_template.h"

namespace veltrx::xltr {

std::optional<ObjectId> ServiceTemplate::poolEntry(std::uint16_t offset) const {
    auto count = pool_.le16(offset);
    if (!count || !pool_.fits(offset + 2u, 2u * *count) || *count > kMaxSubIds) return std::nullopt;
    ObjectId id(*count);
    for (std::size_t i = 0; i < *count; ++i) id[i] = *pool_.le16(offset + 2 + 2 * i);
    return id;
}

std::optional<std::size_t> ServiceTemplate::rowCountStep() const {
    for (std::size_t i = 0;; ++i) {
        const stSVC_STEP* s = step(i);
        if (!s || s->kind == STEP_END) return std::nullopt;
        if (s->kind == STEP_ROWCOUNT) return i;
    }
}

std::size_t ServiceTemplate::firstObjectStep(bool skipMark) const {
    std::size_t i = 1;
    if (step(i) && step(i)->kind == STEP_ROWCOUNT) ++i;
    if (skipMark && step(i) && step(i)->kind == STEP_MARK) ++i;
    return i;
}

}  // namespace veltrx::xltr
