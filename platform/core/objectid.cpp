#include "platform/core/objectid.h"

#include <cstring>

#include "platform/core/bytes.h"

namespace veltrx {

std::optional<ObjectId> parseObjectId(std::string_view text) {
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    ObjectId ids;
    std::size_t pos = 0;
    while (true) {
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            if (value > UINT32_MAX) return std::nullopt;
            ++pos;
            ++digits;
        }
        if (digits == 0 || ids.size() == kMaxSubIds) return std::nullopt;
        ids.push_back(static_cast<std::uint32_t>(value));
        if (pos == text.size()) return ids;
        if (text[pos] != '.') return std::nullopt;
        ++pos;
    }
}

std::string formatObjectId(std::span<const std::uint32_t> ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += '.';
        out += std::to_string(ids[i]);
    }
    return out;
}

bool startsWith(std::span<const std::uint32_t> id, std::span<const std::uint32_t> prefix) {
    if (prefix.size() > id.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (id[i] != prefix[i]) return false;
    return true;
}

}  // namespace veltrx

int iParseObjectId(const char* text, std::uint16_t* ids, int maximum) {
    if (!text || !ids || maximum <= 0) return 0;
    auto parsed = veltrx::parseObjectId(text);
    if (!parsed || parsed->size() > static_cast<std::size_t>(maximum)) return 0;
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        if ((*parsed)[i] > 0xFFFF) return 0;
        ids[i] = static_cast<std::uint16_t>((*parsed)[i]);
    }
    return static_cast<int>(parsed->size());
}

void vFormatObjectId(int count, const std::uint16_t* ids, int textSize, char* text) {
    if (!text || textSize <= 0) return;
    while (count > 0 && ids[count - 1] == 0) --count;
    std::vector<std::uint32_t> wide(ids, ids + (count > 0 ? count : 0));
    std::string s = veltrx::formatObjectId(wide);
    std::size_t n = s.size() < static_cast<std::size_t>(textSize - 1) ? s.size() : textSize - 1;
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
}

void vGetDefaultObjectId(std::uint8_t type, std::uint8_t subtype, std::uint8_t* identifier80) {
    const std::uint16_t ids[] = {1, 3, 6, 1, 4, 1, 32473, 2, type, subtype};
    veltrx::MutableByteView out(identifier80, veltrx::kShortOidWords * 2);
    out.zero(0, out.size());
    for (std::size_t i = 0; i < std::size(ids); ++i) out.putLe16(2 * i, ids[i]);
}
