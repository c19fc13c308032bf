// The lab router's configuration as snmpset sees it: writeNet sends the running one to the
// host's TFTP server named in the instance and answers once it is there, hostConfigSet
// loads one and leaves the router silent while it reloads, writeMem saves it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::testing {
namespace {

constexpr const char* kWriteNet = "1.3.6.1.4.1.32473.3.8.1.127.0.0.1";
constexpr const char* kHostConfigSet = "1.3.6.1.4.1.32473.3.8.2.127.0.0.1";
constexpr const char* kWriteMem = "1.3.6.1.4.1.32473.3.8.3.0";

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RouterConfigLab : public MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        root_ = home_.path() / "tftp root";
        std::filesystem::create_directories(root_);
        ASSERT_TRUE(lab.start(home_.path() / "lab",
                              "[Device r]\nAddress=127.0.60.1\nKind=router\nReloadMs=2500\n"
                              "[Device plain]\nAddress=127.0.60.2\nKind=generic\n",
                              {"--tftp-root", root_.string()}));
        ASSERT_NE(lab.hostTftpPort(), 0);
    }
    std::string set(const std::string& address, const std::string& oid, const std::string& type,
                    const std::string& value, int timeout = 3) {
        return commandOutput("snmpset -v1 -r0 -t" + std::to_string(timeout) +
                             " -On -Oq -c private " + address + ":" + std::to_string(lab.port()) +
                             " " + oid + " " + type + " '" + value + "' 2>&1");
    }
    std::string config(const char* which) {
        auto file = home_.path() / which;
        EXPECT_EQ(
            lab.command("config r " + std::string(which) + " " + file.string()).rfind("ok", 0), 0u);
        return fileText(file);
    }
    std::filesystem::path root_;
    LabProcess lab;
};

TEST_F(RouterConfigLab, WriteNetHostConfigSetAndWriteMemMoveTheConfiguration) {
    std::string original = config("running");
    ASSERT_NE(original.find("hostname r\n"), std::string::npos);
    // An absolute name inside the root, as the editor sends it; the set is answered once
    // the file is there.
    auto remote = root_ / "7f003c01.$$$";
    EXPECT_NE(set("127.0.60.1", kWriteNet, "s", remote.string()).find(remote.string()),
              std::string::npos);
    EXPECT_EQ(fileText(remote), original);

    auto local = root_ / "7f003c01.cfg";
    std::ofstream(local, std::ios::binary) << "hostname edited\r\n\xff end\r\n";
    EXPECT_NE(set("127.0.60.1", kHostConfigSet, "s", local.string(), 1).find("Timeout"),
              std::string::npos);  // it reloads and answers nothing
    EXPECT_NE(set("127.0.60.1", kWriteMem, "i", "1", 1).find("Timeout"), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return config("running") == fileText(local); }, in(3000)));
    EXPECT_EQ(config("saved"), original);  // not saved until writeMem
    // Once the reload is over the router answers again.
    EXPECT_TRUE(waitUntil(
        [&] {
            return set("127.0.60.1", kWriteMem, "i", "1", 1).find("Timeout") == std::string::npos;
        },
        in(4000)));
    EXPECT_EQ(config("saved"), fileText(local));
}

TEST_F(RouterConfigLab, RefusedTransfersAndObjectsAreErrors) {
    struct Case {
        const char* address;
        const char* oid;
        const char* type;
        std::string value;
        const char* says;
    };
    const Case cases[] = {
        {"127.0.60.1", kWriteNet, "s", "/etc/outside.$$$", "genError"},  // outside the root
        {"127.0.60.1", kWriteNet, "s", root_.string() + "/../up.$$$", "genError"},
        {"127.0.60.1", kWriteNet, "s", root_.string() + "/no folder/x.$$$", "genError"},
        {"127.0.60.1", kWriteMem, "i", "2", "badValue"},
        {"127.0.60.2", kWriteNet, "s", (root_ / "x.$$$").string(), "noSuchName"},
    };
    for (const Case& c : cases)
        EXPECT_NE(set(c.address, c.oid, c.type, c.value).find(c.says), std::string::npos)
            << c.oid << " " << c.value;
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "up.$$$"));
}

}  // namespace
}  // namespace veltrx::testing
