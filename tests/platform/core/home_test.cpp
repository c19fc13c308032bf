#include "platform/core/home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("home-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        ::setenv("VELTRX_HOME", (dir_ / "home").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VELTRX_HOME");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(HomeTest, IsCreatedPrivateAndNamedWithAFinalSeparator) {
    ASSERT_FALSE(veltrx::prepareHome());
    struct stat st{};
    ASSERT_EQ(::stat((dir_ / "home").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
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
    { std::ofstream(dir_ / "home" / "veltrx.ini") << "[A]\n"; }
    EXPECT_EQ(veltrx::homeFile("VELTRX.INI").filename(), "veltrx.ini");
    EXPECT_EQ(veltrx::homeFile("OTHER.INI").filename(), "OTHER.INI");
}

}  // namespace
