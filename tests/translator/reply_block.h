// A block that the translator posted back to the window that asked.
#pragma once

#include "platform/messaging/blocks.h"
#include "translator/request_block.h"

namespace veltrx::testing {

// Frees a reply with its data block; a trap's data stays the translator's.
inline void dropReply(OwnedBlock reply) {
    BlockLock lock(reply);
    auto* r = lock.record<xltr::stXLTR_REQUEST>();
    OwnedBlock data(r && r->xr_service != xltr::XLTR_SVC_TRAP ? toBlock(r->xr_hData) : kNoBlock);
}

}  // namespace veltrx::testing
