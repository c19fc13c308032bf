#include "translator/value_codec.h"

#include <algorithm>
#include <cstring>

#include "translator/value_types.h"

namespace veltrx::xltr {
namespace {

namespace tag = snmp::tag;
constexpr std::uint16_t kMaxSetLength = 32767;

std::vector<std::uint8_t> bytesOf(ByteView v, std::size_t n) {
    return {v.data(), v.data() + n};
}

// The length of an octet value: from its STEP_LENGTH field when there is one.
std::optional<int> lengthFromField(const FieldContext& c, std::size_t& length) {
    if (!c.length) return std::nullopt;
    ByteView f = c.length->field.view();
    if (f.size() == 4) {
        std::uint32_t v = *f.le32(0);
        if ((v >> 16) != 0 || (v & 0xFFFF) > kMaxSetLength) return -XS_LENGTH_FIELD;
        length = v;
        return 0;
    }
    auto v = readUnsignedField(f);
    if (!v) return -XS_LENGTH_FIELD;
    length = *v;
    return 0;
}

int bindCounted(const FieldContext& c, std::uint8_t t, snmp::Value& out) {
    ByteView f = c.field.view();
    if (f.size() < 4) return -XS_ADD_OCTETS;
    std::size_t length = std::min<std::size_t>(*f.le16(2), f.size() - 4);
    out = snmp::Value::octets(bytesOf(*f.from(4), length), t);
    return 0;
}

int bindOid(ByteView f, bool wide, snmp::Value& out) {
    auto count = f.le16(2);
    std::size_t width = wide ? 4 : 2;
    if (!count || *count > kMaxSubIds || !f.fits(4, width * *count)) return -XS_ADD_VALUE;
    ObjectId id(*count);
    for (std::size_t i = 0; i < *count; ++i) id[i] = wide ? *f.le32(4 + 4 * i) : *f.le16(4 + 2 * i);
    out = snmp::Value::objectId(std::move(id));
    return 0;
}

int storeInteger(const FieldContext& c, std::int64_t v, bool isSigned) {
    MutableByteView f = c.field;
    std::int64_t lo = 0, hi = 0;
    switch (f.size()) {
        case 1:
            lo = isSigned ? -128 : 0;
            hi = isSigned ? 127 : 255;
            break;
        case 2:
            lo = isSigned ? -32768 : 0;
            hi = isSigned ? 32767 : 65535;
            break;
        case 4:
            lo = isSigned ? INT32_MIN : 0;
            hi = isSigned ? INT32_MAX : static_cast<std::int64_t>(UINT32_MAX);
            break;
        default:
            return -XS_FIELD_SIZE;
    }
    if (!isSigned) v = static_cast<std::uint32_t>(v);  // taken as an unsigned 32-bit number
    if (v < lo || v > hi) return -XS_RANGE;
    auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < f.size(); ++i)
        f.data()[i] = static_cast<std::uint8_t>(u >> (8 * i));
    return 0;
}

int storeLength(const FieldContext& c, std::size_t copied) {
    if (!c.length) return 0;
    MutableByteView f = c.length->field;
    switch (f.size()) {
        case 1:
            if (copied > 255) return -XS_COUNT_TOO_BIG;
            f.putU8(0, static_cast<std::uint8_t>(copied));
            return 0;
        case 2:
            f.putLe16(0, static_cast<std::uint16_t>(copied));
            return 0;
        case 4:
            f.putLe32(0, static_cast<std::uint32_t>(copied));
            return 0;
        default:
            return -XS_ROWCOUNT_SIZE;
    }
}

int storeAddress(const FieldContext& c, const snmp::Value& v) {
    MutableByteView f = c.field;
    if (f.size() < sizeof(NETADDRESS)) return -XS_INDEX_FIELD_SMALL;
    auto* a = f.record<NETADDRESS>(0);
    std::size_t n = v.bytes.size();
    std::memset(a->value, 0, sizeof a->value);
    if (n == 4 || n == 10) {
        vSetNetAddressType(a, n == 4 ? 1 : 2);
        std::memcpy(a->value, v.bytes.data(), n);
        return 0;
    }
    std::memcpy(a->value, v.bytes.data(), std::min<std::size_t>(n, sizeof a->value));
    return -XS_CUT;
}

int storeCounted(const FieldContext& c, const std::vector<std::uint8_t>& bytes, bool nul,
                 bool reportCut) {
    MutableByteView f = c.field;
    std::size_t reserved = nul ? 5 : 4;
    if (f.size() < reserved) return -XS_FIELD_SIZE;
    std::size_t maximum = f.size() - 4;
    std::size_t room = f.size() - reserved;
    std::size_t n = std::min(bytes.size(), room);
    f.putLe16(0, static_cast<std::uint16_t>(maximum));
    f.putLe16(2, static_cast<std::uint16_t>(n));
    f.put(4, ByteView(bytes.data(), n));
    if (nul) f.putU8(4 + n, 0);
    return reportCut && n < bytes.size() ? -XS_CUT : 0;
}

int storeOidBuffer(const FieldContext& c, const ObjectId& id, bool wide) {
    MutableByteView f = c.field;
    std::size_t width = wide ? 4 : 2;
    if (f.size() < (wide ? 8u : 4u)) return -XS_OID_TOO_LONG;
    std::size_t maximum = f.size() - (wide ? 8 : 4);
    f.putLe16(0, static_cast<std::uint16_t>(maximum));
    f.putLe16(2, static_cast<std::uint16_t>(id.size()));
    if ((id.size() + 1) * width > maximum) return -XS_OID_TOO_LONG;
    for (std::size_t i = 0; i < id.size(); ++i)
        wide ? f.putLe32(4 + 4 * i, id[i])
             : f.putLe16(4 + 2 * i, static_cast<std::uint16_t>(id[i]));
    return 0;
}

}  // namespace

