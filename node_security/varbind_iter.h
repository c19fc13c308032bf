// The varbinds of one reply row, one after another: their descriptions, decoded values
// and types, kept within the row's bytes.
#pragma once

#include <cstdint>

#include "platform/core/bytes.h"
#include "services/mib/records.h"

namespace veltrx::kestova {

struct VarBindCursor {
    int index = 0;                         // the next varbind
    const std::uint8_t* value = nullptr;   // the last value delivered
    const std::uint8_t* cursor = nullptr;  // where the next value begins
    int type = 0;                          // the last value's type
    int length = 0;                        // the last value's length
};

// 1 when one more varbind was delivered (its description in desc), 0 when none is left
// or it cannot be decoded within the row. firstText gets the identifier's dotted text,
// secondText the index kinds of the description.
int iNextVarBind(ByteView row, const void* lockedList, VarBindCursor& at, stOBJECTDESC& desc,
                 char (&firstText)[40], char (&secondText)[48]);

}  // namespace veltrx::kestova
