// The translator request block: the wire format in which every exchange with the
// translator travels, its service-template steps, the trap description, and the
// status codes and messages of the translator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"
#include "platform/transports/transport_api.h"

namespace veltrx::xltr {

constexpr std::uint8_t kShortHeaderFormat = 41;  // ')': a 128-byte header
constexpr std::size_t kShortHeaderSize = 128;
constexpr std::size_t kLongHeaderSize = 288;
constexpr std::uint16_t kInlineTemplateBit = 0x4000;
constexpr std::uint16_t XLTR_SVC_TRAP = 4416;
constexpr std::size_t kCommunityField = 80;

struct stXLTR_REQUEST {
    std::uint8_t xr_format;
    LeUint16 xr_hwndReply;
    LeUint16 xr_reqNo;
    LeUint16 xr_service;
    LeUint16 unused7;
    LeUint16 xr_template;
    LeUint16 xr_userData;
    LeUint16 xr_trapFlags;
    LeUint16 unused15;
    LeUint16 xr_version;
    LeUint16 xr_path;
    LeUint16 unused21;
    std::uint8_t xr_status;
    std::uint8_t xr_errIndex;
    LeUint16 xr_timeout;
    LeUint16 xr_fixedBuf;
    LeUint16 xr_hData;
    LeUint16 unused31;
    LeUint16 xr_bufSize;
    NETADDRESS xr_agent;
    LeUint16 xr_paramSize;
    char xr_community[kCommunityField];
};
static_assert(sizeof(stXLTR_REQUEST) == kShortHeaderSize && alignof(stXLTR_REQUEST) == 1);
static_assert(offsetof(stXLTR_REQUEST, xr_status) == 23 &&
              offsetof(stXLTR_REQUEST, xr_agent) == 35 &&
              offsetof(stXLTR_REQUEST, xr_community) == 48);

inline std::size_t headerSize(const stXLTR_REQUEST& r) {
    return r.xr_format == kShortHeaderFormat ? kShortHeaderSize : kLongHeaderSize;
}

enum StepKind : std::uint16_t {
    STEP_END = 0,
    STEP_HEADER = 1,
    STEP_SCALAR = 2,
    STEP_INDEXED = 3,
    STEP_CONTINUE = 5,
    STEP_INDEX = 7,
    STEP_LENGTH = 8,
    STEP_MARK = 9,
    STEP_ROWCOUNT = 10,
    STEP_BOUND = 11,
    STEP_COLUMN = 12,
};

struct stSVC_STEP {
    LeUint16 kind;
    LeUint16 oid;     // pool offset; literal instance; packed column: also an index
    LeUint16 code;    // operation, value type, column code
    LeUint16 offset;  // parameter size; value, parameter or row offset
    LeUint16 size;    // object count; field size; packed column: 0 = not taken
    LeUint16 extra1;  // row size; packed column offset
    LeUint16 extra2;  // packed row length; packed column length; walk text index sub-ids
};
static_assert(sizeof(stSVC_STEP) == 14 && alignof(stSVC_STEP) == 1);

enum Operation : std::uint16_t {
    XOP_GET = 1,
    XOP_GETNEXT = 2,
    XOP_SET = 3,
    XOP_WALK = 4,
    XOP_WALK_BOUNDED = 5,
    XOP_WALK_PACKED = 6,
    XOP_WALK_PACKED_BOUNDED = 7,
    XOP_TRAP = 8,
};
constexpr bool isWalk(std::uint16_t op) {
    return op >= XOP_WALK && op <= XOP_WALK_PACKED_BOUNDED;
}
constexpr bool isPacked(std::uint16_t op) {
    return op == XOP_WALK_PACKED || op == XOP_WALK_PACKED_BOUNDED;
}
constexpr bool isBounded(std::uint16_t op) {
    return op == XOP_WALK_BOUNDED || op == XOP_WALK_PACKED_BOUNDED;
}

enum ValueType : std::uint16_t {
    XT_INTEGER = 1,
    XT_OCTETS = 3,
    XT_STRING = 4,
    XT_NETADDRESS = 5,
    XT_MACADDRESS = 6,
    XT_INTEGER_ALT = 7,
    XT_OID = 8,
    XT_COUNTER = 9,
    XT_GAUGE = 10,
    XT_TIMETICKS = 11,
    XT_UINTEGER = 12,
    XT_ADDRBYTES = 13,
    XT_OPAQUE_SET = 14,
    XT_OPAQUE = 15,
    XT_VAROCTETS = 16,
    XT_VARSTRING = 17,
    XT_OIDBUF = 18,
    XT_OID32 = 19,
    XT_IMPLIEDOCTETS = 20,
};
constexpr std::uint16_t kHighestValueType = 20;

// Packed column codes.
constexpr std::uint16_t kColumnBytes = ' ';
constexpr std::uint16_t kColumnInteger = '!';
constexpr std::uint16_t kColumnAddress = '"';

struct stXLTR_TRAPDESC {
    LeUint16 size;  // 53 + 2 x sub-id count
    NETADDRESS agent;
    LeUint32 generic;
    LeUint32 specific;
    LeUint32 timeStamp;
    char community[26];
    LeUint16 enterpriseCount;
    // followed by enterpriseCount 16-bit sub-ids
};
static_assert(sizeof(stXLTR_TRAPDESC) == 53 && alignof(stXLTR_TRAPDESC) == 1);

// The walk block, which lives with a pending walk.
struct stXLTR_TRANINFO {
    LeUint16 unused;
    LeUint16 bytesStored;
    LeUint16 areaSize;
    LeUint16 rowSize;
    LeUint16 rowCount;
    LeUint16 flags;  // bit 0: the current step was sent again after a time-out
    LeUint16 packedRowLength;
};
static_assert(sizeof(stXLTR_TRANINFO) == 14 && alignof(stXLTR_TRANINFO) == 1);
constexpr std::uint16_t kWalkResent = 0x0001;

// Trap table: a count, then per enterprise 8 bytes.
struct stXLTR_TRAPTABLE {
    LeUint16 enterpriseCount;
    // followed by enterpriseCount stXLTR_TRAPENTERPRISE
};
static_assert(sizeof(stXLTR_TRAPTABLE) == 2 && alignof(stXLTR_TRAPTABLE) == 1);
struct stXLTR_TRAPENTERPRISE {
    LeUint16 oidBlock;
    LeUint16 unused;
    LeUint16 codeList;
    LeUint16 codeCount;
};
static_assert(sizeof(stXLTR_TRAPENTERPRISE) == 8);
struct stXLTR_TRAPCODE {
    LeUint16 code;
    LeUint16 templateBlock;
    LeUint16 flags;
};
static_assert(sizeof(stXLTR_TRAPCODE) == 6);

// Status codes of xr_status.
enum Status : int {
    XS_OK = 0,
    XS_NOT_HEADER = 2,
    XS_TIMEOUT = 3,
    XS_CUT = 4,
    XS_OID_TOO_LONG = 5,
    XS_RANGE = 6,
    XS_INDEX_FIELD_SMALL = 7,
    XS_TYPE = 8,
    XS_OID_MISMATCH = 9,
    XS_SEND = 11,
    XS_STEP_KIND = 14,
    XS_NO_OBJECTS = 15,
    XS_ADD_VALUE = 16,
    XS_ENCODE = 19,
    XS_CREATE_PDU = 22,
    XS_STRING_TAG = 23,
    XS_TAG = 24,
    XS_OPERATION = 25,
    XS_LENGTH_FIELD = 26,
    XS_ADD_OCTETS = 27,
    XS_INDEX_TYPE = 29,
    XS_ADDRESS_TAG = 30,
    XS_OPAQUE_TAG = 31,
    XS_FIELD_SIZE = 32,
    XS_OID_SHORT = 33,
    XS_INSTANCE = 34,
    XS_DUPLICATE = 35,
    XS_STACKS = 37,
    XS_NO_VALUE_AREA = 46,
    XS_PAST_BOUND = 47,
    XS_AGENT_ERROR = 50,  // + SNMP error-status 1 to 5
    XS_ROWCOUNT_SIZE = 56,
    XS_COUNT_TOO_BIG = 57,
    XS_AREA_FULL = 58,
    XS_TABLE_FULL = 100,
    XS_INDEX_BEYOND = 103,
    XS_NO_MEMORY = 105,
    XS_LOCK = 106,
    XS_NO_ROWCOUNT = 111,
    XS_BUSY = 146,
};

// Messages of the translator.
constexpr unsigned kWmUser = 0x0400;
constexpr unsigned WM_XLTR_REPLY = kWmUser + 1;
constexpr unsigned WM_XLTR_REQUEST = kWmUser + 19;
constexpr unsigned WM_XLTR_TRAP = kWmUser + 22;
constexpr unsigned WM_XLTR_TRAPSENT = kWmUser + 33;
using transport::WM_XLTR_IP_PKTRCVD;
using transport::WM_XLTR_IPX_PKTRCVD;
using transport::WM_XLTR_OOB_PKTRCVD;
using transport::WM_XLTR_PKTRCVD;

constexpr std::size_t kReceiveBufferSize = 2048;
constexpr std::size_t kMaxInstance = 80;
constexpr std::size_t kPendingEntries = 100;

}  // namespace veltrx::xltr
