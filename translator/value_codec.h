// Values between the request block's fields and the PDU: binding a set or trap value
// from its field, and storing a reply's value into its field. Results are 0 or the
// negative of a status code.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/bytes.h"
#include "platform/snmp/message.h"
#include "translator/options.h"
#include "translator/request_block.h"

namespace veltrx::xltr {

// A STEP_LENGTH field that belongs to an object step.
struct LengthField {
    MutableByteView field;  // 1, 2 or 4 bytes (other sizes are refused where used)
};

struct FieldContext {
    const TranslatorOptions& options;
    const stSVC_STEP& step;
    MutableByteView field;  // the step's field: area + step offset, step size bytes
    std::optional<LengthField> length;
    std::uint8_t targetType = 1;  // the target agent's address type
};

// The value of a set or trap, from its field.
int bindValue(const FieldContext& c, snmp::Value& out);
// A reply's value into its field. The tag has been checked against the step's type.
int storeValue(const FieldContext& c, const snmp::Value& value);

// The reply tag check of a varbind for a step's value type: 0 or -24.
int checkTag(const TranslatorOptions& o, std::uint16_t type, std::uint8_t tag);

// Reads a 1, 2 or 4-byte little-endian field; nullopt for other sizes.
std::optional<std::uint32_t> readUnsignedField(ByteView field);
std::optional<std::int32_t> readSignedField(ByteView field);

}  // namespace veltrx::xltr
