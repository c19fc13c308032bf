#include "platform/core/switches.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using veltrx::switchValue;
using veltrx::switchValues;

TEST(Switches, EachProgramsStopCharactersEndAValue) {
    struct Case {
        const char* line;
        const char* stops;
        const char* value;  // of the first -r
    } cases[] = {
        // A hyphen or blank (the alarm manager, the configuration editor).
        {"-rpub-lic -n1", "- ", "pub"},
        {"-rpub\tlic -n1", "- ", "pub\tlic"},
        // A hyphen, blank or tab (the node view).
        {"-rpub\tlic -n1", "- \t", "pub"},
        // A blank only: hyphens are kept (node security).
        {"-rpub-lic -n1", " ", "pub-lic"},
        // The first occurrence counts, even without a value or inside another's value.
        {"-r -rpublic", "- ", ""},
        {"-nhost-rx -rpublic", " ", "x"},
        {"-rpublic", "- ", "public"},
        {"-n1", "- ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(switchValue(c.line, "-r", c.stops), c.value) << c.line;
    // A longer switch text is matched whole.
    EXPECT_EQ(switchValue("/grp -x", "/", " "), "grp");
}

TEST(Switches, EveryOccurrenceWithAValue) {
    EXPECT_EQ(switchValues("-n1.2.3.4 -n -n5.6.7.8-f", "-n", "- "),
              (std::vector<std::string_view>{"1.2.3.4", "5.6.7.8"}));
    EXPECT_TRUE(switchValues("-f -f", "-n", "- ").empty());
}

TEST(Switches, JoinsAndGluesArguments) {
    char program[] = "p", a[] = "-c12", b[] = "x", c[] = "-", d[] = "-r";
    char* argv[] = {program, a, b, c, d};
    EXPECT_EQ(veltrx::joinedCommandLine(5, argv), "-c12 x - -r");
    EXPECT_EQ(veltrx::joinedCommandLine(1, argv), "");
    auto glued = veltrx::gluedSwitches(veltrx::argumentsOf(5, argv));
    ASSERT_EQ(glued.size(), 2u);
    EXPECT_EQ(glued[0].letter, 'c');
    EXPECT_EQ(glued[0].value, "12");
    EXPECT_EQ(glued[1].letter, 'r');
    EXPECT_EQ(glued[1].value, "");
}

TEST(Switches, NumbersAreWholeAndInRange) {
    struct Case {
        const char* text;
        std::optional<long> value;
    } cases[] = {
        {"65", 65},
        {"0", 0},
        {"66", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"5x", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(veltrx::parseNumber(c.text, 0, 65), c.value) << c.text;
    EXPECT_EQ(veltrx::parseNumber("4294967295", 1, 0xFFFFFFFF), 4294967295L);
    EXPECT_EQ(veltrx::parseNumber(std::string_view("12345").substr(0, 2), 0, LONG_MAX), 12);
}

}  // namespace
