/*
 * Writes a file atomically, reads it back as bytes and as text, and checks that a failed read
 * tells a path that cannot be opened from one that cannot be read.
 */
#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(Files, ReadsWhatWasWrittenAndSaysWhyAReadFailed) {
    veltrx::testing::ScratchFolder scratch("files-test");
    const fs::path& dir = scratch.path();
    const std::vector<std::uint8_t> bytes = {'a', 0, 0xFF, '\n'};
    ASSERT_FALSE(veltrx::writeFileAtomically(dir / "f", bytes, 0600));
    EXPECT_EQ(fs::status(dir / "f").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(veltrx::readFileBytes(dir / "f"), bytes);
    // The length is given because the zero byte would otherwise end the string after one
    // character.
    EXPECT_EQ(veltrx::readFileText(dir / "f"), std::string("a\0\xFF\n", 4));

    veltrx::FileReadError why{};
    EXPECT_FALSE(veltrx::readFileBytes(dir / "missing", &why));
    EXPECT_EQ(why, veltrx::FileReadError::Open);
    EXPECT_FALSE(veltrx::readFileText(dir, &why));  // a folder opens but cannot be read
    EXPECT_EQ(why, veltrx::FileReadError::Read);
}

}  // namespace
