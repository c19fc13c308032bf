// SNMP request ids.
#pragma once

#include <cstdint>

// A new request id on each call: a random start, then counting up, never 0. Ids repeat
// only after 2^31 calls.
std::uint32_t dwNextRequestId();
