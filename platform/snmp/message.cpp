/*
 * Turns a Message into the bytes of an SNMP version 1 packet and back. Both directions walk the
 * same nesting: the message sequence with version and community, the PDU, the list of variable
 * bindings, and in each binding a name and a value. The PDU type selects between two header
 * layouts, one for traps and one for the rest. Encoding stops at the first thing that cannot be
 * expressed; decoding demands that every level is used up exactly and names the level that failed.
 * A decoded message holds copies of its text and bytes.
 */
#include "platform/snmp/message.h"

namespace veltrx::snmp {
namespace {

bool isRequestLike(PduType t) {
    return t != PduType::Trap;
}

// The tag decides which member of the value counts: number, oid or bytes. False may leave elements
// open in the writer, so the caller has to abandon it.
bool encodeValue(BerWriter& w, const Value& v) {
    switch (v.tag) {
        case tag::kNull:
            w.null();
            return true;
        case tag::kInteger:
            // The same range that decodeInteger accepts, so what is written here can be read back.
            if (v.number < INT32_MIN || v.number > static_cast<std::int64_t>(UINT32_MAX))
                return false;
            w.integer(v.number);
            return true;
        case tag::kCounter:
        case tag::kGauge:
        case tag::kTimeTicks:
            // Tested before the cast, which would otherwise wrap -1 to 4294967295.
            if (v.number < 0 || v.number > static_cast<std::int64_t>(UINT32_MAX)) return false;
            w.unsignedValue(static_cast<std::uint32_t>(v.number), v.tag);
            return true;
        case tag::kObjectId:
            return w.objectId(v.oid);
        case tag::kIpAddress:
            if (v.bytes.size() != 4) return false;
            w.octets(v.bytes, v.tag);
            return true;
        default:
            // Octet strings and unknown tags go out as raw bytes under their own tag, the
            // counterpart of the default case in decodeValue.
            w.octets(v.bytes, v.tag);
            return true;
    }
}

std::optional<Value> decodeValue(const Tlv& t) {
    Value v;
    v.tag = t.tag;
    switch (t.tag) {
        case tag::kNull:
            // A null has no content, so one with bytes in it is malformed.
            if (!t.value.empty()) return std::nullopt;
            return v;
        case tag::kInteger: {
            auto n = decodeInteger(t.value);
            if (!n) return std::nullopt;
            v.number = *n;
            return v;
        }
        case tag::kCounter:
        case tag::kGauge:
        case tag::kTimeTicks: {
            auto n = decodeUnsigned(t.value);
            if (!n) return std::nullopt;
            v.number = *n;
            return v;
        }
        case tag::kObjectId: {
            auto id = decodeObjectId(t.value);
            if (!id) return std::nullopt;
            v.oid = std::move(*id);
            return v;
        }
        case tag::kIpAddress:
            // Only the length is special for an address; the bytes are then stored as in the
            // default case.
            if (t.value.size() != 4) return std::nullopt;
            [[fallthrough]];
        default:
            // OCTET STRING, Opaque, and tags the suite does not know: kept as bytes.
            if (t.tag & 0x20) return std::nullopt;  // a constructed value is no variable
            v.bytes.assign(t.value.data(), t.value.data() + t.value.size());
            return v;
    }
}

// Consumes one element even when it fails, so the callers give up on the whole message afterwards.
std::optional<std::int32_t> int32Field(BerReader& r) {
    auto t = r.expect(tag::kInteger);
    if (!t) return std::nullopt;
    auto n = decodeInteger(t->value);
    // decodeInteger admits values up to 4294967295, so 3000000000 gets this far and is refused
    // here. Its lower limit is already that of 32 bits.
    if (!n || *n > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

}  // namespace

// The elements are opened from the outside in and closed in reverse order. Every early nullopt
// drops the writer with its half-built buffer; take() is reached only with all elements closed.
std::optional<std::vector<std::uint8_t>> encode(const Message& m) {
    BerWriter w;
    w.open(tag::kSequence);
    w.integer(m.version);
    w.octets({reinterpret_cast<const std::uint8_t*>(m.community.data()), m.community.size()});
    w.open(static_cast<std::uint8_t>(m.pdu.type));
    const Pdu& p = m.pdu;
    // This branch must match the one in decode, field for field and in the same order.
    if (isRequestLike(p.type)) {
        w.integer(p.requestId);
        w.integer(p.errorStatus);
        w.integer(p.errorIndex);
    } else {
        if (!w.objectId(p.enterprise)) return std::nullopt;
        w.octets(p.agentAddress, tag::kIpAddress);
        w.integer(p.genericTrap);
        w.integer(p.specificTrap);
        w.unsignedValue(p.timeStamp, tag::kTimeTicks);
    }
    w.open(tag::kSequence);
    for (const VarBind& vb : p.varbinds) {
        w.open(tag::kSequence);
        if (!w.objectId(vb.name) || !encodeValue(w, vb.value)) return std::nullopt;
        w.close();
    }
    // Closes the list, then the PDU, then the message; each length can be settled only after the
    // elements inside it have theirs.
    w.close();
    w.close();
    w.close();
    return w.take();
}

std::optional<Message> decode(ByteView bytes, DecodeError* error) {
    // The caller may pass no error pointer; the result alone tells success from failure.
    auto fail = [&](DecodeError e) -> std::optional<Message> {
        if (error) *error = e;
        return std::nullopt;
    };
    BerReader top(bytes);
    auto whole = top.expect(tag::kSequence);
    // Bytes after the outer sequence make the whole input invalid.
    if (!whole || !top.atEnd()) return fail(DecodeError::NotAMessage);

    Message m;
    BerReader r(whole->value);
    auto version = int32Field(r);
    if (!version) return fail(DecodeError::NotAMessage);
    // Version 1 of the protocol is written as 0 on the wire.
    if (*version != 0) return fail(DecodeError::BadVersion);
    m.version = *version;
    auto community = r.expect(tag::kOctetString);
    if (!community) return fail(DecodeError::NotAMessage);
    m.community.assign(reinterpret_cast<const char*>(community->value.data()),
                       community->value.size());

    auto pduTlv = r.next();
    // The PDU has to be the last element of the message.
    if (!pduTlv || !r.atEnd()) return fail(DecodeError::NotAMessage);
    // The range test comes before the cast, so the type holds one of five tags, A0 to A4.
    if (pduTlv->tag < 0xA0 || pduTlv->tag > 0xA4) return fail(DecodeError::BadPdu);
    Pdu& p = m.pdu;
    p.type = static_cast<PduType>(pduTlv->tag);
    BerReader pr(pduTlv->value);
    if (isRequestLike(p.type)) {
        // The three initialisers run from left to right, which is the order of the fields in the
        // packet. All three are read before any is tested.
        auto id = int32Field(pr), status = int32Field(pr), index = int32Field(pr);
        if (!id || !status || !index) return fail(DecodeError::BadPdu);
        p.requestId = *id;
        p.errorStatus = *status;
        p.errorIndex = *index;
    } else {
        auto enterprise = pr.expect(tag::kObjectId);
        auto agent = pr.expect(tag::kIpAddress);
        // The length has to be tested before exactly four bytes are copied below.
        if (!enterprise || !agent || agent->value.size() != 4) return fail(DecodeError::BadPdu);
        auto id = decodeObjectId(enterprise->value);
        if (!id) return fail(DecodeError::BadPdu);
        p.enterprise = std::move(*id);
        std::copy(agent->value.data(), agent->value.data() + 4, p.agentAddress.begin());
        auto generic = int32Field(pr), specific = int32Field(pr);
        auto stamp = pr.expect(tag::kTimeTicks);
        // A missing time stamp gives empty ticks, so the one test below covers both a wrong tag
        // and a bad number.
        auto ticks = stamp ? decodeUnsigned(stamp->value) : std::nullopt;
        if (!generic || !specific || !ticks) return fail(DecodeError::BadPdu);
        p.genericTrap = *generic;
        p.specificTrap = *specific;
        p.timeStamp = *ticks;
    }
    auto list = pr.expect(tag::kSequence);
    if (!list || !pr.atEnd()) return fail(DecodeError::BadPdu);
    BerReader vr(list->value);
    // Each pass consumes an element or returns, so the loop ends. An empty list is valid and
    // leaves the message without bindings.
    while (!vr.atEnd()) {
        auto vb = vr.expect(tag::kSequence);
        if (!vb) return fail(DecodeError::BadVarBind);
        BerReader br(vb->value);
        auto name = br.expect(tag::kObjectId);
        auto value = br.next();
        // A binding is exactly one name and one value; a third element is refused. The value may
        // have any tag here, and decodeValue judges it.
        if (!name || !value || !br.atEnd()) return fail(DecodeError::BadVarBind);
        auto id = decodeObjectId(name->value);
        auto v = decodeValue(*value);
        if (!id || !v) return fail(DecodeError::BadVarBind);
        p.varbinds.push_back({std::move(*id), std::move(*v)});
    }
    // Set only after everything has passed, so a caller that reuses the variable does not see an
    // earlier error.
    if (error) *error = DecodeError::None;
    return m;
}

// Returns string literals, which the caller must not free. The switch has no default; a number
// outside the enumeration ends at "unknown".
const char* describe(DecodeError error) {
    switch (error) {
        case DecodeError::None:
            return "no error";
        case DecodeError::NotAMessage:
            return "not an SNMP message";
        case DecodeError::BadVersion:
            return "not SNMP version 1";
        case DecodeError::BadPdu:
            return "malformed PDU";
        case DecodeError::BadVarBind:
            return "malformed variable binding";
    }
    return "unknown";
}

}  // namespace veltrx::snmp
