/*
 * Checks how programs are found, started and reported as failed. startProgram hands its arguments
 * over one by one and does not wait for the program to finish, so the test that looks at a child's
 * output has to poll for it.
 */
#include "platform/core/launch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(Launch, FindsProgramsByTheirOldNames) {
    auto sh = veltrx::resolveProgram("SH.EXE");
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->filename(), "sh");
    EXPECT_FALSE(veltrx::resolveProgram("NO-SUCH-PROGRAM.EXE"));
    // An unknown program and an empty command line give the same code.
    EXPECT_EQ(veltrx::winExec("NO-SUCH-PROGRAM.EXE -x"), 2u);
    EXPECT_EQ(veltrx::winExec(""), 2u);
}

TEST(Launch, EachValueIsOneArgumentAndNeverReachesAShell) {
    veltrx::testing::ScratchFolder scratch("launch-test");
    fs::path out = scratch / "out";
    // A value with blanks, quotes and a semicolon arrives as one argument.
    auto result = veltrx::startProgram(
        "sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), "a b", "'; rm -rf x", "$(id)"});
    ASSERT_TRUE(result) << result.error;
    // With sh -c, the first argument after the script becomes $0, here the output path, and the
    // rest become $@. printf repeats its format for each of them, so each one ends with a bar.
    const std::string expected = "a b|'; rm -rf x|$(id)|";
    std::string text;
    // The child writes the file in its own time: until it holds all, or two seconds.
    for (int i = 0; i < 200 && text != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(text, expected);
}

TEST(Launch, ReportsAProgramThatCannotRun) {
    veltrx::testing::ScratchFolder scratch("launch-test");
    fs::path file = scratch / "not-exec";
    { std::ofstream(file) << "#!/nonexistent/interpreter\n"; }
    // The file may be executed, so the start fails only because its interpreter does not exist.
    fs::permissions(file, fs::perms::owner_all);
    auto result = veltrx::startProgram(file.string(), {});
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
}

}  // namespace
