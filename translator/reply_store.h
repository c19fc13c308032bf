// Stores a response into its request block: the values of a get, the rows of a walk, and
// the self-describing values of a get-next. Results are 0 or the negative of a status.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/snmp/message.h"
#include "translator/instance.h"
#include "translator/request_context.h"

namespace veltrx::xltr {

// What a walk keeps between its replies.
struct WalkState {
    std::uint16_t bytesStored = 0;
    std::uint16_t areaSize = 0;
    std::uint16_t rowSize = 0;
    std::uint16_t rowCount = 0;
    std::uint16_t flags = 0;  // kWalkResent
    std::uint16_t packedRowLength = 0;
    bool answered = false;          // a reply has been stored: the index fields hold its instance
    std::vector<ObjectId> asked;    // the identifiers of the last GetNext, for the advance test
    std::vector<ObjectId> lastRow;  // the identifiers of the last row stored
};

// Sets up a walk from its STEP_ROWCOUNT (status 111 without one, 56 for a zero row size or
// packed row length).
int startWalk(const RequestContext& r, WalkState& w);
// Stores the row count into the field that the row-count step names.
int storeRowCount(const RequestContext& r, const WalkState& w);

// The object steps of the template from the first one (packed walks stop at the first
// STEP_COLUMN); status 14 for another kind of step.
int objectStepList(const RequestContext& r, std::vector<std::size_t>& out);

// The status of an agent's error: 50 + error-status, 55 for one outside 1 to 5.
int agentErrorStatus(std::int32_t errorStatus);

// A get's response. current: the instance that the request was built with.
int storeGetResponse(const RequestContext& r, const snmp::Pdu& pdu);
// One response of a walk: 1 when the walk goes on with another GetNext, 0 when it ended
// normally (row count stored), else the negative status (row count stored too).
int storeWalkResponse(const RequestContext& r, const snmp::Pdu& pdu, WalkState& w);

// A get-next's self-describing values: the new value block's bytes, with the template
// (when it lies inline in the request) rewritten to describe them.
int describeNextResponse(const RequestContext& r, const snmp::Pdu& pdu,
                         std::vector<std::uint8_t>& valueBlock);

}  // namespace veltrx::xltr
