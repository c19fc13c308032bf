/*
 * Exercises the text helpers with literal input and expected output: cleaning text for display,
 * formatting, splitting, comparing without case, and reading numbers and colours. The last test
 * runs one table through both scanNumbers and parseRgb, so their answers for the same text can be
 * compared.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(Text, PrintableKeepsUtf8AndNeutralisesControlsAndBadBytes) {
    EXPECT_EQ(veltrx::printable("a\tb\nc"), "a b c");
    EXPECT_EQ(veltrx::printable("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(veltrx::printable("x\xFFy"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(veltrx::printable("\xC3"), "\xEF\xBF\xBD");  // cut sequence
    // Each of the three bytes gets a U+FFFD of its own.
    EXPECT_EQ(veltrx::printable("\xED\xA0\x80"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

TEST(Text, FormatsAndSplits) {
    EXPECT_EQ(veltrx::strprintf("%08lX.EFN", 0x0A000001L), "0A000001.EFN");
    EXPECT_EQ(veltrx::strprintf("%s", std::string(300, 'x').c_str()).size(), 300u);
    // The comma and blank after "-c1" run together with the other separators and must not yield
    // empty tokens.
    auto t = veltrx::splitTokens(" -c1,-i2\t-m3 ", " \t\n,");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2], "-m3");
    EXPECT_TRUE(veltrx::equalsNoCase("Veltrx.INI", "VELTRX.ini"));
}

TEST(Text, ReadsLeadingNumbersAndColours) {
    struct Case {
        const char* text;
        std::size_t count;  // numbers scanNumbers reads, of at most three
        // Red is the lowest byte, so 1, 2, 3 give 0x030201; -5, 300, 7 clamp to 0, 255, 7 and give
        // 0x07FF00. Fewer than three numbers give no colour.
        std::optional<std::uint32_t> rgb;
    } const cases[] = {
        {"255 255 128", 3, 0x80FFFFu}, {" 1\t2  3 trailing", 3, 0x030201u},
        {"-5 300 7", 3, 0x07FF00u},  // clamped
        {"1-2-3", 3, 0x000001u},     // 1, -2, -3, as "%d %d %d" reads them
        {"12 34", 2, std::nullopt},    {"12,34,56", 1, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // The -1 marks places that scanNumbers did not write.
        int v[3] = {-1, -1, -1};
        EXPECT_EQ(veltrx::scanNumbers(c.text, v), c.count) << c.text;
        EXPECT_EQ(veltrx::parseRgb(c.text), c.rgb) << c.text;
        if (c.count < 3) {
            EXPECT_EQ(v[2], -1) << c.text;  // what is not read stays
        }
    }
}

}  // namespace
