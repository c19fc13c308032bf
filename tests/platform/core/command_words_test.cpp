/*
 * Checks that quoteWord and splitCommand undo each other, and how splitCommand treats blanks,
 * backslashes and unclosed quotes.
 */
#include "platform/core/command_words.h"

#include <gtest/gtest.h>

namespace veltrx {
namespace {

TEST(CommandWords, QuotedWordsComeBackWhole) {
    for (std::string word : {"", "plain", "a b\tc", "say \"hi\"", "back\\slash\\", "\\\""}) {
        auto words = splitCommand("get " + quoteWord(word) + " " + quoteWord("x"));
        ASSERT_TRUE(words) << word;
        EXPECT_EQ(*words, (std::vector<std::string>{"get", word, "x"})) << word;
    }
}

TEST(CommandWords, BlanksSeparateAndAnOpenQuoteIsRefused) {
    EXPECT_EQ(splitCommand("  put\t a  b "), (std::vector<std::string>{"put", "a", "b"}));
    // A backslash before an ordinary letter stays in the word.
    EXPECT_EQ(splitCommand("\"a\\b\""), (std::vector<std::string>{"a\\b"}));
    EXPECT_FALSE(splitCommand("get \"a b"));
    // The backslash escapes the last quote, so the word is still open at the end.
    EXPECT_FALSE(splitCommand("get \"a\\\""));
}

}  // namespace
}  // namespace veltrx
