/*
 * Checks the BER writer and reader against hand-made bytes. BerWriter builds tag, length and
 * value; BerReader splits them again, and the decode functions turn the value bytes into numbers
 * or object identifiers. The reader is lenient about wasteful but unambiguous encodings and
 * refuses those that overrun the buffer or exceed the supported range.
 */
#include "platform/snmp/ber.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace veltrx::snmp;
using Bytes = std::vector<std::uint8_t>;

// Keep the vector alive while the result is in use. A temporary Bytes lasts to the end of its full
// expression, which covers the decode calls below.
veltrx::ByteView view(const Bytes& b) {
    return {b.data(), b.size()};
}

// The top bit is the sign, so 128 needs a leading 0x00: a lone 0x80 would read as -128. Likewise
// -129 needs two bytes, 0xFF 0x7F.
TEST(Ber, IntegersUseTheShortestTwosComplement) {
    struct Case {
        std::int64_t value;
        Bytes encoded;
    } cases[] = {
        {0, {0x02, 0x01, 0x00}},
        {127, {0x02, 0x01, 0x7F}},
        {128, {0x02, 0x02, 0x00, 0x80}},
        {-1, {0x02, 0x01, 0xFF}},
        {-129, {0x02, 0x02, 0xFF, 0x7F}},
        {INT32_MIN, {0x02, 0x04, 0x80, 0x00, 0x00, 0x00}},
        {UINT32_MAX, {0x02, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        BerWriter w;
        w.integer(c.value);
        EXPECT_EQ(w.bytes(), c.encoded) << c.value;
        BerReader r(view(c.encoded));
        auto tlv = r.next();
        ASSERT_TRUE(tlv);
        EXPECT_EQ(decodeInteger(tlv->value), c.value);
    }
}

TEST(Ber, ToleratesWhatSloppyAgentsSend) {
    // A Counter of 2^32 - 1 without its leading zero.
    const Bytes counter = {0xFF, 0xFF, 0xFF, 0xFF};
    // The set top bit is not taken as a sign here.
    EXPECT_EQ(decodeUnsigned(view(counter)), 0xFFFFFFFFu);
    // Redundant leading bytes that still fit.
    EXPECT_EQ(decodeInteger(view(Bytes{0x00, 0x00, 0x05})), 5);
    EXPECT_EQ(decodeInteger(view(Bytes{0xFF, 0xFF, 0xFE})), -2);
    // Six bytes are accepted because the limit is on the value, not on the byte count.
    EXPECT_EQ(decodeUnsigned(view(Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x07})), 7u);
    // A long-form length where the short form would do.
    const Bytes longForm = {0x04, 0x82, 0x00, 0x02, 'h', 'i'};
    // 0x82 says that two length bytes follow, and 0x00 0x02 gives a length of 2.
    BerReader r(view(longForm));
    auto tlv = r.next();
    ASSERT_TRUE(tlv);
    EXPECT_EQ(tlv->value.size(), 2u);
    EXPECT_TRUE(r.atEnd());
}

TEST(Ber, RefusesWhatDoesNotFit) {
    // Each entry breaks one rule. The five-byte length, for instance, comes to 1 and its one value
    // byte is there, so only the count of length bytes refuses it.
    const Bytes refused[] = {
        {0x04, 0x05, 'a', 'b'},                // value overruns the buffer
        {0x04},                                // no length
        {0x04, 0x80},                          // indefinite length
        {0x04, 0x85, 0, 0, 0, 0, 1, 'x'},      // a length of five bytes
        {0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF},  // huge length
        {0x1F, 0x01, 0x00},                    // high tag number
    };
    for (const auto& b : refused) {
        BerReader r(view(b));
        EXPECT_FALSE(r.next()) << testing::PrintToString(b);
    }
    EXPECT_FALSE(decodeInteger(view(Bytes{})));
    EXPECT_FALSE(decodeInteger(view(Bytes{0x01, 0x00, 0x00, 0x00, 0x00})));  // 2^32
    EXPECT_FALSE(decodeInteger(view(Bytes{0xFF, 0x7F, 0xFF, 0xFF, 0xFF})));  // below -2^31
    EXPECT_FALSE(decodeUnsigned(view(Bytes{0x01, 0x00, 0x00, 0x00, 0x00})));
}

TEST(Ber, ObjectIdentifiersRoundTripAndBadOnesAreRefused) {
    // The first two arcs share one number, 40 * first + second: 2.999 becomes 1079, which takes
    // two bytes.
    const veltrx::ObjectId ids[] = {
        {1, 3, 6, 1, 2, 1, 1, 1, 0},
        {1, 3, 6, 1, 4, 1, 32473, 4294967295u},
        {2, 999, 3},
        {0, 0},
    };
    for (const auto& id : ids) {
        BerWriter w;
        ASSERT_TRUE(w.objectId(id));
        BerReader r(view(w.bytes()));
        auto tlv = r.next();
        ASSERT_TRUE(tlv);
        EXPECT_EQ(decodeObjectId(tlv->value), id);
    }
    BerWriter w;
    EXPECT_FALSE(w.objectId(std::vector<std::uint32_t>{1}));
    // Under a first arc of 0 or 1 the second must be below 40, as 1.40 would give 80, the same as
    // 2.0.
    EXPECT_FALSE(w.objectId(std::vector<std::uint32_t>{1, 40}));
    EXPECT_FALSE(decodeObjectId(view(Bytes{0x2B, 0x86})));                          // last arc cut
    EXPECT_FALSE(decodeObjectId(view(Bytes{0x2B, 0x80, 0x01})));                    // padded arc
    EXPECT_FALSE(decodeObjectId(view(Bytes{0x2B, 0x90, 0x80, 0x80, 0x80, 0x00})));  // > 32 bits
    // Each 0x01 is a complete sub-id of one byte, so only the count is wrong.
    Bytes many(200, 0x01);
    EXPECT_FALSE(decodeObjectId(view(many)));  // more than 128 sub-ids
}

TEST(Ber, NestedElementsGetTheirLengths) {
    BerWriter w;
    w.open(tag::kSequence);
    std::vector<std::uint8_t> big(300, 0xAB);
    w.octets(big);
    w.open(tag::kSequence);
    w.null();
    w.close();
    w.close();
    Bytes out = w.take();
    ASSERT_EQ(out.size(), 4u + 4 + 300 + 2 + 2);
    EXPECT_EQ(out[0], 0x30);
    EXPECT_EQ(out[1], 0x82);
    // The content is 308 bytes, 0x0134. Being over 127, it needs the long form, which close() must
    // fit in after the content is known.
    EXPECT_EQ(out[2] << 8 | out[3], 4 + 300 + 4);
    BerReader r(view(out));
    auto seq = r.expect(tag::kSequence);
    ASSERT_TRUE(seq);
    BerReader inner(seq->value);
    EXPECT_EQ(inner.expect(tag::kOctetString)->value.size(), 300u);
    EXPECT_EQ(inner.expect(tag::kSequence)->value.size(), 2u);
    EXPECT_TRUE(inner.atEnd());
}

}  // namespace
