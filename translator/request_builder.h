// Making a request block, for services and tests that speak to the translator directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "translator/request_block.h"

namespace veltrx::xltr {

struct RequestFields {
    bool shortHeader = true;  // the 128-byte header; else 288 bytes
    HWND reply = kNoWindow;
    std::uint16_t requestNumber = 0;
    std::uint16_t service = 0;  // | kInlineTemplateBit when params begin with the template
    std::uint16_t timeoutMs = 2000;
    bool fixedBuffer = true;
    std::uint16_t bufferSize = 0;
    NETADDRESS agent{};
    std::string community;
    std::vector<std::uint8_t> parameters;  // the parameter area (an inline template first)
    std::vector<std::uint8_t> values;      // the start of the inline value area
};

// A shareable block laid out as the translator reads it; kNoBlock when it cannot be allocated or
// the community does not fit.
HGLOBAL makeRequest(const RequestFields& fields);

// The value area of a completed block: after the header and the parameter area, as
// xr_paramSize (128-byte form) or the given parameter size says.
std::vector<std::uint8_t> replyValues(HGLOBAL block, std::size_t parameterSize);
std::uint8_t replyStatus(HGLOBAL block);

}  // namespace veltrx::xltr
