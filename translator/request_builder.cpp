#include "translator/request_builder.h"

#include <algorithm>
#include <cstring>

#include "platform/messaging/blocks.h"

namespace veltrx::xltr {

HGLOBAL makeRequest(const RequestFields& fields) {
    if (fields.community.size() >= kCommunityField || fields.values.size() > fields.bufferSize)
        return kNoBlock;
    std::size_t header = fields.shortHeader ? kShortHeaderSize : kLongHeaderSize;
    std::size_t size = header + fields.parameters.size() + fields.bufferSize;
    OwnedBlock block = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
    BlockLock lock(block);
    auto* r = lock.record<stXLTR_REQUEST>();
    if (!r) return kNoBlock;
    r->xr_format = fields.shortHeader ? kShortHeaderFormat : 0;
    r->xr_hwndReply = raw(fields.reply);
    r->xr_reqNo = fields.requestNumber;
    r->xr_service = fields.service;
    r->xr_version = 1;
    r->xr_path = 1;
    r->xr_timeout = fields.timeoutMs;
    r->xr_fixedBuf = fields.fixedBuffer ? 1 : 0;
    r->xr_bufSize = fields.bufferSize;
    r->xr_agent = fields.agent;
    std::memcpy(r->xr_community, fields.community.data(), fields.community.size());
    std::copy(fields.parameters.begin(), fields.parameters.end(), lock.data() + header);
    std::copy(fields.values.begin(), fields.values.end(),
              lock.data() + header + fields.parameters.size());
    return block.release();
}

std::vector<std::uint8_t> replyValues(HGLOBAL block, std::size_t parameterSize) {
    BlockLock lock(block);
    const auto* r = lock.view().record<stXLTR_REQUEST>(0);
    if (!r) return {};
    std::size_t start = headerSize(*r) + (r->xr_format == kShortHeaderFormat ? r->xr_paramSize.get()
                                                                             : parameterSize);
    if (start > lock.size()) return {};
    std::size_t n = std::min<std::size_t>(r->xr_bufSize, lock.size() - start);
    return {lock.data() + start, lock.data() + start + n};
}

std::uint8_t replyStatus(HGLOBAL block) {
    BlockLock lock(block);
    const auto* r = lock.view().record<stXLTR_REQUEST>(0);
    return r ? r->xr_status : 0xFF;
}

}  // namespace veltrx::xltr
