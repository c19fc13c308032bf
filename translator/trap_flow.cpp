// Trap reception: a received Trap becomes a notification block, its variables stored by
// the template that the trap table names, posted to the trap-owner window.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "translator/engine.h"
#include "translator/value_codec.h"

namespace veltrx::xltr {
namespace {

const ObjectId kSnmpTraps = {1, 3, 6, 1, 2, 1, 11};

struct TrapTemplate {
    HGLOBAL handle = kNoBlock;
    std::uint16_t flags = 0;
};

std::optional<ObjectId> oidOfBlock(HGLOBAL h) {
    BlockLock lock(h);
    if (!lock) return std::nullopt;
    ByteView v = lock.view();
    auto count = v.le16(0);
    if (!count || *count > kMaxSubIds || !v.fits(2, 2u * *count)) return std::nullopt;
    ObjectId id(*count);
    for (std::size_t i = 0; i < *count; ++i) id[i] = *v.le16(2 + 2 * i);
    return id;
}

// The enterprise entries are searched from the last; the first whose identifier equals or
// begins the trap's enterprise counts, and in it the first entry of the code.
TrapTemplate hFindTrapTemplate(ByteView table, const ObjectId& enterprise, std::uint32_t code) {
    const auto* t = table.record<stXLTR_TRAPTABLE>(0);
    if (!t) return {};
    for (std::size_t i = t->enterpriseCount; i-- > 0;) {
        const auto* e = table.record<stXLTR_TRAPENTERPRISE>(sizeof(stXLTR_TRAPTABLE) +
                                                            sizeof(stXLTR_TRAPENTERPRISE) * i);
        if (!e) continue;
        auto id = oidOfBlock(toBlock(e->oidBlock));
        if (!id || !startsWith(enterprise, *id)) continue;
        BlockLock codes(toBlock(e->codeList));
        if (!codes) return {};
        ByteView list = codes.view();
        for (std::size_t k = 0; k < e->codeCount; ++k) {
            const auto* c = list.record<stXLTR_TRAPCODE>(sizeof(stXLTR_TRAPCODE) * k);
            if (!c) break;
            if (c->code != code) continue;
            if (c->templateBlock == 0 || c->flags == 0) return {};
            return {toBlock(c->templateBlock), c->flags};
        }
        return {};
    }
    return {};
}

bool isObjectStep(std::uint16_t kind) {
    return kind == STEP_SCALAR || kind == STEP_INDEXED || kind == STEP_CONTINUE;
}

int storeTrapValues(const RequestContext& c, const snmp::Pdu& pdu, std::uint8_t addressType) {
    TranslatorOptions trapOptions = *c.options;
    trapOptions.indexTypes.reset(XT_INTEGER_ALT);
    trapOptions.indexTypes.reset(XT_ADDRBYTES);
    InstanceContext ic{trapOptions, c.tmpl, c.params, c.operation, false};
    std::size_t i = c.firstObject;
    for (const snmp::VarBind& vb : pdu.varbinds) {
        const stSVC_STEP* s = c.tmpl.step(i);
        if (!s || s->kind == STEP_END) return 0;
        if (!isObjectStep(s->kind)) return -XS_STEP_KIND;
        ObjectSteps steps = objectSteps(c.tmpl, i);
        auto object = c.tmpl.poolEntry(s->oid);
        if (!object) return -XS_OID_MISMATCH;
        std::span<const std::uint32_t> instance;
        if (vb.name.size() >= object->size())
            instance = std::span<const std::uint32_t>(vb.name).subspan(object->size());
        if (int rc = readInstance(ic, steps, instance, addressType); rc < 0) return rc;
        std::uint16_t type = s->code;
        if (type == XT_OPAQUE_SET || type == XT_IMPLIEDOCTETS) return -XS_TYPE;
        std::uint16_t checkAs = type == XT_ADDRBYTES ? std::uint16_t{XT_NETADDRESS} : type;
        if (int rc = checkTag(*c.options, checkAs, vb.value.tag); rc < 0) return rc;
        if (vb.name.size() < object->size()) return -XS_OID_SHORT;
        if (!std::equal(object->begin(), object->end(), vb.name.begin())) return -XS_OID_MISMATCH;
        auto field = c.values.sub(s->offset, s->size);
        if (!field) return -XS_AREA_FULL;
        stSVC_STEP asStored = *s;
        asStored.code = checkAs;
        FieldContext fc{*c.options, asStored, *field, std::nullopt, addressType};
        if (steps.length) {
            const stSVC_STEP& ls = *c.tmpl.step(*steps.length);
            auto lf = c.values.sub(ls.offset, ls.size);
            if (!lf) return -XS_AREA_FULL;
            fc.length = LengthField{*lf};
        }
        if (int rc = storeValue(fc, vb.value); rc < 0) return rc;
        i = steps.end;
    }
    return 0;
}

}  // namespace

void Engine::iProcessTrapPdu(const snmp::Message& m, std::uint8_t addressType,
                             const std::uint8_t* ipxSender) {
    if (!traps_ || !trapTableLock_ || !*trapTableLock_) return;
    const snmp::Pdu& p = m.pdu;
    bool specific = p.genericTrap == 6;
    const ObjectId& key = specific ? p.enterprise : kSnmpTraps;
    std::uint32_t code = static_cast<std::uint32_t>(specific ? p.specificTrap : p.genericTrap);
    TrapTemplate found = hFindTrapTemplate(trapTableLock_->view(), key, code);

    std::unique_ptr<BlockLock> templateLock;
    ServiceTemplate tmpl;
    std::uint16_t paramSize = 0, operation = 0;
    std::size_t valueBytes = 0;
    if (found.handle != kNoBlock) {
        templateLock = std::make_unique<BlockLock>(found.handle);
        if (!*templateLock) return;
        MutableByteView t = templateLock->bytes();
        tmpl = ServiceTemplate(t, t.view(), true);
        paramSize = tmpl.parameterSize();
        operation = tmpl.operation();
        for (std::size_t i = tmpl.firstObjectStep(true);
             tmpl.step(i) && tmpl.step(i)->kind != STEP_END; ++i)
            if (isObjectStep(tmpl.step(i)->kind)) valueBytes += tmpl.step(i)->size;
    }
    std::size_t enterpriseCount = std::min<std::size_t>(p.enterprise.size(), kMaxSubIds);
    std::size_t descriptionSize = sizeof(stXLTR_TRAPDESC) + 2 * enterpriseCount;
    std::size_t size = kShortHeaderSize + paramSize + descriptionSize + valueBytes;
    OwnedBlock trap = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
    int result = 0;
    {
        BlockLock lock(trap);
        MutableByteView block = lock.bytes();
        auto* header = block.record<stXLTR_REQUEST>(0);
        auto* d = block.record<stXLTR_TRAPDESC>(kShortHeaderSize + paramSize);
        if (!header || !d) return;  // no memory: the trap is dropped
        header->xr_format = kShortHeaderFormat;
        header->xr_hwndReply = raw(trapOwner_);
        header->xr_service = XLTR_SVC_TRAP;
        header->xr_template = raw(found.handle);
        header->xr_trapFlags = found.flags;
        header->xr_version = 1;
        header->xr_fixedBuf = 1;
        header->xr_paramSize = paramSize;
        header->xr_bufSize = static_cast<std::uint16_t>(descriptionSize + valueBytes);

        d->size = static_cast<std::uint16_t>(descriptionSize);
        if (addressType == 2 && ipxSender) {
            d->agent.type = 2;
            std::memcpy(d->agent.value, ipxSender, 10);
        } else {
            d->agent.type = 1;
            std::memcpy(d->agent.value, p.agentAddress.data(), 4);
        }
        d->generic = static_cast<std::uint32_t>(p.genericTrap);
        d->specific = static_cast<std::uint32_t>(p.specificTrap);
        d->timeStamp = static_cast<std::uint32_t>(std::time(nullptr));
        std::string community = m.community.substr(0, 25);
        std::memcpy(d->community, community.data(), community.size());
        d->enterpriseCount = static_cast<std::uint16_t>(enterpriseCount);
        for (std::size_t i = 0; i < enterpriseCount; ++i)
            block.putLe16(kShortHeaderSize + paramSize + sizeof(stXLTR_TRAPDESC) + 2 * i,
                          static_cast<std::uint16_t>(p.enterprise[i]));

        if (specific && found.handle != kNoBlock && !isWalk(operation)) {
            RequestContext c;
            c.options = &options_;
            c.block = block;
            c.header = header;
            c.tmpl = tmpl;
            c.operation = operation;
            c.paramSize = paramSize;
            c.params = *block.sub(kShortHeaderSize, paramSize);
            c.values = *block.sub(kShortHeaderSize + paramSize + descriptionSize, valueBytes);
            c.firstObject = tmpl.firstObjectStep(true);
            result = storeTrapValues(c, p, addressType);
        }
        header->xr_status = static_cast<std::uint8_t>(result < 0 ? -result : result);
    }
    PostBlock(trapOwner_, WM_XLTR_TRAP, 0, trap);
}

}  // namespace veltrx::xltr
