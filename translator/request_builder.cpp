#include "translator/request_builder.h"

#include <algorithm>
#include <cstring>

#include "platform/messaging/blocks.h"

namespace veltrx::xltr {

HGLOBAL makeRequest(const RequestSpec& spec) {
    if (spec.community.size() >= kCommunityField || spec.values.size() > spec.bufferSize)
        return kNoBlock;
    std::size_t header = spec.shortHeader ? kShortHeaderSize : kLongHeaderSize;
    std::size_t size = header + spec.parameters.size() + spec.bufferSize;
    HGLOBAL h = GlobalAlloc(kShareableFlags, static_cast<std::uint32_t>(size));
    if (h == kNoBlock) return kNoBlock;
    BlockLock lock(h);
    if (!lock) {
        GlobalFree(h);
        return kNoBlock;
    }
    auto* r = reinterpret_cast<stXLTR_REQUEST*>(lock.data());
    r->xr_format = spec.shortHeader ? kShortHeaderFormat : 0;
    r->xr_hwndReply = raw(spec.reply);
    r->xr_reqNo = spec.requestNumber;
    r->xr_service = spec.service;
    r->xr_version = 1;
    r->xr_path = 1;
    r->xr_timeout = spec.timeoutMs;
    r->xr_fixedBuf = spec.fixedBuffer ? 1 : 0;
    r->xr_bufSize = spec.bufferSize;
    r->xr_agent = spec.agent;
    std::memcpy(r->xr_community, spec.community.data(), spec.community.size());
    std::copy(spec.parameters.begin(), spec.parameters.end(), lock.data() + header);
    std::copy(spec.values.begin(), spec.values.end(),
              lock.data() + header + spec.parameters.size());
    return h;
}

std::vector<std::uint8_t> replyValues(HGLOBAL block, std::size_t parameterSize) {
    BlockLock lock(block);
    if (!lock || lock.size() < kShortHeaderSize) return {};
    const auto* r = reinterpret_cast<const stXLTR_REQUEST*>(lock.data());
    std::size_t start = headerSize(*r) + (r->xr_format == kShortHeaderFormat ? r->xr_paramSize.get()
                                                                             : parameterSize);
    if (start > lock.size()) return {};
    std::size_t n = std::min<std::size_t>(r->xr_bufSize, lock.size() - start);
    return {lock.data() + start, lock.data() + start + n};
}

std::uint8_t replyStatus(HGLOBAL block) {
    BlockLock lock(block);
    if (!lock || lock.size() < kShortHeaderSize) return 0xFF;
    return reinterpret_cast<const stXLTR_REQUEST*>(lock.data())->xr_status;
}

}  // namespace veltrx::xltr
