// WERNOLD, the topology access: the nodes of the segment or ring of a device, asked with a
// request block (stTOPO_REQUEST) and answered with a reply block (stTOPO_REPLY) whose
// record pages it owns until the caller takes it. The last answer for a device is kept
// and delivered first, as cached data, while a fresh one is read.
#pragma once

#include <cstdint>

#include "platform/messaging/handles.h"
#include "services/nodes/discovery.h"

namespace veltrx::nodes {

// States of a request, as iGetTopologyResult gives them.
enum TopologyState : int {
    kTopoFinished = 1,
    kTopoPending = 3,
    kTopoFailed = 4,
    kTopoCached = 5,
    kTopoFresh = 6,
};

// The reply block of a topology (head and pages, tracked blocks of this process);
// kNoBlock when memory fails. recordsPerPage 0: as many as a page of 61280 bytes holds.
HGLOBAL hBuildTopoReply(const Topology& t, int recordsPerPage = 0);
// Frees a reply block and its pages.
void vFreeTopoReply(HGLOBAL reply);

}  // namespace veltrx::nodes

// version 2; kind 1 first request, 2 validation. A handle, negative when refused.
int iStartTopologyRequest(int version, int kind, int timeoutSeconds, veltrx::HGLOBAL request);
// The reply block (the caller's from then on) or kNoBlock, and the state.
veltrx::HGLOBAL iGetTopologyResult(int handle, int* state);
// 6 when the fresh answer (or its failure) is there.
char cGetTopologyState(int handle);
void vEndTopologyRequest(int handle);
