/*
 * Checks IniFile from parsing through edits to saving. The first tests work on text in memory,
 * where lookups ignore case and edits must leave the other lines alone. The later ones use files
 * in one scratch folder: two processes update the same file at once, and saves that cannot succeed
 * must return an error.
 */
#include "platform/core/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder of this test process, removed when it ends (forked writers leave by
// _exit and so leave it alone).
fs::path scratch(const char* name) {
    static const veltrx::testing::ScratchFolder folder("ini-test");
    return folder / name;
}

const char* kSample =
    "; suite settings\n"
    "[Network]\n"
    "SnmpPort=161\n"
    "TrapAddress = 0.0.0.0\n"
    "\n"
    "[Command Line]\n"
    "Ping=ping -n, -c 3\n"
    "Empty=\n";

TEST(Ini, ReadsInAnyCaseAndKeepsValuesWhole) {
    auto ini = veltrx::IniFile::parse(kSample);
    EXPECT_EQ(ini.getString("network", "SNMPPORT"), "161");
    EXPECT_EQ(ini.getString("Network", "TrapAddress"), "0.0.0.0");
    EXPECT_EQ(ini.getString("COMMAND LINE", "ping"), "ping -n, -c 3");  // commas kept
    // A key with nothing after the equals sign is present and empty, unlike a missing key, which
    // gives no value.
    EXPECT_EQ(ini.get("Command Line", "Empty"), std::optional<std::string>(""));
    EXPECT_FALSE(ini.get("Command Line", "Missing"));
    EXPECT_EQ(ini.getInt("Network", "SnmpPort", 0), 161);
    EXPECT_EQ(ini.getInt("Network", "TrapAddress", -5), 0);  // leading digits count
    // The value starts with a letter, so there is no number to read and the default comes back.
    EXPECT_EQ(ini.getInt("Command Line", "Ping", -5), -5);
    EXPECT_EQ(ini.keys("command line"), (std::vector<std::string>{"Ping", "Empty"}));
}

TEST(Ini, EditsKeepCommentsOrderAndLayout) {
    auto ini = veltrx::IniFile::parse(kSample);
    // The existing line is replaced in place and takes the caller's spelling of the key.
    ini.set("NETWORK", "snmpport", "1161");
    // A new key goes after the last key of its section, before the blank line that parts it from
    // the next one.
    ini.set("Network", "TftpPort", "69");
    ini.set("Traps", "Communities", "public");
    ini.remove("Command Line", "Empty");
    EXPECT_EQ(ini.text(),
              "; suite settings\n[Network]\nsnmpport=1161\nTrapAddress = 0.0.0.0\nTftpPort=69\n\n"
              "[Command Line]\nPing=ping -n, -c 3\n\n[Traps]\nCommunities=public\n");
}

TEST(Ini, SavesAtomicallyAndTwoWritersBothKeepTheirKeys) {
    // Called before the fork, so the folder already exists and both processes use the same path.
    fs::path path = scratch("TWO.INI");
    fs::remove(path);
    constexpr int kKeys = 40;
    pid_t child = ::fork();
    if (child == 0) {
        // The child reports through its exit status, since a failed expectation in it would not
        // reach the parent's test run.
        for (int i = 0; i < kKeys; ++i)
            if (veltrx::IniFile::update(path, [&](veltrx::IniFile& f) {
                    f.set("Child", "k" + std::to_string(i), "v");
                }))
                ::_exit(1);
        ::_exit(0);
    }
    for (int i = 0; i < kKeys; ++i)
        ASSERT_FALSE(veltrx::IniFile::update(
            path, [&](veltrx::IniFile& f) { f.set("Parent", "k" + std::to_string(i), "v"); }));
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto ini = veltrx::IniFile::load(path);
    // An update that wrote back a stale copy would drop keys of the other process and leave fewer
    // than 40 here.
    EXPECT_EQ(ini.keys("Parent").size(), static_cast<std::size_t>(kKeys));
    EXPECT_EQ(ini.keys("Child").size(), static_cast<std::size_t>(kKeys));
    EXPECT_FALSE(fs::exists(path.string() + ".lock"));  // the lock goes with the last writer
}

TEST(Ini, AFailedSaveIsReported) {
    fs::path file = scratch("plain-file");
    { std::ofstream(file) << "x"; }
    // The parent of A.INI is a plain file, so nothing can be created there.
    auto error = veltrx::IniFile::parse("[S]\nK=v\n").save(file / "A.INI");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("A.INI"), std::string::npos);
}

TEST(Ini, AFailedSaveLeavesTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::path dir = scratch("ro");
    fs::create_directories(dir);
    fs::path path = dir / "A.INI";
    { std::ofstream(path) << "[S]\nK=old\n"; }
    ::chmod(dir.c_str(), 0500);
    auto ini = veltrx::IniFile::load(path);
    ini.set("S", "K", "new");
    // Mode 0500 lets the file be read but no entry be added to the folder. Write access is given
    // back afterwards so that the scratch folder can be emptied.
    EXPECT_TRUE(ini.save(path).has_value());
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(veltrx::IniFile::load(path).getString("S", "K"), "old");
}

}  // namespace
