// FENTOR, the request data service: translator request blocks and their templates built
// from resolved varbind lists (get, set, walk of columns, range walk), instance blocks
// mapped to objects' indexes, values converted from text and formatted as text.
//
// A block that FENTOR builds is the 128-byte form: its template lies in a block of its
// own (xr_template), its parameter area holds the start instance, the bound (range
// walks) and, in its last four bytes, the row count of a walk; the values follow inline
// (xr_fixedBuf 1), so the block keeps its handle from request to reply. The varbind list
// lies at +13 and the template at +9; vFreeSnmpHandle frees all three.
#pragma once

#include <cstdint>

#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "services/mib/records.h"

// Request kinds, as the agent server's callers name them.
enum RequestKind : int {
    RK_GET = 1,
    RK_SET = 3,
    RK_WALK = 4,
    RK_RANGEWALK = 5,
};

// Errors of the request data service (status words and results).
enum FentorError : int {
    FT_ERR_LIST = 130,  // not a varbind list
    FT_ERR_KIND = 131,  // a request kind it does not build
    FT_ERR_NOMEM = 132,
    FT_ERR_BLOCK = 133,     // not a block that FENTOR built
    FT_ERR_INDEX = 134,     // no such varbind
    FT_ERR_VALUE = 135,     // the text is not a value of the object's type
    FT_ERR_TOOLONG = 136,   // the value is longer than the object takes
    FT_ERR_INSTANCE = 137,  // the object has no index for that instance
};

constexpr std::size_t kParamInstance = 0;  // the start instance in the parameter area
constexpr std::size_t kParamBound = sizeof(INSTANCEBLOCK);
constexpr std::size_t kRowCountField = 4;  // the last bytes of the parameter area
constexpr std::uint16_t kDefaultWalkArea = 8192;

veltrx::HGLOBAL hBuildRequestPdu(int* status, veltrx::HGLOBAL list, int reserved, int kind,
                                 int reserved2);
// walkArea: bytes of the result area of a walk (0: the default); at least one row.
veltrx::HGLOBAL hSendRequestPdu(int* status, veltrx::HGLOBAL list, veltrx::HGLOBAL encoded,
                                veltrx::HGLOBAL instance, int reserved, veltrx::HWND replyWindow,
                                int word1, int word2, int reserved2, const NETADDRESS* target,
                                const char* community, int timeoutSeconds,
                                std::uint16_t walkArea = 0);
int iSetRequestBounds(veltrx::HGLOBAL block, veltrx::HGLOBAL start, veltrx::HGLOBAL end);
int iEncodeGetInstance(veltrx::HGLOBAL list, int reserved, const INSTANCEBLOCK* instance,
                       veltrx::HGLOBAL* out);
int iEncodeSetValue(veltrx::HGLOBAL list, int reserved, const INSTANCEBLOCK* instance,
                    veltrx::HGLOBAL* out);
// The text (length bytes) becomes the value of varbind index; out gets the bytes stored.
int iSetValueFromText(veltrx::HGLOBAL block, int index, const char* text, int length, int* out);
// Makes a block that came back ready to be sent again: no old status, error index or
// row count, and a range walk that goes on after its last row. FT_WALK_DONE: a range
// walk has nothing left after its last row (its index is at its largest, or past its
// bound), so it is complete as it stands.
constexpr int FT_WALK_DONE = 1;
int iPrepareResend(veltrx::HGLOBAL block);
void vFreeSnmpHandle(veltrx::HGLOBAL block);

int iGetVarBindCount(const void* lockedList);
// The distance in bytes from one row of a walk's results to the next.
int iGetRowSize(const void* lockedList);
int iGetObjectDesc(const void* lockedList, int index, stOBJECTDESC* desc);
// The value at *cursor (the row's start when first is set), of the described type, in a
// field of fieldSize bytes: *value points at it, *length is its length; the cursor then
// stands at the next field.
int iDecodeNextValue(const std::uint8_t** cursor, const std::uint8_t** value, int previousType,
                     int type, int fieldSize, int* length, int first);
// The value's display text, allocated; free it with vFreeValueText.
char* lpFormatValue(const stOBJECTDESC* desc, int type, int length, const void* value,
                    int reserved);
// The text, or the enumeration label of the value when the object has one, into out
// (outSize bytes); what does not fit whole is left out.
void vFormatEnumValue(const stOBJECTDESC* desc, int type, int length, const void* value, char* out,
                      std::size_t outSize, const char* text);
void vFreeValueText(char* text);
