// SALVEKT, the field formatter: how a device names its slots and ports ("Group 2",
// "Unit 1", "Port 7"), in a long form and a short one. A formatter is a handle that the
// topology service makes for a hub and the node table releases.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace veltrx::nodes {

enum class FieldKind : int { Port = 1, Slot = 2 };
// Width classes: 2 is the long form ("Group 2"), 3 the short one ("G2").
constexpr int kLongForm = 2;
constexpr int kShortForm = 3;

// A formatter for slots named slotWord and ports named portWord; 0 when no more handles.
std::uint16_t hMakeFieldFormatter(const std::string& slotWord, const std::string& portWord);
void vFreeFieldFormatter(std::uint16_t formatter);

}  // namespace veltrx::nodes

// The text of one field value into out, cut to at most limit characters (and to the
// buffer); an unknown formatter writes "Slot n" or "Port n".
void vFormatFieldValue(std::uint16_t formatter, int kind, int widthClass, unsigned value,
                       int reserved, int limit, std::span<char> out);
