// A reply block of the translator, locked and checked: its header, the varbind list that
// describes its objects, and each object's field in a row of its value area. The one way
// that callers read what a request brought back.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/core/bytes.h"
#include "platform/messaging/blocks.h"
#include "services/mib/records.h"
#include "translator/request_block.h"

namespace veltrx::mib {

class ReplyView {
  public:
    explicit ReplyView(veltrx::HGLOBAL block);
    ReplyView(const ReplyView&) = delete;
    ReplyView& operator=(const ReplyView&) = delete;

    // The header could be read.
    explicit operator bool() const { return header_ != nullptr; }
    const xltr::stXLTR_REQUEST& header() const { return *header_; }
    // The locked varbind list that the header names; null when it cannot be read.
    const void* list() const;

    ByteView params() const;
    // From the value area to the end of the block.
    ByteView values() const;
    // The rows that a walk's reply holds.
    std::optional<std::size_t> rowCount() const;
    int count() const;  // objects described by the list
    std::optional<stOBJECTDESC> desc(int index) const;
    std::optional<ByteView> field(const stOBJECTDESC& desc, std::size_t row = 0) const;

  private:
    BlockLock block_;
    const xltr::stXLTR_REQUEST* header_ = nullptr;
    std::optional<BlockLock> list_;
};

}  // namespace veltrx::mib
