/*
 * Writes small help files and reads them back as pages and titles; a line starting with @ and a
 * number opens a page, and what precedes the first page is kept out of the pages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/help_viewer.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::ui {
namespace {

TEST(HelpPages, PagesByNumberWithTheirParagraphsFlowed) {
    veltrx::testing::TempHome scratch;
    auto path = scratch.path() / "pages.hlp";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read. Single line breaks become spaces, and a blank line separates paragraphs.
    std::ofstream(path) << "before any page\n@1 First\none line\nand the next\n\nsecond "
                           "paragraph\n@17 Second\n\n  text  \n";
    std::vector<HelpPage> pages = readHelpPages(path);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].context, 1);
    EXPECT_EQ(pages[0].title, "First");
    EXPECT_EQ(pages[0].text, "one line and the next\n\nsecond paragraph");
    EXPECT_EQ(pages[1].context, 17);
    EXPECT_EQ(pages[1].text, "text");
    EXPECT_TRUE(readHelpPages(path.string() + ".missing").empty());
}

TEST(HelpPages, TheTitleIsTheLineBeforeThePages) {
    auto path = std::filesystem::path(::testing::TempDir()) / "titled.hlp";
    const std::pair<const char*, QString> cases[] = {
        {"\nTrap Help \n@1 Cold Start\ntext\n", "Trap Help"},
        {"@1 Cold Start\ntext\n", ""},
        {"", ""},
    };
    for (const auto& [text, title] : cases) {
        // Opening the stream empties the file, so each case replaces the one before.
        std::ofstream(path) << text;
        EXPECT_EQ(readHelpTitle(path), title) << text;
    }
    // The shipped files each name their help.
    for (const char* name : {"BELMSHLP.HLP", "TRAPS.HLP", "ZEDA.HLP", "DRAVOLE.HLP"})
        EXPECT_TRUE(readHelpTitle(helpFilePath(name)).endsWith(" Help")) << name;
}

}  // namespace
}  // namespace veltrx::ui
