/*
 * Checks the NETADDRESS functions on IP and IPX addresses: parsing, formatting, the null and valid
 * tests, comparison, copying and presetting. Type and value are separate parts of the record, and
 * several checks depend on how the two combine.
 */
#include "platform/core/netaddress.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ParseCase {
    const char* text;
    bool ok;
    const char* shown;  // display text of the parsed record
};

TEST(NetAddress, ParsesAndFormatsIpAndIpx) {
    // IPX text is eight hex digits, a colon and twelve hex digits, in either case on input and in
    // upper case on output.
    const ParseCase cases[] = {
        {"10.1.2.3", true, "10.1.2.3"},
        {"0.0.0.0", true, "0.0.0.0"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"256.1.1.1", false, ""},
        {"1.2.3", false, ""},
        {"1.2.3.4.5", false, ""},
        {"1..3.4", false, ""},
        {" 1.2.3.4", false, ""},
        {"0001.2.3.4", false, ""},
        {"0000ABCD:00a0c9123456", true, "0000ABCD:00A0C9123456"},
        {"0000ABCD-00a0c9123456", false, ""},
        {"0000ABCD:00a0c912345", false, ""},
        {"0000ABCG:00a0c9123456", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        NETADDRESS a{};
        EXPECT_EQ(bParseNetAddress(&a, c.text) != 0, c.ok) << c.text;
        if (!c.ok) continue;
        char text[veltrx::kNetAddressTextSize];
        vFormatNetAddress(&a, text);
        EXPECT_STREQ(text, c.shown);
        EXPECT_TRUE(bIsNetAddressValid(&a));
        EXPECT_FALSE(bIsNetAddressNull(&a));
    }
}

TEST(NetAddress, TypeZeroWithValueIsNeitherEmptyNorValid) {
    NETADDRESS a{};
    EXPECT_TRUE(bIsNetAddressNull(&a));
    EXPECT_FALSE(bIsNetAddressValid(&a));
    // One value byte is enough to end the null state, but without a type the record is still not
    // valid.
    a.value[3] = 7;
    EXPECT_FALSE(bIsNetAddressNull(&a));
    EXPECT_FALSE(bIsNetAddressValid(&a));
    vClearNetAddress(&a);
    EXPECT_TRUE(bIsNetAddressNull(&a));
}

TEST(NetAddress, ComparisonIsATotalOrderOverAllElevenBytes) {
    NETADDRESS a = veltrx::ipAddress(10, 0, 0, 1), b = veltrx::ipAddress(10, 0, 0, 2), c{};
    ASSERT_TRUE(bParseNetAddress(&c, "00000001:000000000001"));
    EXPECT_LT(iCompareNetAddress(&a, &b), 0);
    EXPECT_GT(iCompareNetAddress(&b, &a), 0);
    // The IPX address starts with 00 and the IP address with 10, so the type has to decide before
    // the value.
    EXPECT_LT(iCompareNetAddress(&b, &c), 0);  // IP before IPX
    NETADDRESS d;
    vCopyNetAddress(&d, &a);
    // d was not initialized, so the copy must fill every byte that is compared.
    EXPECT_TRUE(bIsSameNetAddress(&a, &d));
    d.value[9] = 1;  // bytes past the IP value still count
    EXPECT_FALSE(bIsSameNetAddress(&a, &d));
}

TEST(NetAddress, PresetPreparesForALookup) {
    NETADDRESS a = veltrx::ipAddress(1, 2, 3, 4);
    vPresetNetAddress(&a, 0, 1);
    // The last argument becomes the type, and the old value is cleared.
    EXPECT_EQ(byGetNetAddressType(&a), 1);
    EXPECT_EQ(a.value[0], 0);
}

}  // namespace
