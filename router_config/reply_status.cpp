#include "router_config/reply_status.h"

#include "agent_server/agent_srv.h"
#include "services/mib/catalogue.h"
#include "services/mib/reply_view.h"
#include "services/mib/value_text.h"

namespace veltrx::tolv {

ReplyKind classifyReply(std::uint8_t status, std::uint8_t errorIndex) {
    std::uint16_t word = wMapReplyStatus(status, errorIndex);
    if (word == 0) return ReplyKind::Answered;
    if (word == AS_ERR_SNMP) return ReplyKind::AgentError;
    if (isNoAnswer(word)) return ReplyKind::NoAnswer;
    // The agent's other errors (a refused transfer is genErr) are failures of the request.
    if ((word & 0xFF) == AS_ERR_BADOBJECT) return ReplyKind::NotSupported;
    return ReplyKind::OtherError;
}

std::optional<SetReply> readSetReply(HGLOBAL block) {
    mib::ReplyView reply(block);
    if (!reply) return std::nullopt;
    SetReply out;
    out.kind = classifyReply(reply.header().xr_status, reply.header().xr_errIndex);
    auto d = reply.desc(0);
    if (!d) return out;
    auto type = static_cast<mib::ObjectType>(d->objectType);
    if (type != mib::ObjectType::DisplayString && type != mib::ObjectType::Octets) return out;
    auto field = reply.field(*d);
    auto bytes = field ? mib::countedBytes(*field) : std::nullopt;
    if (bytes)
        out.firstValue = std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return out;
}

}  // namespace veltrx::tolv
