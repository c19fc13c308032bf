#include "platform/core/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, PrintableKeepsUtf8AndNeutralisesControlsAndBadBytes) {
    EXPECT_EQ(veltrx::printable("a\tb\nc"), "a b c");
    EXPECT_EQ(veltrx::printable("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(veltrx::printable("x\xFFy"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(veltrx::printable("\xC3"), "\xEF\xBF\xBD");         // cut sequence
    EXPECT_EQ(veltrx::printable("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

TEST(Text, FormatsAndSplits) {
    EXPECT_EQ(veltrx::strprintf("%08lX.EFN", 0x0A000001L), "0A000001.EFN");
    EXPECT_EQ(veltrx::strprintf("%s", std::string(300, 'x').c_str()).size(), 300u);
    auto t = veltrx::splitTokens(" -c1,-i2\t-m3 ", " \t\n,");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2], "-m3");
    EXPECT_TRUE(veltrx::equalsNoCase("Veltrx.INI", "VELTRX.ini"));
}

}  // namespace