std::optional<std::uint32_t> readUnsignedField(ByteView f) {
    switch (f.size()) {
        case 1:
            return *f.u8(0);
        case 2:
            return *f.le16(0);
        case 4:
            return *f.le32(0);
        default:
            return std::nullopt;
    }
}

std::optional<std::int32_t> readSignedField(ByteView f) {
    switch (f.size()) {
        case 1:
            return static_cast<std::int8_t>(*f.u8(0));
        case 2:
            return static_cast<std::int16_t>(*f.le16(0));
        case 4:
            return static_cast<std::int32_t>(*f.le32(0));
        default:
            return std::nullopt;
    }
}

int checkTag(const TranslatorOptions& o, std::uint16_t type, std::uint8_t t) {
    if (!knowsValueType(o, type)) return -XS_TAG;
    const ValueTypeInfo& info = valueType(type);
    if (t == info.replyTag) return 0;
    if (type == XT_NETADDRESS && t == tag::kOctetString) return 0;
    return -XS_TAG;
}

int bindValue(const FieldContext& c, snmp::Value& out) {
    std::uint16_t type = c.step.code;
    if (!knowsValueType(c.options, type)) return -XS_TYPE;
    if (c.options.rawOpaque && (type == XT_OPAQUE_SET || type == XT_OPAQUE)) return -XS_TYPE;
    const ValueTypeInfo& info = valueType(type);
    ByteView f = c.field.view();
    switch (info.layout) {
        case Layout::SignedInt: {
            auto v = readSignedField(f);
            if (!v) return -XS_TYPE;
            out = snmp::Value::integer(*v);
            return 0;
        }
        case Layout::UnsignedInt: {
            if (type == XT_UINTEGER) {  // a signed INTEGER on the wire
                auto v = readSignedField(f);
                if (!v) return -XS_TYPE;
                out = snmp::Value::integer(*v);
                return 0;
            }
            auto v = readUnsignedField(f);
            if (!v) return -XS_TYPE;
            out = snmp::Value::unsignedOf(info.setTag, *v);
            return 0;
        }
        case Layout::NetAddress: {
            const auto* a = f.record<NETADDRESS>(0);
            if (!a) return -XS_ADD_VALUE;
            if (a->type == 1) {
                out = snmp::Value::ipAddress({a->value[0], a->value[1], a->value[2], a->value[3]});
                return 0;
            }
            if (a->type == 2) {
                out = snmp::Value::octets({a->value, a->value + 10});
                return 0;
            }
            return -XS_ADD_VALUE;
        }
        case Layout::OidCount:
        case Layout::OidBuffer:
            return bindOid(f, false, out);
        case Layout::Oid32Buffer:
            return bindOid(f, true, out);
        case Layout::CountedBytes:
        case Layout::CountedString:
            return bindCounted(c, info.setTag, out);
        case Layout::Octets:
        case Layout::Text:
        case Layout::Mac:
        case Layout::AddressBytes: {
            std::size_t length = f.size();
            std::size_t start = 0;
            if (auto r = lengthFromField(c, length)) {
                if (*r < 0) return *r;
            } else if (info.layout == Layout::Text) {
                const void* nul = std::memchr(f.data(), 0, f.size());
                length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) -
                                                        f.data()) +
                                   1
                             : f.size();
            } else if (info.layout == Layout::AddressBytes) {
                start = 1;
                length = c.targetType == 2 ? 10 : 4;
            }
            if (!f.fits(start, length)) return -XS_ADD_OCTETS;
            out = snmp::Value::octets(bytesOf(*f.from(start), length));
            return 0;
        }
        case Layout::None:
            break;
    }
    return -XS_TYPE;
}

