// Object identifiers: dotted text to sub-identifiers and back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx {

using ObjectId = std::vector<std::uint32_t>;

constexpr std::size_t kMaxSubIds = 128;

// "1.3.6.1.2.1" (a leading dot is allowed) to sub-ids; nullopt when not an identifier,
// when a sub-id exceeds 32 bits or when there are more than kMaxSubIds.
std::optional<ObjectId> parseObjectId(std::string_view text);
std::string formatObjectId(std::span<const std::uint32_t> ids);
// True when prefix is an initial part of id (or equal to it).
bool startsWith(std::span<const std::uint32_t> id, std::span<const std::uint32_t> prefix);

// The 80-byte identifier of a device type in the topology records: 40 little-endian
// 16-bit sub-ids, unused ones zero.
constexpr std::size_t kShortOidWords = 40;

}  // namespace veltrx

// Parses text into at most maximum 16-bit sub-ids; the count, 0 when not an identifier
// (a sub-id above 65535 or too many sub-ids is not one either).
int iParseObjectId(const char* text, std::uint16_t* ids, int maximum);
// Writes up to count sub-ids (stopping at trailing zeros) as dotted text into a buffer of
// textSize bytes.
void vFormatObjectId(int count, const std::uint16_t* ids, int textSize, char* text);
// The default identifier of a device type: 1.3.6.1.4.1.32473.2.type.subtype, written as
// 40 little-endian 16-bit sub-ids into 80 bytes.
void vGetDefaultObjectId(std::uint8_t type, std::uint8_t subtype, std::uint8_t* identifier80);
