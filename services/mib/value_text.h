// Values of the catalogue's types between text and their fields in a value area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"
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

}  // namespace veltrx::mib
