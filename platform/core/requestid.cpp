#include "platform/core/requestid.h"

#include <random>

std::uint32_t dwNextRequestId() {
    // Kept within 1 to 2^31 - 1: the PDU field is a signed INTEGER, and some agents
    // mishandle negative ids.
    static std::uint32_t next = [] {
        std::random_device device;
        return static_cast<std::uint32_t>(device()) & 0x7FFFFFFFu;
    }();
    next = (next + 1) & 0x7FFFFFFFu;
    if (next == 0) next = 1;
    return next;
}
