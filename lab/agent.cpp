#include "lab/agent.h"

namespace veltrx::lab {
namespace {

snmp::Value current(const Entry& e) {
    return e.live ? e.live() : e.value;
}

snmp::Message response(const snmp::Message& request, std::vector<snmp::VarBind> varbinds,
                       snmp::ErrorStatus error = snmp::ErrorStatus::NoError, int index = 0) {
    snmp::Message m;
    m.community = request.community;
    m.pdu.type = snmp::PduType::GetResponse;
    m.pdu.requestId = request.pdu.requestId;
    m.pdu.errorStatus = static_cast<std::int32_t>(error);
    m.pdu.errorIndex = error == snmp::ErrorStatus::NoError ? 0 : index;
    m.pdu.varbinds = std::move(varbinds);
    return m;
}

// A set value must keep the type that the object has.
bool sameKind(const snmp::Value& a, const snmp::Value& b) {
    return a.tag == b.tag;
}

}  // namespace

std::optional<snmp::Message> answer(Device& d, const snmp::Message& request) {
    using snmp::ErrorStatus;
    using snmp::PduType;
    const snmp::Pdu& pdu = request.pdu;
    bool set = pdu.type == PduType::SetRequest;
    bool read = pdu.type == PduType::GetRequest || pdu.type == PduType::GetNextRequest;
    if (!set && !read) return std::nullopt;
    // An agent answers a wrong community with silence (and an authentication trap, which
    // the lab does not send unasked).
    if (request.community != (set ? d.writeCommunity : d.readCommunity) &&
        !(read && request.community == d.writeCommunity))
        return std::nullopt;
    ++d.requests;
    std::vector<snmp::VarBind> out;
    for (std::size_t i = 0; i < pdu.varbinds.size(); ++i) {
        const snmp::VarBind& vb = pdu.varbinds[i];
        int index = static_cast<int>(i + 1);
        if (pdu.type == PduType::GetNextRequest) {
            auto it = d.objects.upper_bound(vb.name);
            if (it == d.objects.end())
                return response(request, pdu.varbinds, ErrorStatus::NoSuchName, index);
            out.push_back({it->first, current(it->second)});
            continue;
        }
        auto it = d.objects.find(vb.name);
        if (it == d.objects.end())
            return response(request, pdu.varbinds, ErrorStatus::NoSuchName, index);
        if (set) {
            if (!it->second.writable)
                return response(request, pdu.varbinds, ErrorStatus::NoSuchName, index);
            if (!sameKind(it->second.value, vb.value))
                return response(request, pdu.varbinds, ErrorStatus::BadValue, index);
            out.push_back(vb);
        } else {
            out.push_back({it->first, current(it->second)});
        }
    }
    if (set)
        for (const auto& vb : pdu.varbinds) d.objects[vb.name].value = vb.value;
    auto m = response(request, std::move(out));
    if (snmp::encode(m) && snmp::encode(m)->size() > snmp::kMaxMessageSize)
        return response(request, pdu.varbinds, ErrorStatus::TooBig, 0);
    return m;
}

}  // namespace veltrx::lab
