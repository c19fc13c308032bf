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

}  // namespace
}  // namespace veltrx::ui
