/*
 * Points VELTRX_HOME at a folder inside a scratch directory and checks how prepareHome creates and
 * fills it. The fixture only sets the variable, so each test decides what already stands at that
 * path before it calls prepareHome.
 */
#include "platform/core/home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class HomeTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("VELTRX_HOME", (dir_ / "home").c_str(), 1); }
    void TearDown() override { ::unsetenv("VELTRX_HOME"); }
    veltrx::testing::ScratchFolder scratch_{"home-test"};
    // Refers to the path held by scratch_, so it must be declared after it: members are
    // initialized in order of declaration.
    const fs::path& dir_ = scratch_.path();
};

TEST_F(HomeTest, IsCreatedPrivateAndNamedWithAFinalSeparator) {
    ASSERT_FALSE(veltrx::prepareHome());
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "home").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(dir_ / "home" / "VELTRX.INI"));  // shipped settings arrive
    char text[256];
    ASSERT_TRUE(bGetModuleDirectory(0, text, sizeof text));
    EXPECT_EQ(std::string(text), (dir_ / "home").string() + "/");
    char tiny[4];
    EXPECT_FALSE(bGetModuleDirectory(0, tiny, sizeof tiny));  // never cut to fit
}

TEST_F(HomeTest, AFileThatStandsInTheWayIsAClearError) {
    fs::create_directories(dir_);
    { std::ofstream(dir_ / "home") << "x"; }
    auto error = veltrx::prepareHome();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("not a folder"), std::string::npos);
}

TEST_F(HomeTest, FilesAreFoundInAnyCase) {
    ASSERT_FALSE(veltrx::prepareHome());
    { std::ofstream(dir_ / "home" / "sample.ini") << "[A]\n"; }
    // An existing file comes back in its own spelling; a name without a match comes back as it was
    // asked for.
    EXPECT_EQ(veltrx::homeFile("SAMPLE.INI").filename(), "sample.ini");
    EXPECT_EQ(veltrx::homeFile("OTHER.INI").filename(), "OTHER.INI");
}

TEST_F(HomeTest, ShippedSettingsAreCopiedOnceAndNeverOverwritten) {
    fs::create_directories(dir_ / "home");
    { std::ofstream(dir_ / "home" / "veltrx.ini") << "[Network]\nSnmpPort=1161\n"; }
    ASSERT_FALSE(veltrx::prepareHome());
    // The user's own file, in its own case, stays as it was, and no second copy appears.
    std::ifstream in(dir_ / "home" / "veltrx.ini");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "[Network]\nSnmpPort=1161\n");
    // On a case-sensitive file system this would be a second file, so the check for shipped
    // settings has to ignore case.
    EXPECT_FALSE(fs::exists(dir_ / "home" / "VELTRX.INI"));
}

}  // namespace
