// The identification exchange between the agent server and TROVASK.
#pragma once

#include <cstddef>

#include "services/mib/records.h"

struct PROFILEREQUEST {
    LeUint16 hwndAgent;
    LeUint16 wOne;
    NETADDRESS naTarget;
    INSTANCEBLOCK instance;
    LeUint16 wAgentType;
    char szReadCommunity[80];
};
static_assert(sizeof(PROFILEREQUEST) == 149 && offsetof(PROFILEREQUEST, szReadCommunity) == 69);

struct PROFILEENTRY {
    std::uint8_t reserved0[4];
    LeUint32 dwProfileCode;  // +4
    LeUint32 dwFamilyId;     // +8
    LeUint32 dwProfileId;    // +12
    std::uint8_t reserved1[6];
    NETADDRESS naAgent;      // +22
    INSTANCEBLOCK instance;  // +33
    std::uint8_t reserved2[80];
};
static_assert(sizeof(PROFILEENTRY) == 165 && offsetof(PROFILEENTRY, instance) == 33);

struct PROFILEREPLY {
    LeUint16 wReserved;
    LeUint16 wCount;
    // followed by wCount PROFILEENTRY
};
static_assert(sizeof(PROFILEREPLY) == 4);

constexpr int kProfilePending = -7;
constexpr int kProfileNoAnswer = -8;
constexpr int kProfileFailed = -10;
