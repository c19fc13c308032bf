// A reply block of the SNMP services, freed with what it names when the test is done.
#pragma once

#include "platform/messaging/handles.h"
#include "services/mib/fentor.h"

namespace veltrx::testing {

struct OwnedReply {
    HGLOBAL block;
    explicit OwnedReply(HGLOBAL h) : block(h) {}
    ~OwnedReply() { vFreeSnmpHandle(block); }
    OwnedReply(const OwnedReply&) = delete;
    OwnedReply& operator=(const OwnedReply&) = delete;
};

}  // namespace veltrx::testing
