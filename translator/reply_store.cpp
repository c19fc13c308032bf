#include "translator/reply_store.h"

#include <algorithm>
#include <cstring>

#include "translator/value_codec.h"

namespace veltrx::xltr {
namespace {

namespace tag = snmp::tag;
constexpr std::size_t kMaxDescribedString = 1439;

bool isObjectStep(std::uint16_t kind) {
    return kind == STEP_SCALAR || kind == STEP_INDEXED || kind == STEP_CONTINUE;
}

InstanceContext instanceContext(const RequestContext& r) {
    return {*r.options, r.tmpl, r.params, r.operation, r.inlineTemplate};
}

int storeInto(const RequestContext& r, MutableByteView area, const ObjectSteps& steps,
              const snmp::Value& value) {
    const stSVC_STEP& s = *r.tmpl.step(steps.object);
    auto field = area.sub(s.offset, s.size);
    if (!field) return -XS_AREA_FULL;
    FieldContext c{*r.options, s, *field, std::nullopt, r.targetType()};
    if (steps.length) {
        const stSVC_STEP& ls = *r.tmpl.step(*steps.length);
        auto lf = area.sub(ls.offset, ls.size);
        if (!lf) return -XS_AREA_FULL;
        c.length = LengthField{*lf};
    }
    return storeValue(c, value);
}

// Tag, prefix and instance checks of a get's varbind against its object step.
int checkVarBind(const RequestContext& r, const ObjectSteps& steps, const snmp::VarBind& vb,
                 const Instance& expected) {
    const stSVC_STEP& s = *r.tmpl.step(steps.object);
    if (int rc = checkTag(*r.options, s.code, vb.value.tag); rc < 0) return rc;
    auto object = r.tmpl.poolEntry(s.oid);
    if (!object) return -XS_OID_MISMATCH;
    if (vb.name.size() < object->size()) return -XS_OID_SHORT;
    if (vb.name.size() - object->size() != expected.size()) return -XS_INSTANCE;
    if (!std::equal(object->begin(), object->end(), vb.name.begin())) return -XS_OID_MISMATCH;
    if (!std::equal(expected.begin(), expected.end(),
                    vb.name.begin() + static_cast<std::ptrdiff_t>(object->size())))
        return -XS_INSTANCE;
    return 0;
}

bool notAfter(const ObjectId& returned, const ObjectId& asked) {
    return !std::lexicographical_compare(asked.begin(), asked.end(), returned.begin(),
                                         returned.end());
}

// Copies one packed column, converted by its code, into dest.
int copyColumn(std::uint16_t code, ByteView from, MutableByteView dest, bool setAddressType) {
    switch (code) {
        case kColumnBytes:
            if (!dest.put(0, from)) return -XS_AREA_FULL;
            return 0;
        case kColumnInteger: {
            if (from.size() < 1 || from.size() > 4) return -XS_FIELD_SIZE;
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < from.size(); ++i) v = v << 8 | from.data()[i];
            for (std::size_t i = 0; i < from.size(); ++i)
                if (!dest.putU8(i, static_cast<std::uint8_t>(v >> (8 * i)))) return -XS_AREA_FULL;
            return 0;
        }
        case kColumnAddress:
            if (from.size() != 4 && from.size() != 10) return -XS_OPERATION;
            if (setAddressType && !dest.putU8(0, from.size() == 4 ? 1 : 2)) return -XS_AREA_FULL;
            if (!dest.put(1, from)) return -XS_AREA_FULL;
            return 0;
        default:
            return -XS_INDEX_TYPE;
    }
}

int iUnpackPackedRows(const RequestContext& r, const ObjectSteps& steps, const snmp::Value& value,
                      WalkState& w) {
    std::vector<std::size_t> columns;
    for (std::size_t i = steps.end; r.tmpl.step(i) && r.tmpl.step(i)->kind == STEP_COLUMN; ++i)
        columns.push_back(i);
    ByteView packed(value.bytes.data(), value.bytes.size());
    std::size_t n = packed.size();
    std::size_t b = 0;
    InstanceContext ic = instanceContext(r);
    int ended = 0;
    while (n >= w.packedRowLength) {
        std::size_t rowStart = b * w.packedRowLength;
        // The index columns go to the object's index fields, in order.
        std::size_t k = 0;
        for (std::size_t ci : columns) {
            const stSVC_STEP& c = *r.tmpl.step(ci);
            if (c.oid == 0) continue;
            if (k >= steps.indexes.size()) break;
            const stSVC_STEP& is = *r.tmpl.step(steps.indexes[k++]);
            auto from = packed.sub(rowStart + c.extra1, c.extra2);
            auto dest = r.params.sub(is.offset, is.size);
            if (!from) return -XS_CUT;
            if (!dest) return -XS_INDEX_FIELD_SMALL;
            if (int rc = copyColumn(c.code, *from, *dest, false); rc < 0) return rc;
        }
        if (r.operation == XOP_WALK_PACKED_BOUNDED) {
            int past = pastBound(ic, steps);
            if (past < 0) return past;
            if (past) {
                ended = 1;
                break;
            }
        }
        if (w.areaSize < static_cast<std::size_t>(w.rowSize) * (b + 1) + w.bytesStored)
            return -XS_AREA_FULL;
        auto row = r.values.sub(w.bytesStored + b * w.rowSize, w.rowSize);
        if (!row) return -XS_AREA_FULL;
        for (std::size_t ci : columns) {
            const stSVC_STEP& c = *r.tmpl.step(ci);
            if (c.size == 0) continue;
            auto from = packed.sub(rowStart + c.extra1, c.extra2);
            std::size_t destLength =
                c.code == kColumnAddress ? 1u + c.extra2.get() : c.extra2.get();
            auto dest = row->sub(c.offset, destLength);
            if (!from) return -XS_CUT;
            if (!dest) return -XS_AREA_FULL;
            if (int rc = copyColumn(c.code, *from, *dest, true); rc < 0) return rc;
        }
        n -= w.packedRowLength;
        ++b;
    }
    w.rowCount = static_cast<std::uint16_t>(w.rowCount + b);
    w.bytesStored = static_cast<std::uint16_t>(w.bytesStored + b * w.rowSize);
    if (ended) return 1;
    if (b == 0) return -XS_INSTANCE;  // a packed value without a row: no progress
    if (n != 0) return -XS_CUT;
    return 0;
}

// Ends a walk: the row count is stored; result 1 (end of table) becomes its store result.
int endWalk(const RequestContext& r, const WalkState& w, int result) {
    int stored = storeRowCount(r, w);
    if (result == 1) return stored;
    return result;
}

}  // namespace

