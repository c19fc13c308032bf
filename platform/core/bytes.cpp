#include "platform/core/bytes.h"

namespace veltrx {

std::optional<std::string_view> ByteView::cstring(std::size_t offset, std::size_t maxLength) const {
    auto field = from(offset);
    if (!field) return std::nullopt;
    std::size_t limit = field->size() < maxLength ? field->size() : maxLength;
    const void* nul = std::memchr(field->data(), 0, limit);
    if (!nul) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(field->data()),
                            static_cast<const std::uint8_t*>(nul) - field->data());
}

}  // namespace veltrx
