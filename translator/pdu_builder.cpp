#include "translator/pdu_builder.h"

#include <cstring>

#include "translator/value_codec.h"

namespace veltrx::xltr {
namespace {

bool isObjectStep(std::uint16_t kind) {
    return kind == STEP_SCALAR || kind == STEP_INDEXED || kind == STEP_CONTINUE;
}

InstanceContext instanceContext(const RequestContext& r) {
    return {*r.options, r.tmpl, r.params, r.operation, r.inlineTemplate};
}

// The bounded walk's first GetNext asks for the row before the start, so that the start
// row itself comes back.
void stepBack(Instance& instance) {
    if (instance.empty()) return;
    if (instance.back() == 0)
        instance.pop_back();
    else
        --instance.back();
}

int iBindValue(const RequestContext& r, const ObjectSteps& steps, snmp::Value& value) {
    if (r.header->xr_fixedBuf == 0) return -XS_NO_VALUE_AREA;
    const stSVC_STEP& s = *r.tmpl.step(steps.object);
    auto field = r.values.sub(s.offset, s.size);
    if (!field) return -XS_ADD_VALUE;
    FieldContext c{*r.options, s, *field, std::nullopt, r.targetType()};
    if (steps.length) {
        const stSVC_STEP& ls = *r.tmpl.step(*steps.length);
        auto lf = r.values.sub(ls.offset, ls.size);
        if (!lf) return -XS_LENGTH_FIELD;
        c.length = LengthField{*lf};
    }
    return bindValue(c, value);
}

int buildVarBinds(const RequestContext& r, Instance& current, WalkStep walk,
                  std::vector<snmp::VarBind>& out) {
    bool withValues = r.operation == XOP_SET || r.operation == XOP_TRAP;
    InstanceContext ic = instanceContext(r);
    for (std::size_t i = r.firstObject;;) {
        const stSVC_STEP* s = r.tmpl.step(i);
        if (!s) return -XS_STEP_KIND;  // the list runs off its storage without STEP_END
        if (s->kind == STEP_END) break;
        if (isPacked(r.operation) && s->kind == STEP_COLUMN) break;
        if (!isObjectStep(s->kind)) return -XS_STEP_KIND;
        ObjectSteps steps = objectSteps(r.tmpl, i);
        if (s->kind == STEP_SCALAR) {
            current = {0};
        } else if (s->kind == STEP_INDEXED) {
            if (walk == WalkStep::First && isBounded(r.operation)) {
                int past = pastBound(ic, steps);
                if (past < 0) return past;
                if (past) return -XS_PAST_BOUND;
            }
            current.clear();
            if (int rc = iBuildInstance(ic, steps, current); rc < 0) return rc;
            if (walk == WalkStep::First && isBounded(r.operation)) stepBack(current);
        }
        auto object = r.tmpl.poolEntry(s->oid);
        if (!object) return -XS_ADD_VALUE;
        snmp::VarBind vb;
        vb.name = std::move(*object);
        if (vb.name.size() + current.size() > kMaxSubIds) return -XS_OID_TOO_LONG;
        vb.name.insert(vb.name.end(), current.begin(), current.end());
        if (withValues) {
            if (int rc = iBindValue(r, steps, vb.value); rc < 0) return rc;
        }
        out.push_back(std::move(vb));
        i = steps.end;
    }
    return 0;
}

}  // namespace

int iBuildPdu(const RequestContext& r, Instance& current, std::uint32_t requestId, WalkStep walk,
              snmp::Message& out) {
    out = {};
    switch (r.operation) {
        case XOP_GET:
            out.pdu.type = snmp::PduType::GetRequest;
            break;
        case XOP_SET:
            out.pdu.type = snmp::PduType::SetRequest;
            break;
        case XOP_GETNEXT:
        case XOP_WALK:
        case XOP_WALK_BOUNDED:
        case XOP_WALK_PACKED:
        case XOP_WALK_PACKED_BOUNDED:
            out.pdu.type = snmp::PduType::GetNextRequest;
            break;
        default:
            return -XS_OPERATION;
    }
    const char* community = r.header->xr_community;
    out.community.assign(community, ::strnlen(community, kCommunityField));
    out.pdu.requestId = static_cast<std::int32_t>(requestId);
    return buildVarBinds(r, current, walk, out.pdu.varbinds);
}

int buildTrap(const RequestContext& r, ByteView description, snmp::Message& out) {
    out = {};
    const auto* d = description.record<stXLTR_TRAPDESC>(0);
    if (!d) return -XS_CREATE_PDU;
    std::uint16_t count = d->enterpriseCount;
    if (!description.fits(sizeof(stXLTR_TRAPDESC), 2u * count) || count > kMaxSubIds)
        return -XS_CREATE_PDU;
    out.community.assign(d->community,
                         ::strnlen(d->community, sizeof d->community - 1));  // 25 at most
    out.pdu.type = snmp::PduType::Trap;
    for (std::size_t i = 0; i < count; ++i)
        out.pdu.enterprise.push_back(*description.le16(sizeof(stXLTR_TRAPDESC) + 2 * i));
    std::memcpy(out.pdu.agentAddress.data(), d->agent.value, 4);
    out.pdu.genericTrap = static_cast<std::int32_t>(d->generic.get());
    out.pdu.specificTrap = static_cast<std::int32_t>(d->specific.get());
    out.pdu.timeStamp = d->timeStamp;
    Instance current;
    return buildVarBinds(r, current, WalkStep::None, out.pdu.varbinds);
}

}  // namespace veltrx::xltr
