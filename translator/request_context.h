// One request block as the translator works on it: its header, template, parameter area
// and value area, each a view confined to the block it lies in.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/bytes.h"
#include "translator/options.h"
#include "translator/service_template.h"

namespace veltrx::xltr {

struct RequestContext {
    const TranslatorOptions* options = nullptr;
    MutableByteView block;  // the whole request block
    stXLTR_REQUEST* header = nullptr;
    std::size_t headerSize = kShortHeaderSize;
    ServiceTemplate tmpl;
    bool inlineTemplate = false;
    std::uint16_t operation = 0;
    std::uint16_t paramSize = 0;
    std::uint16_t objectCount = 0;
    MutableByteView params;
    MutableByteView values;  // the value area: inline or in xr_hData
    std::size_t firstObject = 1;

    std::uint8_t targetType() const { return header->xr_agent.type; }
};

// Reads the header step (status 2 or 15 when it is wrong) and sets operation, parameter
// size, object count and the parameter area. skipMark: replies step past a STEP_MARK.
int readTemplateHeader(RequestContext& r, bool skipMark);
// The inline value area after the parameter area, of xr_bufSize bytes; nullopt when it
// does not fit the block.
std::optional<MutableByteView> inlineValueArea(const RequestContext& r);

}  // namespace veltrx::xltr
