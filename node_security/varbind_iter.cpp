#include "node_security/varbind_iter.h"

#include <cstring>

#include "services/mib/fentor.h"

namespace veltrx::kestova {

int iNextVarBind(ByteView row, const void* lockedList, VarBindCursor& at, stOBJECTDESC& desc,
                 char (&firstText)[40], char (&secondText)[48]) {
    if (!lockedList || row.empty()) return 0;
    // An index past the list's objects, or a list its block cannot hold, ends the row.
    if (iGetObjectDesc(lockedList, at.index, &desc) != 0) return 0;
    // The value's field is where its description places it, and must lie within the row.
    if (!row.fits(desc.valueOffset, desc.fieldSize)) return 0;
    at.cursor = row.data() + desc.valueOffset;
    int length = 0;
    if (iDecodeNextValue(&at.cursor, &at.value, at.type, desc.valueType, desc.fieldSize, &length,
                         0) != 0)
        return 0;
    at.type = desc.valueType;
    at.length = length;
    std::memcpy(firstText, desc.oidText, sizeof firstText);
    firstText[sizeof firstText - 1] = 0;
    std::memcpy(secondText, desc.indexText, sizeof secondText);
    secondText[sizeof secondText - 1] = 0;
    ++at.index;
    return 1;
}

}  // namespace veltrx::kestova
