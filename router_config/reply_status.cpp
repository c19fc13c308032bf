#include "router_config/reply_status.h"

#include "platform/messaging/blocks.h"
#include "services/mib/catalogue.h"
#include "services/mib/fentor.h"
#include "translator/request_block.h"

namespace veltrx::tolv {

using namespace veltrx::xltr;

constexpr std::uint8_t kNoAnswer = 3;
constexpr std::uint8_t kNoSuchName = XS_AGENT_ERROR + 2;
constexpr std::size_t kCountedHeader = 4;  // capacity and length, 16 bits each

ReplyKind classifyReply(std::uint8_t status, std::uint8_t errorIndex) {
    if (status == 0) return errorIndex == 0 ? ReplyKind::Answered : ReplyKind::AgentError;
    if (status == kNoAnswer) return ReplyKind::NoAnswer;
    // The agent's other errors (a refused transfer is genErr) are failures of the request.
    if (status == kNoSuchName) return ReplyKind::NotSupported;
    return ReplyKind::OtherError;
}

std::optional<SetReply> readSetReply(HGLOBAL block) {
    BlockLock b(block);
    if (!b || b.size() < kShortHeaderSize) return std::nullopt;
    ByteView whole(b.data(), b.size());
    const auto* h = whole.record<stXLTR_REQUEST>(0);
    if (!h) return std::nullopt;
    SetReply out;
    out.kind = classifyReply(h->xr_status, h->xr_errIndex);
    BlockLock list(toBlock(h->xr_trapFlags));
    if (!list || list.size() < sizeof(stVARBINDLIST)) return out;
    stOBJECTDESC d{};
    if (iGetObjectDesc(list.data(), 0, &d) != 0) return out;
    auto type = static_cast<mib::ObjectType>(d.objectType);
    if (type != mib::ObjectType::DisplayString && type != mib::ObjectType::Octets) return out;
    std::size_t values = kShortHeaderSize + h->xr_paramSize;
    auto field = whole.sub(values + d.valueOffset, d.fieldSize);
    auto length = field ? field->le16(2) : std::nullopt;
    auto bytes = length ? field->sub(kCountedHeader, *length) : std::nullopt;
    if (bytes)
        out.firstValue = std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return out;
}

}  // namespace veltrx::tolv