int agentErrorStatus(std::int32_t errorStatus) {
    int s = errorStatus >= 1 && errorStatus <= 5 ? errorStatus : 5;
    return XS_AGENT_ERROR + s;
}

int objectStepList(const RequestContext& r, std::vector<std::size_t>& out) {
    out.clear();
    for (std::size_t i = r.firstObject;;) {
        const stSVC_STEP* s = r.tmpl.step(i);
        if (!s) return -XS_STEP_KIND;
        if (s->kind == STEP_END) return 0;
        if (isPacked(r.operation) && s->kind == STEP_COLUMN) return 0;
        if (!isObjectStep(s->kind)) return -XS_STEP_KIND;
        out.push_back(i);
        i = objectSteps(r.tmpl, i).end;
    }
}

int startWalk(const RequestContext& r, WalkState& w) {
    auto rc = r.tmpl.rowCountStep();
    if (!rc) return -XS_NO_ROWCOUNT;
    const stSVC_STEP& s = *r.tmpl.step(*rc);
    w = {};
    w.areaSize = r.header->xr_bufSize;
    w.rowSize = s.extra1;
    w.packedRowLength = isPacked(r.operation) ? s.extra2.get() : std::uint16_t{0};
    if (w.rowSize == 0 || (isPacked(r.operation) && w.packedRowLength == 0))
        return -XS_ROWCOUNT_SIZE;
    return 0;
}

int storeRowCount(const RequestContext& r, const WalkState& w) {
    auto rc = r.tmpl.rowCountStep();
    if (!rc) return -XS_NO_ROWCOUNT;
    const stSVC_STEP& s = *r.tmpl.step(*rc);
    auto field = r.block.sub(r.headerSize + s.offset, s.size);
    if (!field) return -XS_ROWCOUNT_SIZE;
    switch (s.size) {
        case 1:
            if (w.rowCount > 255) return -XS_COUNT_TOO_BIG;
            field->putU8(0, static_cast<std::uint8_t>(w.rowCount));
            return 0;
        case 2:
            field->putLe16(0, w.rowCount);
            return 0;
        case 4:
            field->putLe32(0, w.rowCount);
            return 0;
        default:
            return -XS_ROWCOUNT_SIZE;
    }
}

