// The areas after the long header of the translator blocks that the server builds and
// reads: the parameters of each service it asks, and the results of the replies whose
// layout is fixed by the service rather than by a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"
#include "services/topology_maps/records.h"

namespace veltrx::topo {

// A request block holds the long header and the parameters before its result buffer.
constexpr std::size_t kRequestBlockExtra = 340;
constexpr std::size_t kParamsOffset = kHeaderSize;

// The multi-segment tables (4330, 4331, 4339) and the source MAC table (4344).
struct stMS_TABLE_PARAMS {
    std::uint8_t unused288[2];
    NETADDRESS emptyIp;
};
static_assert(sizeof(stMS_TABLE_PARAMS) == 13 && alignof(stMS_TABLE_PARAMS) == 1);
static_assert(kParamsOffset + offsetof(stMS_TABLE_PARAMS, emptyIp) == 290);

// The chassis hub's NMM table (4355).
struct stBEXIL_NMM_TABLE_PARAMS {
    NETADDRESS emptyIp;
    std::uint8_t unused299[2];
    NETADDRESS secondEmptyIp;
};
static_assert(sizeof(stBEXIL_NMM_TABLE_PARAMS) == 24 && alignof(stBEXIL_NMM_TABLE_PARAMS) == 1);
static_assert(kParamsOffset + offsetof(stBEXIL_NMM_TABLE_PARAMS, secondEmptyIp) == 301);

// The chassis hub's bridge table (4356).
struct stBEXIL_BRIDGE_TABLE_PARAMS {
    NETADDRESS emptyIp;
    NETADDRESS secondEmptyIp;
};
static_assert(sizeof(stBEXIL_BRIDGE_TABLE_PARAMS) == 22 &&
              alignof(stBEXIL_BRIDGE_TABLE_PARAMS) == 1);
static_assert(kParamsOffset + offsetof(stBEXIL_BRIDGE_TABLE_PARAMS, secondEmptyIp) == 299);

// An attachment's segment (4337): the slot and port asked, which the reply keeps.
struct stATTACHMENT_INFO_PARAMS {
    LeUint16 slot;
    LeUint16 port;
};
static_assert(sizeof(stATTACHMENT_INFO_PARAMS) == 4 && alignof(stATTACHMENT_INFO_PARAMS) == 1);

// A chassis agent's MAC (4338).
struct stBEXIL_MACADDR_PARAMS {
    NETADDRESS agent;
    LeUint16 first;
    LeUint16 second;
    NETADDRESS agentAgain;
};
static_assert(sizeof(stBEXIL_MACADDR_PARAMS) == 26 && alignof(stBEXIL_MACADDR_PARAMS) == 1);
static_assert(kParamsOffset + offsetof(stBEXIL_MACADDR_PARAMS, first) == 299 &&
              kParamsOffset + offsetof(stBEXIL_MACADDR_PARAMS, second) == 301 &&
              kParamsOffset + offsetof(stBEXIL_MACADDR_PARAMS, agentAgain) == 303);

// A multi-segment chassis agent's MAC (4343).
struct stMS_BEXIL_MACADDR_PARAMS {
    std::uint8_t first;
    std::uint8_t second;
    NETADDRESS agent;
};
static_assert(sizeof(stMS_BEXIL_MACADDR_PARAMS) == 13 && alignof(stMS_BEXIL_MACADDR_PARAMS) == 1);
static_assert(kParamsOffset + offsetof(stMS_BEXIL_MACADDR_PARAMS, agent) == 290);

static_assert(kRequestBlockExtra >= kParamsOffset + sizeof(stBEXIL_MACADDR_PARAMS));

// The sysObjectID (4417): a count, then as many 16-bit sub-identifiers.
struct stSYS_OBJECT_ID_RESULT {
    LeUint16 count;
};
static_assert(sizeof(stSYS_OBJECT_ID_RESULT) == 2 && alignof(stSYS_OBJECT_ID_RESULT) == 1);
constexpr std::size_t kSysObjectIdOffset = kHeaderSize;
constexpr std::size_t kSysObjectIdSubIdsOffset =
    kSysObjectIdOffset + sizeof(stSYS_OBJECT_ID_RESULT);

// The chassis services put their values at one place, past their parameters.
constexpr std::size_t kChassisValueOffset = 1312;

// A chassis agent's serial and its chassis type (4351).
struct stCHASSIS_SERIAL_TYPE_RESULT {
    char serial[32];
    LeUint16 typeCount;
    std::uint8_t type[80];  // 40 sub-identifiers of 16 bits
};
static_assert(sizeof(stCHASSIS_SERIAL_TYPE_RESULT) == 114 &&
              alignof(stCHASSIS_SERIAL_TYPE_RESULT) == 1);
static_assert(kChassisValueOffset + offsetof(stCHASSIS_SERIAL_TYPE_RESULT, type) == 1346);

// The chassis's agent table (4336): a count at 306, entries from 308.
struct stCHASSIS_AGENT_ENTRY {
    std::uint8_t unused[2];
    LeUint16 slot;
    LeUint16 port;
    NETADDRESS agent;
};
static_assert(sizeof(stCHASSIS_AGENT_ENTRY) == 17 && alignof(stCHASSIS_AGENT_ENTRY) == 1);
constexpr std::size_t kChassisAgentCountOffset = 306;
constexpr std::size_t kChassisAgentEntriesOffset = 308;

// A multi-segment agent's source MACs (4344): a count at 294, entries from 316.
struct stSRC_MACADDR_ENTRY {
    std::uint8_t mac[6];
    LeUint32 segmentId;
};
static_assert(sizeof(stSRC_MACADDR_ENTRY) == 10 && alignof(stSRC_MACADDR_ENTRY) == 1);
constexpr std::size_t kSrcMacCountOffset = 294;
constexpr std::size_t kSrcMacEntriesOffset = 316;

}  // namespace veltrx::topo
