// The twenty value types, each described once: how its field is laid out, which tag a
// reply must carry, which tag a set sends, and whether it can be an index component.
#pragma once

#include <cstdint>

#include "translator/options.h"
#include "translator/request_block.h"

namespace veltrx::xltr {

enum class Layout : std::uint8_t {
    None,           // refused
    SignedInt,      // 1, 2 or 4 bytes, signed
    UnsignedInt,    // 1, 2 or 4 bytes, unsigned
    Octets,         // size bytes, length from a STEP_LENGTH field
    Text,           // NUL-terminated, at most size - 1 characters
    NetAddress,     // an 11-byte NETADDRESS record
    AddressBytes,   // a NETADDRESS of which only the value bytes travel
    Mac,            // 6 bytes
    OidCount,       // replies: count, sub-ids; sets: unused word, count, sub-ids
    OidBuffer,      // maximum, count, 16-bit sub-ids
    Oid32Buffer,    // maximum, count, 32-bit sub-ids
    CountedBytes,   // maximum, length, bytes
    CountedString,  // maximum, length, bytes and a NUL
};

enum class IndexForm : std::uint8_t {
    None,          // refused as an index component (status 29)
    Number,        // one sub-id
    Bytes,         // one sub-id per byte of the field
    Text,          // decimal numbers in text; raw 32-bit sub-ids in plain walks
    Address,       // 4 or 10 value bytes of a NETADDRESS
    Mac,           // six bytes
    Oid,           // 16-bit sub-ids
    LengthBytes,   // length byte n, then n bytes: sub-ids n and the bytes
    ImpliedBytes,  // length byte n, then n bytes: the bytes only
};

struct ValueTypeInfo {
    Layout layout = Layout::None;
    std::uint8_t replyTag = 0;  // 0: no reply can carry it
    std::uint8_t setTag = 0;    // tag of a set or trap value
    IndexForm index = IndexForm::None;
};

// The description of type t; an empty one (all refused) outside 1 to 20.
const ValueTypeInfo& valueType(std::uint16_t t);

// Whether a build knows the type for binding and storing, or as an index.
inline bool knowsValueType(const TranslatorOptions& o, std::uint16_t t) {
    return t >= 1 && t <= o.highestValueType && valueType(t).layout != Layout::None;
}
inline bool knowsIndexType(const TranslatorOptions& o, std::uint16_t t) {
    return t < o.indexTypes.size() && o.indexTypes.test(t) && valueType(t).index != IndexForm::None;
}

}  // namespace veltrx::xltr