int storeGetResponse(const RequestContext& r, const snmp::Pdu& pdu) {
    std::vector<std::size_t> objects;
    if (int rc = objectStepList(r, objects); rc < 0) return rc;
    if (objects.size() != pdu.varbinds.size()) return -XS_STEP_KIND;
    InstanceContext ic = instanceContext(r);
    Instance current;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        ObjectSteps steps = objectSteps(r.tmpl, objects[k]);
        const stSVC_STEP& s = *r.tmpl.step(objects[k]);
        if (s.kind == STEP_SCALAR) {
            current = {0};
        } else if (s.kind == STEP_INDEXED) {
            current.clear();
            if (int rc = iBuildInstance(ic, steps, current); rc < 0) return rc;
        }
        const snmp::VarBind& vb = pdu.varbinds[k];
        if (int rc = checkVarBind(r, steps, vb, current); rc < 0) return rc;
        if (int rc = storeInto(r, r.values, steps, vb.value); rc < 0) return rc;
    }
    return 0;
}

int storeWalkResponse(const RequestContext& r, const snmp::Pdu& pdu, WalkState& w) {
    std::vector<std::size_t> objects;
    if (int rc = objectStepList(r, objects); rc < 0) return endWalk(r, w, rc);
    if (objects.size() != pdu.varbinds.size()) return endWalk(r, w, -XS_STEP_KIND);
    InstanceContext ic = instanceContext(r);
    auto row = r.values.sub(w.bytesStored, w.rowSize);
    w.answered = true;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        w.flags &= static_cast<std::uint16_t>(~kWalkResent);
        ObjectSteps steps = objectSteps(r.tmpl, objects[k]);
        const stSVC_STEP& s = *r.tmpl.step(objects[k]);
        const snmp::VarBind& vb = pdu.varbinds[k];
        auto object = r.tmpl.poolEntry(s.oid);
        if (!object) return endWalk(r, w, -XS_OID_MISMATCH);
        if (vb.name.size() < object->size() ||
            !std::equal(object->begin(), object->end(), vb.name.begin()))
            return endWalk(r, w, 1);  // out of the table
        if (k < w.asked.size() && notAfter(vb.name, w.asked[k]))
            return endWalk(r, w, -XS_INSTANCE);  // the agent does not advance
        // An instance longer than the template's index reads back to the same index, so
        // the agent answers the same row again: the walk would only copy it.
        if (k < w.lastRow.size() && vb.name == w.lastRow[k]) return endWalk(r, w, -XS_INSTANCE);
        if (isPacked(r.operation)) {
            if (vb.value.tag != tag::kOctetString) return endWalk(r, w, -XS_STRING_TAG);
            int rc = iUnpackPackedRows(r, steps, vb.value, w);
            if (rc != 0) return endWalk(r, w, rc);
            continue;
        }
        if (int rc = checkTag(*r.options, s.code, vb.value.tag); rc < 0) return endWalk(r, w, rc);
        std::span<const std::uint32_t> instance(vb.name.data() + object->size(),
                                                vb.name.size() - object->size());
        if (int rc = readInstance(ic, steps, instance); rc < 0) return endWalk(r, w, rc);
        if (r.operation == XOP_WALK_BOUNDED && s.kind == STEP_INDEXED) {
            int past = pastBound(ic, steps);
            if (past != 0) return endWalk(r, w, past);
        }
        if (!row) return endWalk(r, w, -XS_AREA_FULL);
        if (int rc = storeInto(r, *row, steps, vb.value); rc < 0) return endWalk(r, w, rc);
    }
    if (!isPacked(r.operation)) {
        ++w.rowCount;
        w.bytesStored = static_cast<std::uint16_t>(w.bytesStored + w.rowSize);
    }
    w.lastRow.clear();
    for (const auto& vb : pdu.varbinds) w.lastRow.push_back(vb.name);
    if (w.bytesStored + w.rowSize < w.areaSize) return 1;
    int stored = storeRowCount(r, w);
    return stored < 0 ? stored : -XS_AREA_FULL;
}

