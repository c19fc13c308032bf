// A readable way to write a service template in code: steps and their object-identifier
// pool, laid out as the translator reads them.
//
//     TemplateBuilder t(XOP_WALK);
//     t.rowCount(/*field*/ 0, 2, /*row size*/ 8);
//     t.indexed("1.3.6.1.2.1.2.2.1.10", XT_COUNTER, /*row offset*/ 4, 4)
//         .index(XT_INTEGER, /*parameter offset*/ 2, 4);
//     auto bytes = t.build(/*parameter bytes*/ 6);
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/objectid.h"
#include "translator/request_block.h"

namespace veltrx::xltr {

class TemplateBuilder {
  public:
    explicit TemplateBuilder(std::uint16_t operation) : operation_(operation) {}

    TemplateBuilder& rowCount(std::uint16_t fieldOffset, std::uint16_t fieldSize,
                              std::uint16_t rowSize, std::uint16_t packedRowLength = 0);
    // An object whose instance is .0.
    TemplateBuilder& scalar(std::string_view oid, std::uint16_t type, std::uint16_t offset,
                            std::uint16_t size);
    // An object whose instance comes from the index steps that follow.
    TemplateBuilder& indexed(std::string_view oid, std::uint16_t type, std::uint16_t offset,
                             std::uint16_t size);
    TemplateBuilder& index(std::uint16_t type, std::uint16_t offset, std::uint16_t size,
                           std::uint16_t subIds = 0);
    TemplateBuilder& bound(std::uint16_t type, std::uint16_t offset, std::uint16_t size);
    TemplateBuilder& length(std::uint16_t offset, std::uint16_t size);
    TemplateBuilder& mark();
    // A packed column: code ' ', '!' or '"'; takes packed bytes [from, from + length) to row
    // offset `to` (taken = false: not copied), also an index when asIndex.
    TemplateBuilder& column(std::uint16_t code, std::uint16_t to, std::uint16_t from,
                            std::uint16_t length, bool taken = true, bool asIndex = false);
    // A raw step, for templates that are wrong on purpose.
    TemplateBuilder& step(const stSVC_STEP& s);

    // Steps, STEP_END and the pool. The header step counts the object steps and declares
    // parameterSize (0: just the template's own bytes).
    std::vector<std::uint8_t> build(std::uint16_t parameterSize = 0) const;
    // A template for a block of its own (xr_template): steps and pool as build() lays them
    // out, declaring exactly parameterSize bytes of parameters in the request.
    std::vector<std::uint8_t> block(std::uint16_t parameterSize = 0) const;
    // The steps alone and the pool alone, with pool offsets from the pool's start.
    std::vector<std::uint8_t> steps(std::uint16_t parameterSize = 0) const;
    std::vector<std::uint8_t> pool() const;

  private:
    std::uint16_t poolEntry(std::string_view oid);
    TemplateBuilder& object(std::uint16_t kind, std::string_view oid, std::uint16_t type,
                            std::uint16_t offset, std::uint16_t size);
    std::uint16_t operation_;
    std::vector<stSVC_STEP> steps_;
    std::vector<std::uint16_t> pool_;  // count, sub-ids, count, sub-ids...
    std::size_t objects_ = 0;
    std::uint16_t poolBase_ = 0;  // where the pool starts in the built bytes
};

}  // namespace veltrx::xltr
