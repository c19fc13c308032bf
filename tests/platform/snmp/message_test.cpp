/*
 * Tests whole SNMP version 1 messages in both directions. One request is compared with fixed
 * bytes, which pins the wire format; the round trips then only need encode and decode to agree
 * with each other. The damage tests patch single bytes of that same request, so their indexes
 * depend on its exact layout.
 */
#include "platform/snmp/message.h"

#include <gtest/gtest.h>

namespace {

using namespace veltrx::snmp;
using Bytes = std::vector<std::uint8_t>;

veltrx::ByteView view(const Bytes& b) {
    return {b.data(), b.size()};
}

// GetRequest, community "public", request id 1, for sysDescr.0: byte for byte as a
// version 1 agent expects it.
const Bytes kGetSysDescr = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',
                            'l',  'i',  'c',  0xA0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01,
                            0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C, 0x06, 0x08,
                            0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00};

// The error status and index are left at their defaults, which must encode as the two zero
// integers after the request id in kGetSysDescr.
Message getSysDescr() {
    Message m;
    m.community = "public";
    m.pdu.type = PduType::GetRequest;
    m.pdu.requestId = 1;
    m.pdu.varbinds.push_back({{1, 3, 6, 1, 2, 1, 1, 1, 0}, Value::null()});
    return m;
}

TEST(Message, EncodesARequestAsAnAgentExpectsIt) {
    auto bytes = encode(getSysDescr());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, kGetSysDescr);
    EXPECT_EQ(decode(view(kGetSysDescr)), getSysDescr());
}

TEST(Message, EveryValueTypeRoundTrips) {
    Message m;
    // The explicit length keeps the zero byte inside the community; without it the string would
    // end at "pr".
    m.community = std::string("pr\0v", 4);
    m.pdu.type = PduType::GetResponse;
    m.pdu.requestId = -5;
    m.pdu.errorStatus = 2;
    m.pdu.errorIndex = 1;
    const veltrx::ObjectId name = {1, 3, 6, 1, 4, 1, 32473, 1};
    m.pdu.varbinds = {
        {name, Value::integer(-42)},
        {name, Value::unsignedOf(tag::kCounter, 0xFFFFFFFF)},
        {name, Value::unsignedOf(tag::kGauge, 1000000000)},
        {name, Value::unsignedOf(tag::kTimeTicks, 12345)},
        {name, Value::text("hub \xFF\x00 bytes")},
        {name, Value::octets({1, 2, 3}, tag::kOpaque)},
        {name, Value::ipAddress({10, 0, 0, 1})},
        {name, Value::objectId({1, 3, 6, 1, 4, 1, 9})},
        {name, Value::null()},
        {name, Value::octets({9}, 0x46)},  // a tag the suite does not know is kept
    };
    auto bytes = encode(m);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decode(view(*bytes)), m);
}

// A version 1 trap has its own header in place of the request id and error fields. Generic trap 6
// means enterprise-specific, which is when the specific number carries the meaning.
TEST(Message, TrapsRoundTrip) {
    Message m;
    m.community = "public";
    m.pdu.type = PduType::Trap;
    m.pdu.enterprise = {1, 3, 6, 1, 4, 1, 32473, 5};
    m.pdu.agentAddress = {127, 0, 0, 7};
    m.pdu.genericTrap = 6;
    m.pdu.specificTrap = 17;
    m.pdu.timeStamp = 99;
    m.pdu.varbinds = {{{1, 3, 6, 1, 2, 1, 2, 2, 1, 1, 3}, Value::integer(3)}};
    auto bytes = encode(m);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decode(view(*bytes)), m);
}

TEST(Message, RefusesDamagedMessagesWithAReason) {
    struct Case {
        Bytes bytes;
        DecodeError error;
    };
    std::vector<Case> cases;
    // The outer length still promises 38 bytes, but only 37 follow it.
    Bytes cut(kGetSysDescr.begin(), kGetSysDescr.end() - 1);
    cases.push_back({cut, DecodeError::NotAMessage});
    Bytes trailing = kGetSysDescr;
    trailing.push_back(0);
    cases.push_back({trailing, DecodeError::NotAMessage});
    Bytes v2 = kGetSysDescr;
    // Index 4 is the value of the version integer, where 0 stands for version 1.
    v2[4] = 1;
    cases.push_back({v2, DecodeError::BadVersion});
    Bytes badPdu = kGetSysDescr;
    // Index 13 is the PDU's tag, 0xA0 for a GetRequest.
    badPdu[13] = 0xA5;
    cases.push_back({badPdu, DecodeError::BadPdu});
    Bytes innerOverrun = kGetSysDescr;
    // The list holds 14 bytes: a 2-byte header and 12 of content. With 13 the varbind would end
    // one byte past it, while the outer lengths still agree.
    innerOverrun[27] = 0x0D;  // varbind longer than its list
    cases.push_back({innerOverrun, DecodeError::BadVarBind});
    Bytes badValue = kGetSysDescr;
    badValue[39] = 0x01;  // NULL whose length overruns its varbind
    cases.push_back({badValue, DecodeError::BadVarBind});
    for (const auto& c : cases) {
        // Starts at None, so a refusal that gives no reason fails the comparison.
        DecodeError e = DecodeError::None;
        EXPECT_FALSE(decode(view(c.bytes), &e));
        EXPECT_EQ(e, c.error) << testing::PrintToString(c.bytes);
    }
    DecodeError e;
    EXPECT_FALSE(decode(veltrx::ByteView(), &e));
}

TEST(Message, RefusesValuesThatCannotBeEncoded) {
    Message m = getSysDescr();
    m.pdu.varbinds[0].value = Value::unsignedOf(tag::kCounter, 0);
    // Set directly because unsignedOf is only given valid numbers here; encode itself has to
    // refuse a negative counter.
    m.pdu.varbinds[0].value.number = -1;
    EXPECT_FALSE(encode(m));
    // An IP address must have four octets. Each step replaces the previous bad value, so every
    // refusal has a single cause.
    m.pdu.varbinds[0].value = Value::octets({1, 2}, tag::kIpAddress);
    EXPECT_FALSE(encode(m));
    // A name of one arc cannot be encoded, and that refuses the whole message.
    m.pdu.varbinds[0] = {{1}, Value::null()};
    EXPECT_FALSE(encode(m));
}

}  // namespace
