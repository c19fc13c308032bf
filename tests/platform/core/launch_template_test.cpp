/*
 * Expands launch templates into argument lists. The switch letter of a token picks the value, and
 * the placeholder in it only sets the format. Tokens are split before values go in, so a value
 * with blanks or a semicolon stays one argument, and a token whose value is absent is dropped
 * whole.
 */
#include "platform/core/launch_template.h"

#include <gtest/gtest.h>

namespace veltrx {
namespace {

LaunchValues values() {
    LaunchValues v;
    v.address = ipAddress(127, 0, 10, 1);
    v.second = ipAddress(127, 0, 10, 9);
    v.name = "hub a; rm -rf /";
    v.readCommunity = "public";
    v.writeCommunity = "secret";
    v.timeout = 5;
    v.slot = 2;
    // 0x107 & 0xFF is 7, which %3s pads to two blanks and a 7.
    v.port = 0x107;  // the low byte counts
    v.interfaceNumber = 3;
    v.mac = std::array<std::uint8_t, 6>{0, 0x60, 8, 1, 2, 3};
    v.segmentType = 3;
    v.dNumber = 9;
    v.xNumber = 16;
    return v;
}

TEST(LaunchTemplates, OnlyEachTokensOwnPlaceholderIsFilledAndAValueStaysOneArgument) {
    Expanded e = expandTemplate(
        "tool -n%s -h%s -r%s -w%s -t%s -s%s -p%3s -I%s -m%s -j%s -d%d -x%u -q%d -v%s -a%s ~n%s "
        "-z%s%n -n%s%s%%x plain",
        values());
    // The -q and -v tokens vanish, while -z is kept as written. In the last -n token only the
    // first %s is filled, and %% becomes a single percent sign.
    std::vector<std::string> want{"tool",
                                  "-n127.0.10.1",
                                  "-hhub a; rm -rf /",
                                  "-rpublic",
                                  "-wsecret",
                                  "-t5",
                                  "-s2",
                                  "-p  7",
                                  "-I3",
                                  "-m006008010203",
                                  "-jtokenring",
                                  "-d9",
                                  "-x16",
                                  "-a127.0.10.9",
                                  "127.0.10.9",
                                  "-z%s%n",
                                  "-n127.0.10.1%s%x",
                                  "plain"};
    EXPECT_EQ(e.arguments, want);
    // A switch without a placeholder stays as it is.
    EXPECT_EQ(expandTemplate("tool -n -r", values()).arguments,
              (std::vector<std::string>{"tool", "-n", "-r"}));
    // The shown text masks both communities, although the arguments carry them in full.
    EXPECT_EQ(e.shown.find("secret"), std::string::npos);
    EXPECT_EQ(e.shown.find("public"), std::string::npos);
    EXPECT_NE(e.shown.find("-r*****"), std::string::npos);

    LaunchValues bare = values();
    bare.name.clear();
    bare.slot = 0;
    bare.mac.reset();
    bare.segmentType = 2;
    bare.dNumber = 0;
    e = expandTemplate("tool -h%s -s%s -m%s -x%d -d%d -j%s", bare);
    // The -x token goes too, although xNumber is still 16 here.
    EXPECT_EQ(e.arguments, (std::vector<std::string>{"tool", "-jethernet"}));
    EXPECT_EQ(fillPlaceholder("-d%04x", 255L), "-d00ff");
    EXPECT_EQ(fillPlaceholder("-s%d", "12"), "-s12");
}

TEST(LaunchTemplates, TheShortFormTakesOnlyTheAddressAndKeepsEachTokenOneArgument) {
    // Unlike expandTemplate, this form appends the address to a bare -n; -t%t is dropped, ~x stays
    // and ~n becomes the address alone.
    EXPECT_EQ(expandLaunchTemplate("tool -n -t%t ~x ~n", "10.1.1.1"),
              (std::vector<std::string>{"tool", "-n10.1.1.1", "~x", "10.1.1.1"}));
    EXPECT_TRUE(expandLaunchTemplate("", "10.1.1.1").empty());
}

}  // namespace
}  // namespace veltrx
