/*
 * Turns one SNMP request into its response against a device's object map. Control passes the
 * community check, then the state's refresh, then a loop that resolves the variables in request
 * order; the first failure ends it with an error response. Sets take two passes: the loop only
 * validates, and the values are stored afterwards, followed by the state's applied.
 */
#include "lab/agent.h"

namespace veltrx::lab {
namespace {

// A live function wins over the stored value. The type check of a set still reads the stored one,
// so a live entry needs a value of the right tag too.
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
    // The refresh may change the map, so it runs before the lookups below take iterators into it.
    if (d.state) d.state->refresh(d);
    std::vector<snmp::VarBind> out;
    for (std::size_t i = 0; i < pdu.varbinds.size(); ++i) {
        const snmp::VarBind& vb = pdu.varbinds[i];
        // Error indexes count from 1: a failure at the first variable reports 1, which leaves 0
        // for no variable.
        int index = static_cast<int>(i + 1);
        if (pdu.type == PduType::GetNextRequest) {
            // The successor is strictly greater, so the name asked for need not exist, and sending
            // back each returned name walks the whole map.
            auto it = d.objects.upper_bound(vb.name);
            if (it == d.objects.end())
                return response(request, pdu.varbinds, ErrorStatus::NoSuchName, index);
            out.push_back({it->first, current(it->second)});
            continue;
        }
        auto it = d.objects.find(vb.name);
        std::optional<Entry> open;
        if (it == d.objects.end() && set && d.state) open = d.state->settable(d, vb.name);
        if (it == d.objects.end() && !open)
            return response(request, pdu.varbinds, ErrorStatus::NoSuchName, index);
        if (set) {
            const Entry& entry = open ? *open : it->second;
            if (!entry.writable)
                return response(request, pdu.varbinds, ErrorStatus::NoSuchName, index);
            if (!sameKind(entry.value, vb.value))
                return response(request, pdu.varbinds, ErrorStatus::BadValue, index);
            if (d.state)
                if (auto e = d.state->check(d, vb); e != ErrorStatus::NoError)
                    return response(request, pdu.varbinds, e, index);
            out.push_back(vb);
        } else {
            out.push_back({it->first, current(it->second)});
        }
    }
    // Reached once every variable has passed, so a refusal at the third leaves the first two
    // unstored. If a name occurs twice, the later value stays.
    if (set) {
        // What a state takes at any instance is its own to keep.
        for (const auto& vb : pdu.varbinds)
            if (auto it = d.objects.find(vb.name); it != d.objects.end())
                it->second.value = vb.value;
        if (d.state) d.state->applied(d, pdu.varbinds);
    }
    auto m = response(request, std::move(out));
    // TooBig concerns the whole message: it carries index 0 and returns the request's own
    // variables.
    if (snmp::encode(m) && snmp::encode(m)->size() > snmp::kMaxMessageSize)
        return response(request, pdu.varbinds, ErrorStatus::TooBig, 0);
    return m;
}

}  // namespace veltrx::lab
