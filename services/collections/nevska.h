// NEVSKA: the report side of the data-collection service, by its established calls: the
// report list block, a report's parameters, and the service's shutdown.
#pragma once

#include <cstdint>

#include "platform/messaging/handles.h"
#include "services/collections/records.h"

// The list of every report in a new tracked block (a 16-bit count, then one stJOBENTRY a
// report, entry i at 184 x i); 0 on success. The caller frees the block.
int iGetJobList(int reserved, int reserved2, veltrx::HGLOBAL* list);
// The parameters of a report; 0 on success.
int bGetJobRecord(std::uint32_t id, veltrx::collections::stCOLLECT_PARAMS* params);
// Stops the collections of this process and closes the service; the next call opens it
// again.
void vShutdownCollectionService();
