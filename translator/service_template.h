// A service template as the translator reads it: 14-byte steps and an object-identifier
// pool, each confined to the storage it came from.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/bytes.h"
#include "platform/core/objectid.h"
#include "translator/request_block.h"

namespace veltrx::xltr {

class ServiceTemplate {
  public:
    ServiceTemplate() = default;
    // steps: from the first step to the end of its storage; pool: the base that pool
    // offsets count from. writable: the steps may be rewritten (they lie in the request
    // or in the requester's template block).
    ServiceTemplate(MutableByteView steps, ByteView pool, bool writable)
        : steps_(steps), pool_(pool), writable_(writable) {}

    // Step i, or null past the storage.
    const stSVC_STEP* step(std::size_t i) const {
        return steps_.view().record<stSVC_STEP>(i * sizeof(stSVC_STEP));
    }
    stSVC_STEP* writableStep(std::size_t i) const {
        return writable_ ? steps_.record<stSVC_STEP>(i * sizeof(stSVC_STEP)) : nullptr;
    }
    bool writable() const { return writable_; }
    // The pool entry at offset: 16-bit count and 16-bit sub-ids, widened; nullopt when it
    // does not lie inside the pool.
    std::optional<ObjectId> poolEntry(std::uint16_t offset) const;

    // The header step's fields.
    std::uint16_t operation() const { return step(0) ? step(0)->code.get() : 0; }
    std::uint16_t parameterSize() const { return step(0) ? step(0)->offset.get() : 0; }
    std::uint16_t objectCount() const { return step(0) ? step(0)->size.get() : 0; }
    // The first STEP_ROWCOUNT of the list (the search stops at STEP_END), or nullopt.
    std::optional<std::size_t> rowCountStep() const;
    // The first step after the header (and, where given, the row-count and mark steps).
    std::size_t firstObjectStep(bool skipMark) const;

  private:
    MutableByteView steps_;
    ByteView pool_;
    bool writable_ = false;
};

}  // namespace veltrx::xltr
