// The records that the MIB services hand across modules and windows: the profile
// description of a request, the agent description, the instance block, and the varbind
// list (a global block: a header and one object description a varbind). Reply readers
// lock the list whose handle lies at +13 of a reply block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"

using veltrx::LeUint16;
using veltrx::LeUint32;

// What a request is resolved for: the target's agent profile.
struct PROFILEDESC {
    LeUint32 dwProfileCode;
    LeUint32 dwFamilyId;
    LeUint32 dwProfileId;
    std::uint8_t zero[4];
    LeUint16 wAgentType;
};
static_assert(sizeof(PROFILEDESC) == 18 && alignof(PROFILEDESC) == 1);

struct AGENTDESC {
    LeUint16 wCode;
    LeUint16 wReserved;
    char szFamily[80];
    char szVersion[40];
};
static_assert(sizeof(AGENTDESC) == 124 && alignof(AGENTDESC) == 1);

// An instance: each index kind of the catalogue has its place.
struct INSTANCEBLOCK {
    LeUint32 integer;     // +0
    std::uint8_t slot;    // +4
    std::uint8_t port;    // +5
    std::uint8_t mac[6];  // +6
    NETADDRESS address;   // +12
    std::uint8_t unused[29];
};
static_assert(sizeof(INSTANCEBLOCK) == 52 && alignof(INSTANCEBLOCK) == 1);
static_assert(offsetof(INSTANCEBLOCK, address) == 12);

constexpr std::size_t kDescNameSize = 40;
constexpr std::size_t kDescOids = 40;

// The description of one varbind of a list.
struct stOBJECTDESC {
    LeUint16 oidCount;           // +0
    LeUint16 oid[kDescOids];     // +2: the object's identifier
    char oidText[40];            // +82: the identifier as dotted text
    char indexText[48];          // +122: the index kinds, "integer,slot"
    char name[kDescNameSize];    // +170: the object's name
    std::uint8_t indexCount;     // +210
    std::uint8_t valueType;      // +211: the translator value type (XT_*)
    std::uint8_t objectType;     // +212: the catalogue's type
    std::uint8_t writable;       // +213
    LeUint16 valueOffset;        // +214: in the value area, or in one row of a walk
    LeUint16 maxLength;          // +216: the largest value in bytes (text: characters)
    std::uint8_t indexKinds[8];  // +218
    std::uint8_t reserved[27];   // +226
    LeUint16 fieldSize;          // +253: the value's field in the value area
    std::uint8_t reserved2;      // +255
    char labels[256];            // +256: "up(1),down(2)"
};
static_assert(sizeof(stOBJECTDESC) == 512 && alignof(stOBJECTDESC) == 1);
static_assert(offsetof(stOBJECTDESC, name) == 170 && offsetof(stOBJECTDESC, valueType) == 211 &&
              offsetof(stOBJECTDESC, fieldSize) == 253 && offsetof(stOBJECTDESC, indexText) == 122);

constexpr std::uint32_t kVarBindListMagic = 0x314C4256;  // "VBL1"

struct stVARBINDLIST {
    LeUint32 magic;
    LeUint32 profileId;
    std::uint8_t reserved[36];
    LeUint16 count;    // +44: varbinds (in a walk: one row's)
    LeUint16 rowSize;  // +46: bytes of one value row
    // followed by count stOBJECTDESC
};
static_assert(sizeof(stVARBINDLIST) == 48 && alignof(stVARBINDLIST) == 1);