int storeValue(const FieldContext& c, const snmp::Value& v) {
    std::uint16_t type = c.step.code;
    if (!knowsValueType(c.options, type)) return -XS_TYPE;
    const ValueTypeInfo& info = valueType(type);
    MutableByteView f = c.field;
    switch (info.layout) {
        case Layout::SignedInt:
            return storeInteger(c, v.number, true);
        case Layout::UnsignedInt: {
            // Gauge, TimeTicks and unsigned INTEGER pass a further tag test.
            if (type != XT_COUNTER && v.tag != info.replyTag) return -XS_TYPE;
            return storeInteger(c, v.number, false);
        }
        case Layout::Octets:
        case Layout::Mac:
        case Layout::AddressBytes: {  // the reply's bytes as they came
            if (v.tag != tag::kOctetString) return -XS_STRING_TAG;
            std::size_t n = std::min(f.size(), v.bytes.size());
            f.put(0, ByteView(v.bytes.data(), n));
            if (int r = storeLength(c, n); r < 0) return r;
            return c.length && n < v.bytes.size() ? -XS_CUT : 0;
        }
        case Layout::Text: {
            if (v.tag != tag::kOctetString) return -XS_STRING_TAG;
            if (f.size() == 0) return -XS_CUT;
            std::size_t n = std::min(f.size() - 1, v.bytes.size());
            f.put(0, ByteView(v.bytes.data(), n));
            f.putU8(n, 0);
            return n < v.bytes.size() ? -XS_CUT : 0;
        }
        case Layout::NetAddress:
            if (v.tag != tag::kIpAddress && v.tag != tag::kOctetString) return -XS_ADDRESS_TAG;
            return storeAddress(c, v);
        case Layout::OidCount: {
            if (f.size() < 2) return -XS_OID_TOO_LONG;
            f.putLe16(0, static_cast<std::uint16_t>(v.oid.size()));
            if ((v.oid.size() + 1) * 2 > f.size()) return -XS_OID_TOO_LONG;
            for (std::size_t i = 0; i < v.oid.size(); ++i)
                f.putLe16(2 + 2 * i, static_cast<std::uint16_t>(v.oid[i]));
            return 0;
        }
        case Layout::OidBuffer:
            return storeOidBuffer(c, v.oid, false);
        case Layout::Oid32Buffer:
            return storeOidBuffer(c, v.oid, true);
        case Layout::CountedBytes:
            if (type == XT_OPAQUE_SET) return -XS_TYPE;
            if (type == XT_OPAQUE) {
                if (c.options.rawOpaque) {
                    if (v.tag != tag::kOpaque) return -XS_OPAQUE_TAG;
                    std::size_t n = std::min(f.size(), v.bytes.size());
                    f.put(0, ByteView(v.bytes.data(), n));
                    return 0;
                }
                if (v.tag != tag::kOpaque) return -XS_STRING_TAG;
                return storeCounted(c, v.bytes, false, true);
            }
            if (v.tag != tag::kOctetString) return -XS_STRING_TAG;
            return storeCounted(c, v.bytes, false, false);
        case Layout::CountedString:
            if (v.tag != tag::kOctetString) return -XS_STRING_TAG;
            return storeCounted(c, v.bytes, true, false);
        case Layout::None:
            break;
    }
    return -XS_TYPE;
}

}  // namespace veltrx::xltr
