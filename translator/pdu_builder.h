// Turns a request block and its template into the SNMP version 1 message to send.
// Results are 0 or the negative of a status code.
#pragma once

#include <cstdint>

#include "platform/snmp/message.h"
#include "translator/instance.h"
#include "translator/request_context.h"

namespace veltrx::xltr {

enum class WalkStep {
    None,   // not a walk
    First,  // the first GetNext: bounds are checked and the start is stepped back
    Next,   // a later GetNext (or a re-send): the instance as the index fields hold it
};

// A GetRequest, GetNextRequest or SetRequest; current is the instance of the previous
// reply on entry and of the last object built on return.
int iBuildPdu(const RequestContext& r, Instance& current, std::uint32_t requestId, WalkStep walk,
              snmp::Message& out);
// A Trap from the block's trap description (xr_hData, locked by the caller).
int buildTrap(const RequestContext& r, ByteView trapDescription, snmp::Message& out);

}  // namespace veltrx::xltr
