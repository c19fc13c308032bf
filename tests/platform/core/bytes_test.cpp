/*
 * Checks the byte layout of the little-endian fields and the limits of the views and the
 * fixed-size text. A read or write that would cross the end must be refused through its return
 * value.
 */
#include "platform/core/bytes.h"

#include <gtest/gtest.h>

namespace {

using veltrx::ByteView;
using veltrx::LeUint16;
using veltrx::LeUint32;

struct Sample {
    LeUint16 a;
    LeUint32 b;
    std::uint8_t c;
};
// 2 + 4 + 1 bytes without padding, so a Sample can be laid over a buffer at any offset.
static_assert(sizeof(Sample) == 7 && alignof(Sample) == 1);

TEST(Bytes, LittleEndianFieldsLayOutByteByByte) {
    Sample s{};
    s.a = 0x1234;
    s.b = 0xA1B2C3D4;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&s);
    EXPECT_EQ(p[0], 0x34);
    EXPECT_EQ(p[1], 0x12);
    EXPECT_EQ(p[2], 0xD4);
    EXPECT_EQ(p[5], 0xA1);
    EXPECT_EQ(s.b.get(), 0xA1B2C3D4u);
    veltrx::LeInt16 negative(-2);
    EXPECT_EQ(negative.get(), -2);
}

TEST(Bytes, ReadsStayInsideTheViewAndItsChildren) {
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 0, 8};
    ByteView v(data, sizeof data);
    EXPECT_EQ(*v.le16(0), 0x0201);
    EXPECT_EQ(*v.le32(4), 0x08000605u);
    EXPECT_FALSE(v.le32(5));
    EXPECT_FALSE(v.u8(8));
    EXPECT_FALSE(v.sub(6, 3));
    EXPECT_FALSE(v.sub(SIZE_MAX, 2));  // no wrap-around
    auto child = v.sub(2, 3);
    ASSERT_TRUE(child);
    EXPECT_EQ(*child->u8(0), 3);
    EXPECT_FALSE(child->u8(3));  // confined to the parent's length
    EXPECT_EQ(*v.cstring(4, 8), std::string_view("\x05\x06"));
    EXPECT_FALSE(v.cstring(0, 3));  // no terminator within the limit
    // A Sample at offset 2 would end at 9, past the 8 bytes.
    EXPECT_EQ(v.record<Sample>(2), nullptr);
    EXPECT_NE(v.record<Sample>(0), nullptr);
}

TEST(Bytes, WritesRefuseWhatDoesNotFit) {
    std::uint8_t data[4] = {};
    veltrx::MutableByteView w(data, sizeof data);
    EXPECT_TRUE(w.putLe16(2, 0xBEEF));
    EXPECT_FALSE(w.putLe32(1, 1));
    EXPECT_EQ(data[2], 0xEF);
    // The refused write needed bytes 1 to 4 and must not leave a part behind.
    EXPECT_EQ(data[1], 0);
    veltrx::FixedText<4> t;
    // By default one of the four places is kept for a terminator, so only three characters fit.
    EXPECT_FALSE(t.assign("abcd"));
    EXPECT_EQ(t.view(), "abc");
    EXPECT_TRUE(t.assign("abcd", false));
    EXPECT_EQ(t.view(), "abcd");
}

}  // namespace
