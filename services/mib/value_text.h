// Values of the catalogue's types between text and their fields in a value area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/core/objectid.h"
#include "services/mib/records.h"

namespace veltrx::mib {

// The text as the value of a described object, written into its field; 0 or a
// FentorError. Nothing is cut: a value that does not fit is refused.
int valueFromText(const stOBJECTDESC& desc, std::string_view text, MutableByteView field);
// The display text of a field's value (device text made printable).
std::optional<std::string> valueToText(const stOBJECTDESC& desc, ByteView field);
// The enumeration label of a number, from the description's labels.
std::optional<std::string> labelOf(const stOBJECTDESC& desc, std::int32_t value);
std::optional<std::int32_t> labelValue(const stOBJECTDESC& desc, std::string_view name);

// The bytes of a counted field (text and octets): its length at +2, the bytes from +4.
std::optional<ByteView> countedBytes(ByteView field);
// The sub-identifiers of an identifier field: their count at +2, 16 bits each from +4.
std::optional<ObjectId> countedOid(ByteView field);

}  // namespace veltrx::mib
