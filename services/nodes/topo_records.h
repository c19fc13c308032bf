// The records of a topology request to WERNOLD and of its answer: the request block, the
// head of the reply block with the handles of its record pages, and the topology record
// of one node, which pages hold back to back, each followed by its n network addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"

namespace veltrx::nodes {

using veltrx::LeInt16;
using veltrx::LeUint16;
using veltrx::LeUint32;

constexpr std::size_t kTopoCommunityField = 52;

struct stTOPO_REQUEST {
    NETADDRESS address;  // the device of the command line
    LeUint16 timeout;    // seconds
    FixedText<kTopoCommunityField> community;
};
static_assert(sizeof(stTOPO_REQUEST) == 65 && alignof(stTOPO_REQUEST) == 1);

enum class SegmentType : std::uint16_t { None = 0, Ethernet = 2, TokenRing = 3 };
constexpr std::uint8_t kRingSpeed4 = 3;  // speed code of a 4 Mbit/s ring; anything else is 16
// Seconds from 1899-12-31 to 1970-01-01, which the reader takes off the time stamp.
constexpr std::uint32_t kTopoEpochShift = 0x7C543000u;  // added modulo 2^32
constexpr std::size_t kMostReplyPages = 40;

struct stTOPO_REPLY {
    LeUint16 count;       // records
    LeUint16 ringNumber;  // Token Ring
    std::uint8_t segmentByte;
    std::uint8_t speedCode;
    LeUint16 segmentType;
    LeUint32 timeStamp;       // seconds since 1899-12-31 00:00
    LeUint32 interfaceIndex;  // +12: the device's interface on the segment, whole
    std::uint8_t unused16[8];
    std::uint8_t interfaceByte;  // +24: the same, when it is below 256 (interfaceByteOf)
    std::uint8_t slotByte;       // +25: the device's slot on the segment
    LeUint16 addressCount;       // +26: n, addresses per record
    // +28: the handles of the record pages, in order
};
static_assert(sizeof(stTOPO_REPLY) == 28 && alignof(stTOPO_REPLY) == 1);
static_assert(offsetof(stTOPO_REPLY, interfaceIndex) == 12 &&
              offsetof(stTOPO_REPLY, interfaceByte) == 24);

// An interface index is 32-bit; the records' interface bytes hold it only when it fits,
// and 0 (no interface) otherwise, so that a byte never names another interface. Readers
// take the whole index that travels beside the byte.
constexpr std::uint8_t interfaceByteOf(std::uint32_t index) {
    return index <= 0xFF ? static_cast<std::uint8_t>(index) : std::uint8_t{0};
}

// Node kinds and activity of a topology record.
constexpr std::uint8_t kKindAgent = 0;    // a concentrator or management module
constexpr std::uint8_t kKindStation = 1;  // an end node (any nonzero value)
constexpr std::uint8_t kActive = 1;
constexpr std::uint8_t kInactive = 2;

// Where WERNOLD found a node's counters (the port key at +24); JASPILE chooses the
// objects of a family by it.
enum class CounterSource : std::uint32_t {
    None = 0,
    RepeaterPort = 1,  // a repeater's port: group (slot) and port
    BridgePort = 2,    // a switch's port: its interface (+34)
    RingStation = 3,   // a station of a ring: the ring's interface (+34) and the MAC
    Interface = 4,     // a device's own interface (+34)
};

constexpr std::size_t kSymbolField = 40;
constexpr std::size_t kNameField = 66;
constexpr std::size_t kAliasField = 40;
constexpr std::size_t kMacTextField = 26;
// A hub's record carries "BOX" inside its name field, so its name is at most 25 bytes.
constexpr std::size_t kBoxMarkOffset = 200;
constexpr std::size_t kBoxNameLimit = kBoxMarkOffset - 174 - 1;

struct stTOPO_RECORD {
    LeUint32 recordKey;   // +0: the node's device-record key
    LeUint32 boxKey;      // +4: the key of a hub's box
    LeUint32 segmentKey;  // +8
    std::uint8_t nodeMac[6];
    std::uint8_t hubMac[6];       // +18: null when the node hangs on no hub
    LeUint32 portKey;             // +24: the CounterSource of its counters
    LeUint32 portKey2;            // +28: the segment type
    std::uint8_t slot;            // +32
    std::uint8_t port;            // +33
    std::uint8_t interfaceByte;   // +34: interfaceByteOf(interfaceIndex)
    std::uint8_t interfaceByte2;  // +35
    std::uint8_t unused36[2];
    LeUint16 location;        // +38
    LeUint32 interfaceIndex;  // +40: the interface of its counters, whole; 0 none
    std::uint8_t unused44[60];
    LeUint16 model;  // +104
    std::uint8_t unused106[14];
    LeUint32 queryKey[3];   // +120: a description of the agent (all three set) for the hub classes
    std::uint8_t nodeKind;  // +132
    std::uint8_t activity;  // +133
    FixedText<kSymbolField> symbol;
    FixedText<kNameField> name;  // +174
    FixedText<kAliasField> alias;
    FixedText<kMacTextField> macText;  // +280: shown instead of the MAC when not empty
    LeUint16 formatter;                // +306: slot and port texts (SALVEKT), 0 none
};
static_assert(sizeof(stTOPO_RECORD) == 308 && alignof(stTOPO_RECORD) == 1);
static_assert(offsetof(stTOPO_RECORD, slot) == 32 && offsetof(stTOPO_RECORD, model) == 104 &&
              offsetof(stTOPO_RECORD, interfaceIndex) == 40 &&
              offsetof(stTOPO_RECORD, queryKey) == 120 &&
              offsetof(stTOPO_RECORD, nodeKind) == 132 && offsetof(stTOPO_RECORD, name) == 174 &&
              offsetof(stTOPO_RECORD, alias) == 240 && offsetof(stTOPO_RECORD, formatter) == 306);

constexpr std::size_t topoRecordSize(std::size_t n) {
    return sizeof(stTOPO_RECORD) + 11 * n;
}

// "BOX" at +200: the record stands for a hub box.
inline bool isBoxRecord(const stTOPO_RECORD& r) {
    const char* mark = r.name.bytes + (kBoxMarkOffset - offsetof(stTOPO_RECORD, name));
    return mark[0] == 'B' && mark[1] == 'O' && mark[2] == 'X' && mark[3] == 0;
}
inline void markBox(stTOPO_RECORD& r) {
    char* mark = r.name.bytes + (kBoxMarkOffset - offsetof(stTOPO_RECORD, name));
    mark[0] = 'B', mark[1] = 'O', mark[2] = 'X', mark[3] = 0;
}

}  // namespace veltrx::nodes
