/*
 * Checks the conversions between dotted text and object identifiers: a table drives the parser
 * that returns an optional, and the sixteen-bit functions are tested by parsing into an array and
 * formatting that array back.
 */
#include "platform/core/objectid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ObjectId, ParsesDottedText) {
    struct Case {
        const char* text;
        bool ok;
        std::size_t count;
    } cases[] = {
        {"1.3.6.1.2.1.1.1.0", true, 9}, {".1.3.6", true, 3},     {"1", true, 1},
        {"", false, 0},                 {"1..3", false, 0},      {"1.3.", false, 0},
        {"1.a", false, 0},              {"4294967295", true, 1}, {"4294967296", false, 0},
    };
    for (const auto& c : cases) {
        auto id = veltrx::parseObjectId(c.text);
        EXPECT_EQ(id.has_value(), c.ok) << c.text;
        if (id) {
            EXPECT_EQ(id->size(), c.count) << c.text;
        }
    }
    // One arc and 128 more make 129, which the parser must refuse.
    std::string many = "1";
    for (int i = 0; i < 128; ++i) many += ".1";
    EXPECT_FALSE(veltrx::parseObjectId(many));
}

TEST(ObjectId, SixteenBitFormsRoundTripAndRefuseWhatDoesNotFit) {
    std::uint16_t ids[40] = {};
    EXPECT_EQ(iParseObjectId("1.3.6.1.4.1.32473", ids, 40), 7);
    char text[80];
    // The whole array of 40 is passed, so the zeros after the seventh arc must not show in the
    // text.
    vFormatObjectId(40, ids, 80, text);
    EXPECT_STREQ(text, "1.3.6.1.4.1.32473");
    // 65536 is one more than a std::uint16_t holds, and below four arcs do not fit in three
    // places; both give 0.
    EXPECT_EQ(iParseObjectId("1.3.65536", ids, 40), 0);
    EXPECT_EQ(iParseObjectId("1.3.6.1", ids, 3), 0);
    // "1.3.6" and its terminator fill the six bytes exactly.
    vFormatObjectId(40, ids, 6, text);  // cut to the buffer, always terminated
    EXPECT_STREQ(text, "1.3.6");
}

TEST(ObjectId, DefaultIdentifierOfADeviceType) {
    std::uint8_t id[80];
    vGetDefaultObjectId(12, 3, id);
    std::uint16_t words[40];
    // The arcs lie low byte first: 32473 is 0x7ED9, stored as D9 7E.
    for (int i = 0; i < 40; ++i) words[i] = static_cast<std::uint16_t>(id[2 * i] | id[2 * i + 1] << 8);
    char text[80];
    vFormatObjectId(40, words, 80, text);
    EXPECT_STREQ(text, "1.3.6.1.4.1.32473.2.12.3");
}

}  // namespace
