// Each value type between its field and the wire, both ways, with the limits that give
// their statuses.
#include "translator/value_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "translator/value_types.h"

namespace veltrx::xltr {
namespace {

namespace tag = snmp::tag;
using Bytes = std::vector<std::uint8_t>;

stSVC_STEP step(std::uint16_t type, std::uint16_t size) {
    stSVC_STEP s{};
    s.kind = STEP_SCALAR;
    s.code = type;
    s.size = size;
    return s;
}

int store(std::uint16_t type, Bytes& field, const snmp::Value& v, const TranslatorOptions& o = {}) {
    stSVC_STEP s = step(type, static_cast<std::uint16_t>(field.size()));
    return storeValue({o, s, MutableByteView(field.data(), field.size())}, v);
}

TEST(ValueCodec, StoresEachTypeInItsLayoutWithItsLimits) {
    struct Case {
        std::uint16_t type;
        std::size_t size;
        snmp::Value value;
        int result;
        Bytes field;  // expected bytes (empty: not checked)
    };
    const Case cases[] = {
        {XT_INTEGER, 1, snmp::Value::integer(-100), 0, {0x9C}},
        {XT_INTEGER, 1, snmp::Value::integer(200), -XS_RANGE, {}},
        {XT_INTEGER, 2, snmp::Value::integer(-2), 0, {0xFE, 0xFF}},
        {XT_INTEGER, 3, snmp::Value::integer(1), -XS_FIELD_SIZE, {}},
        {XT_COUNTER, 2, snmp::Value::unsignedOf(tag::kCounter, 65535), 0, {0xFF, 0xFF}},
        {XT_COUNTER, 2, snmp::Value::unsignedOf(tag::kCounter, 65536), -XS_RANGE, {}},
        {XT_GAUGE, 4, snmp::Value::unsignedOf(tag::kCounter, 1), -XS_TYPE, {}},
        {XT_UINTEGER, 4, snmp::Value::integer(-1), 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {XT_STRING,
         8,
         snmp::Value::text("twelve bytes"),
         -XS_CUT,
         {'t', 'w', 'e', 'l', 'v', 'e', ' ', 0}},
        {XT_STRING, 8, snmp::Value::integer(1), -XS_STRING_TAG, {}},
        {XT_OCTETS, 4, snmp::Value::octets({1, 2, 3, 4, 5}), 0, {1, 2, 3, 4}},  // cut, not reported
        {XT_MACADDRESS,
         6,
         snmp::Value::octets({0, 0xA0, 0xC9, 1, 2, 3}),
         0,
         {0, 0xA0, 0xC9, 1, 2, 3}},
        {XT_NETADDRESS,
         11,
         snmp::Value::ipAddress({10, 0, 0, 1}),
         0,
         {1, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {XT_NETADDRESS, 11, snmp::Value::octets({1, 2, 3}), -XS_CUT, {}},
        {XT_NETADDRESS, 11, snmp::Value::integer(1), -XS_ADDRESS_TAG, {}},
        // A reply's address bytes land at the field's start, as many as fit.
        {XT_ADDRBYTES,
         11,
         snmp::Value::octets({0, 0, 0, 1, 0, 0, 0x7F, 0, 0, 5}),
         0,
         {0, 0, 0, 1, 0, 0, 0x7F, 0, 0, 5, 0}},
        {XT_ADDRBYTES, 4, snmp::Value::octets({10, 0, 0, 1, 9}), 0, {10, 0, 0, 1}},
        {XT_ADDRBYTES, 11, snmp::Value::ipAddress({10, 0, 0, 1}), -XS_STRING_TAG, {}},
        {XT_OID, 8, snmp::Value::objectId({1, 3, 6}), 0, {3, 0, 1, 0, 3, 0, 6, 0}},
        {XT_OID, 6, snmp::Value::objectId({1, 3, 6}), -XS_OID_TOO_LONG, {}},
        {XT_OIDBUF, 12, snmp::Value::objectId({1, 3, 6}), 0, {8, 0, 3, 0, 1, 0, 3, 0, 6, 0, 0, 0}},
        {XT_OID32, 16, snmp::Value::objectId({1, 70000}), -XS_OID_TOO_LONG, {}},
        {XT_OID32, 20, snmp::Value::objectId({1, 70000}), 0, {}},
        {XT_OPAQUE,
         8,
         snmp::Value::octets({9, 8, 7, 6, 5}, tag::kOpaque),
         -XS_CUT,
         {4, 0, 4, 0, 9, 8, 7, 6}},
        {XT_OPAQUE_SET, 8, snmp::Value::octets({9}, tag::kOpaque), -XS_TYPE, {}},
        {XT_VAROCTETS, 8, snmp::Value::octets({1, 2}), 0, {4, 0, 2, 0, 1, 2, 0, 0}},
        {XT_VARSTRING, 8, snmp::Value::text("abcdef"), 0, {4, 0, 3, 0, 'a', 'b', 'c', 0}},
        {XT_IMPLIEDOCTETS, 6, snmp::Value::octets({5}), 0, {2, 0, 1, 0, 5, 0}},
        {2, 4, snmp::Value::integer(1), -XS_TYPE, {}},
        {21, 4, snmp::Value::integer(1), -XS_TYPE, {}},
    };
    for (const Case& c : cases) {
        Bytes field(c.size, 0);
        EXPECT_EQ(store(c.type, field, c.value), c.result) << "type " << c.type;
        if (!c.field.empty()) {
            EXPECT_EQ(field, c.field) << "type " << c.type;
        }
    }
    // Address bytes with a STEP_LENGTH after them: the length copied, and a cut reported.
    TranslatorOptions o;
    stSVC_STEP s = step(XT_ADDRBYTES, 4);
    Bytes field(4, 0), length(1, 0);
    EXPECT_EQ(storeValue({o, s, MutableByteView(field.data(), field.size()),
                          LengthField{MutableByteView(length.data(), length.size())}},
                         snmp::Value::octets({0, 0, 0, 1, 0, 0, 0x7F, 0, 0, 5})),
              -XS_CUT);
    EXPECT_EQ(field, (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(length, (Bytes{4}));
}

TEST(ValueCodec, TheRouterConfigurationBuildKnowsFewerTypesAndCopiesOpaqueRaw) {
    TranslatorOptions o = TranslatorOptions::routerConfig();
    Bytes field(4, 0);
    EXPECT_EQ(store(XT_OID32, field, snmp::Value::objectId({1, 3}), o), -XS_TYPE);
    EXPECT_EQ(store(XT_OPAQUE, field, snmp::Value::octets({1, 2, 3}, tag::kOpaque), o), 0);
    EXPECT_EQ(field, (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(store(XT_OPAQUE, field, snmp::Value::octets({1}), o), -XS_OPAQUE_TAG);
    // A set of an Opaque value is refused, not dropped.
    stSVC_STEP s = step(XT_OPAQUE_SET, 8);
    Bytes v = {0, 0, 2, 0, 1, 2, 0, 0};
    snmp::Value out;
    EXPECT_EQ(bindValue({o, s, MutableByteView(v.data(), v.size())}, out), -XS_TYPE);
}

TEST(ValueCodec, BindsSetValuesAsTheyTravel) {
    TranslatorOptions o;
    auto bind = [&](std::uint16_t type, Bytes field, std::uint8_t target = 1) {
        stSVC_STEP s = step(type, static_cast<std::uint16_t>(field.size()));
        snmp::Value v;
        int rc =
            bindValue({o, s, MutableByteView(field.data(), field.size()), std::nullopt, target}, v);
        EXPECT_EQ(rc, 0) << "type " << type;
        return v;
    };
    EXPECT_EQ(bind(XT_STRING, {'a', 'b', 'c', 0, 'x'}),
              snmp::Value::octets({'a', 'b', 'c', 0}));  // with its NUL
    EXPECT_EQ(bind(XT_INTEGER, {0xFE}), snmp::Value::integer(-2));
    EXPECT_EQ(bind(XT_GAUGE, {0x10, 0}), snmp::Value::unsignedOf(tag::kGauge, 16));
    EXPECT_EQ(bind(XT_NETADDRESS, {1, 10, 0, 0, 9, 0, 0, 0, 0, 0, 0}),
              snmp::Value::ipAddress({10, 0, 0, 9}));
    Bytes addr = {2, 0, 0, 0, 1, 0, 0, 0x7F, 0, 0, 5};
    EXPECT_EQ(bind(XT_ADDRBYTES, addr, 2).bytes.size(), 10u);  // to an IPX agent: ten bytes
    EXPECT_EQ(bind(XT_ADDRBYTES, addr, 1).bytes.size(), 4u);   // to an IP agent: four
    EXPECT_EQ(bind(XT_OID, {0, 0, 2, 0, 1, 0, 3, 0}), snmp::Value::objectId({1, 3}));
    EXPECT_EQ(bind(XT_VAROCTETS, {9, 0, 2, 0, 7, 8, 9}), snmp::Value::octets({7, 8}));
    // A STEP_LENGTH field gives the length; a 4-byte one above 32767 is refused.
    stSVC_STEP s = step(XT_STRING, 8);
    Bytes text = {'a', 'b', 'c', 0, 0, 0, 0, 0}, two = {2}, big = {0, 0x80, 0, 0};
    snmp::Value v;
    ASSERT_EQ(bindValue({o, s, MutableByteView(text.data(), 8),
                         LengthField{MutableByteView(two.data(), 1)}},
                        v),
              0);
    EXPECT_EQ(v, snmp::Value::octets({'a', 'b'}));
    EXPECT_EQ(bindValue({o, s, MutableByteView(text.data(), 8),
                         LengthField{MutableByteView(big.data(), 4)}},
                        v),
              -XS_LENGTH_FIELD);
}

}  // namespace
}  // namespace veltrx::xltr