int describeNextResponse(const RequestContext& r, const snmp::Pdu& pdu,
                         std::vector<std::uint8_t>& block) {
    std::vector<std::size_t> objects;
    if (int rc = objectStepList(r, objects); rc < 0) return rc;
    if (objects.size() != pdu.varbinds.size()) return -XS_STEP_KIND;
    // Sized for exactly what is written.
    std::size_t size = 0;
    for (const auto& vb : pdu.varbinds) {
        switch (vb.value.tag) {
            case tag::kInteger:
            case tag::kCounter:
            case tag::kGauge:
            case tag::kTimeTicks:
                size += 4;
                break;
            case tag::kOpaque:
                if (r.options->rawOpaque) break;
                [[fallthrough]];
            case tag::kOctetString:
                size += vb.value.bytes.size() + 3;
                break;
            case tag::kObjectId:
                size += 2 * vb.value.oid.size() + 2;
                break;
            case tag::kIpAddress:
                size += sizeof(NETADDRESS);
                break;
            default:
                break;
        }
    }
    block.assign(size, 0);
    MutableByteView out(block.data(), block.size());
    std::size_t valueOffset = 0;
    std::size_t oidOffset = r.tmpl.step(objects.front())->oid;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const snmp::VarBind& vb = pdu.varbinds[k];
        stSVC_STEP* s = r.tmpl.writableStep(objects[k]);
        // The returned identifier goes into the request, where the inline pool lies.
        if (r.inlineTemplate && s) {
            auto dest = r.block.sub(r.headerSize + oidOffset, 2 + 2 * vb.name.size());
            if (!dest || oidOffset > 0xFFFF) return -XS_OID_TOO_LONG;
            dest->putLe16(0, static_cast<std::uint16_t>(vb.name.size()));
            for (std::size_t i = 0; i < vb.name.size(); ++i)
                dest->putLe16(2 + 2 * i, static_cast<std::uint16_t>(vb.name[i]));
            s->oid = static_cast<std::uint16_t>(oidOffset);
            oidOffset += dest->size();
        }
        std::uint16_t type = 0, stepSize = 0;
        std::size_t written = 0;
        const snmp::Value& v = vb.value;
        switch (v.tag) {
            case tag::kInteger:
            case tag::kCounter:
            case tag::kGauge:
            case tag::kTimeTicks:
                type = v.tag == tag::kInteger   ? XT_INTEGER
                       : v.tag == tag::kCounter ? XT_COUNTER
                       : v.tag == tag::kGauge   ? XT_GAUGE
                                                : XT_TIMETICKS;
                out.putLe32(valueOffset, static_cast<std::uint32_t>(v.number));
                written = stepSize = 4;
                break;
            case tag::kOpaque:
                if (r.options->rawOpaque) break;
                [[fallthrough]];
            case tag::kOctetString:
                if (v.bytes.size() > kMaxDescribedString) return -XS_CUT;
                type = v.tag == tag::kOpaque ? XT_OPAQUE : XT_OCTETS;
                out.putLe16(valueOffset, static_cast<std::uint16_t>(v.bytes.size()));
                out.put(valueOffset + 2, ByteView(v.bytes));
                written = v.bytes.size() + 3;
                stepSize = static_cast<std::uint16_t>(written);
                break;
            case tag::kObjectId:
                type = XT_OID;
                out.putLe16(valueOffset, static_cast<std::uint16_t>(v.oid.size()));
                for (std::size_t i = 0; i < v.oid.size(); ++i)
                    out.putLe16(valueOffset + 2 + 2 * i, static_cast<std::uint16_t>(v.oid[i]));
                written = 2 * v.oid.size() + 2;
                stepSize = 4;
                break;
            case tag::kIpAddress: {
                type = XT_NETADDRESS;
                NETADDRESS a{};
                a.type = 1;
                std::memcpy(a.value, v.bytes.data(), 4);
                out.put(valueOffset, ByteView(&a, sizeof a));
                written = sizeof a;
                stepSize = static_cast<std::uint16_t>(v.bytes.size());
                break;
            }
            default:
                break;
        }
        if (type && s) {
            s->code = type;
            s->offset = static_cast<std::uint16_t>(valueOffset);
            s->size = stepSize;
        }
        valueOffset += written;
    }
    return 0;
}

}  // namespace veltrx::xltr
