// Instances: built from the parameter area's index fields for a request, read back from
// a reply's object identifier into those fields, and compared with a walk's bounds.
// Results are 0 or the negative of a status code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/bytes.h"
#include "translator/options.h"
#include "translator/service_template.h"

namespace veltrx::xltr {

using Instance = std::vector<std::uint32_t>;

// The steps that belong to the object step at index `object`: its STEP_INDEX, STEP_BOUND
// and STEP_LENGTH steps, which follow it directly. The index after them is `end`.
struct ObjectSteps {
    std::size_t object = 0;
    std::vector<std::size_t> indexes;   // STEP_INDEX steps, in order
    std::vector<std::size_t> bounds;    // STEP_BOUND steps, in order
    std::optional<std::size_t> length;  // the STEP_LENGTH step
    std::size_t end = 0;
};
ObjectSteps objectSteps(const ServiceTemplate& t, std::size_t object);

struct InstanceContext {
    const TranslatorOptions& options;
    const ServiceTemplate& tmpl;
    MutableByteView params;
    std::uint16_t operation = 0;
    bool inlineTemplate = false;
};

// Appends the sub-ids of the object's index components (for a STEP_INDEXED object).
int iBuildInstance(const InstanceContext& c, const ObjectSteps& steps, Instance& out);
// Reads the instance that follows the object's own sub-ids in oid back into the index
// fields; for traps, addressType sets the type byte of address fields (0: keep).
int readInstance(const InstanceContext& c, const ObjectSteps& steps,
                 std::span<const std::uint32_t> instance, std::uint8_t addressType = 0);
// 1 when any index component lies past its bound, 0 when none does, or a negative code.
int pastBound(const InstanceContext& c, const ObjectSteps& steps);

}  // namespace veltrx::xltr
