// The INI helpers: names by string-table id, defaults, limits and writes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "nodeview/common/ini_helpers.h"
#include "nodeview/common/string_table.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::nodeview {
namespace {

// Checks reading and writing of INI values whose file, section and key names are given as ids into
// a string table. Each test starts from a freshly written file and the shared table, then compares
// the returned number or length with the text left in the buffer. The table and the limit on
// default texts are set for the whole process, so a test that changes them relies on the next
// setup to put them back.
enum : int { kFile = 1, kSection, kKey, kDefault, kMissingKey, kLongKey, kNoText = 99 };
// The table spells the file name in capitals while the setup writes it in small letters, so on a
// case-sensitive file system the reads also need a lookup that ignores case.
const std::array<StringEntry, 6> kStrings = {{
    {kFile, "MIRVEL.INI"},
    {kSection, "Defaults"},
    {kKey, "Zoom"},
    {kDefault, "fallback"},
    {kMissingKey, "Absent"},
    {kLongKey, "AKeyNameThatIsLongerThanFortyCharactersInAll"},
}};

class IniHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        vSetStringTable(kStrings);
        vSetIniDefaultLimit(kIniFileLimit);
        // The 44-character key really stands in the file with the value 1, so a read that returns
        // its default shows the name was refused, not absent. The temporary stream closes at the
        // end of the statement, before a test reads.
        std::ofstream(home_.path() / "mirvel.ini")
            << "[Defaults]\nZoom=150\nName=hub "
               "view\nAKeyNameThatIsLongerThanFortyCharactersInAll=1\n";
    }
    veltrx::testing::TempHome home_;
};

TEST_F(IniHelpers, ReadsByIdWithDefaults) {
    EXPECT_EQ(iGetIniInt(kSection, kKey, 7, kFile), 150);
    EXPECT_EQ(iGetIniInt(kSection, kMissingKey, 7, kFile), 7);
    EXPECT_EQ(iGetIniInt(kSection, kNoText, 7, kFile), 7);   // an id without text
    EXPECT_EQ(iGetIniInt(kSection, kLongKey, 7, kFile), 7);  // a key over 40 characters
    EXPECT_EQ(iGetIniIntKey(kSection, "Zoom", 3, kFile), 150);

    std::array<char, 64> out{};
    EXPECT_EQ(iGetIniString(kSection, kMissingKey, kNoText, out, kFile), 0);
    EXPECT_STREQ(out.data(), "");
    EXPECT_EQ(iGetIniString(kSection, kMissingKey, kDefault, out, kFile), 8);
    EXPECT_STREQ(out.data(), "fallback");
    EXPECT_EQ(iGetIniStringKey(kSection, "Name", "x", out, kFile), 8);
    EXPECT_STREQ(out.data(), "hub view");
    std::array<char, 5> small{};
    // Five bytes hold four characters and the terminator, so "hub view" is cut after its space,
    // and the result counts what was copied.
    EXPECT_EQ(iGetIniStringKey(kSection, "Name", "x", small, kFile), 4);
    EXPECT_STREQ(small.data(), "hub ");

    std::array<char, 16> keys{};  // the list holds the names that fit whole
    int n = iGetIniStringSect("Defaults", nullptr, "", keys, kFile);
    // The length 10 is two names of four characters, each with its terminator. It must be passed
    // explicitly, or the expected string would end at the first zero byte.
    EXPECT_EQ(std::string(keys.data(), static_cast<std::size_t>(n)),
              std::string("Zoom\0Name\0", 10));
}

TEST_F(IniHelpers, DefaultTextLimitOfTheNodeSecurityShare) {
    // Static because the table entry keeps only a pointer to this text.
    static const std::string longDefault(100, 'd');
    static const std::array<StringEntry, 4> strings = {{{kFile, "MIRVEL.INI"},
                                                        {kSection, "Defaults"},
                                                        {kMissingKey, "Absent"},
                                                        {kDefault, longDefault.c_str()}}};
    vSetStringTable(strings);
    std::array<char, 200> out{};
    EXPECT_EQ(iGetIniString(kSection, kMissingKey, kDefault, out, kFile), 100);
    vSetIniDefaultLimit(kIniShortDefault);
    // The buffer has room for all 100 characters, so the limit alone decides: a default over it
    // yields nothing, not a shortened text.
    EXPECT_EQ(iGetIniString(kSection, kMissingKey, kDefault, out, kFile), 0);
}

TEST_F(IniHelpers, WritesKeepTheFileAndFailCleanly) {
    EXPECT_TRUE(bWriteIniInt(kSection, kKey, 75, kFile));
    EXPECT_EQ(iGetIniInt(kSection, kKey, 0, kFile), 75);
    EXPECT_TRUE(bWriteIniString(kSection, kMissingKey, "new", kFile));
    std::array<char, 16> out{};
    iGetIniString(kSection, kMissingKey, kNoText, out, kFile);
    EXPECT_STREQ(out.data(), "new");
    EXPECT_EQ(iGetIniIntKey(kSection, "AKeyNameThatIsLongerThanFortyCharactersInAll", 0, kFile), 0);
    EXPECT_FALSE(bWriteIniString(kSection, kNoText, "x", kFile));
}

TEST_F(IniHelpers, BridgeNeedsItsProgram) {
    EXPECT_FALSE(bIsOpenViewBridgeInstalled());
    auto bridge = home_.path() / "bridge";
    std::ofstream(home_.path() / "WIN.INI")
        << "[QuorvaneForOpenView]\nPath=" << bridge.string() << "\n";
    // The path is configured, but its directory does not exist yet.
    EXPECT_FALSE(bIsOpenViewBridgeInstalled());
    // The directory must come first, since opening a stream creates only the file.
    std::filesystem::create_directories(bridge / "bin");
    std::ofstream(bridge / "bin" / "brastun.exe") << "x";
    EXPECT_TRUE(bIsOpenViewBridgeInstalled());
}

}  // namespace
}  // namespace veltrx::nodeview
