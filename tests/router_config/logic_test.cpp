// The editor's logic without a window or a network: the command line, the file names in
// the TFTP root and its lookup, the text of a pane and back, and what a reply says.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/netaddress.h"
#include "router_config/command_line.h"
#include "router_config/config_files.h"
#include "router_config/config_text.h"
#include "router_config/reply_status.h"
#include "router_config/tftp_root.h"
#include "services/devices/device_store.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::tolv {
namespace {

using testing::TempHome;

// Each good line names the one router stored below, so a community missing from the line can only
// be filled from that record.
TEST(TolvCommandLine, SwitchesGiveTheirValuesAndTheDatabaseTheMissingCommunities) {
    TempHome home;
    ASSERT_FALSE(prepareHome());
    {
        // The parser is handed no store, only the line and the result, so it has to find this
        // record under the home by itself. The block closes this store before the first line is
        // parsed.
        DeviceStore store(DeviceStore::homeStorePath());
        DeviceStore::Update d;
        d.address = ipAddress(10, 1, 2, 3);
        // At 29 characters and with hyphens, this value would be cut by both limits that hold for
        // -r on the line: the end at a hyphen and the 25 characters kept of a longer value.
        d.readCommunity = "stored-read-community-over-25";
        d.writeCommunity = "stored-write";
        ASSERT_TRUE(store.put(d)) << store.error();
    }
    struct Case {
        const char* line;
        const char* read;
        const char* write;
        std::int32_t profile0;
        std::int16_t agentType;
        std::int16_t timeout;
    };
    // Without their switches the profile starts at 0, the agent type is 5 and the time-out is 0.
    // The last case gives 29 digits after -r and keeps the first 25.
    const Case cases[] = {
        {"-n10.1.2.3 -rmine -wyours", "mine", "yours", 0, 5, 0},
        {"-n10.1.2.3 -rmine", "mine", "stored-write", 0, 5, 0},
        // The database's community is taken whole; one on the line ends at a hyphen.
        {"-n10.1.2.3 -t7", "stored-read-community-over-25", "stored-write", 0, 5, 7},
        {"-n10.1.2.3 -rmy-community -wx", "my", "x", 0, 5, 0},
        {"-n10.1.2.3 -A1,2,3 -d7 -ra -wb", "a", "b", 1, 7, 0},
        {"-n10.1.2.3 -r12345678901234567890123456789 -wb", "1234567890123456789012345", "b", 0, 5,
         0},
    };
    for (const Case& c : cases) {
        // A fresh result for each line, so that the defaults seen are the parser's and not left
        // over from the case before.
        TolvArgs a;
        ASSERT_TRUE(bGetCmdLineArgs(c.line, a)) << c.line;
        EXPECT_EQ(formatAddress(a.router), "10.1.2.3");
        EXPECT_EQ(a.nodeText, "10.1.2.3");
        EXPECT_EQ(a.readCommunity, c.read) << c.line;
        EXPECT_EQ(a.writeCommunity, c.write) << c.line;
        EXPECT_EQ(a.profile[0], c.profile0) << c.line;
        EXPECT_EQ(a.agentType, c.agentType) << c.line;
        EXPECT_EQ(a.timeout, c.timeout) << c.line;
    }
    TolvArgs p;
    ASSERT_TRUE(bGetCmdLineArgs("-n10.1.2.3 -A1,2,3", p));
    EXPECT_EQ(p.profile, (std::array<std::int32_t, 3>{1, 2, 3}));
    // Refused in turn: two blank lines, a line without -n, a name in place of an address, an octet
    // above 255, and a node not in dotted form.
    for (const char* wrong : {"", "   ", "-rpublic", "-nrouter", "-n10.1.2.300", "-n0A:0B"}) {
        TolvArgs a;
        EXPECT_FALSE(bGetCmdLineArgs(wrong, a)) << wrong;
    }
}

TEST(TolvFiles, NamesInTheRootWithOrWithoutAFinalSeparator) {
    struct Case {
        const char* root;
        const char* base;
    };
    // The name is the address as two lower-case hex digits an octet: 192, 168, 1, 254 give c0, a8,
    // 01, fe. An empty root gets no separator, which would otherwise turn the name into a path
    // from the file system's root.
    const Case cases[] = {
        {"/srv/tftp/", "/srv/tftp/c0a801fe"},
        {"/srv/tftp", "/srv/tftp/c0a801fe"},
        {"", "c0a801fe"},
    };
    for (const Case& c : cases) {
        ConfigPaths p = configPaths(c.root, ipAddress(192, 168, 1, 254));
        EXPECT_EQ(p.base, c.base);
        EXPECT_EQ(p.remote, std::string(c.base) + ".$$$");
        EXPECT_EQ(p.local, std::string(c.base) + ".cfg");
    }
    // Small octets keep their leading zero. Without it, the octets 1, 16 and 17, 0 would both be
    // written 110.
    EXPECT_EQ(configPaths("/r/", ipAddress(10, 1, 2, 3)).base, "/r/0a010203");
}

TEST(TolvFiles, TheRootComesFromWinIniOrTheServersFolder) {
    TempHome home;
    ASSERT_FALSE(prepareHome());
    // Without a setting or a server the root is empty.
    setenv("PATH", (home.path() / "nothing").c_str(), 1);
    // PATH now names a folder that does not exist, so a qltftp installed on the machine running
    // the test cannot be found.
    EXPECT_EQ(vFindTftpRoot(), "");
    auto server = home.path() / "server";
    std::filesystem::create_directories(server);
    std::ofstream(server / "qltftp") << "#!/bin/sh\n";
    // A file made by ofstream has no execute permission, which a program found through PATH needs.
    std::filesystem::permissions(server / "qltftp", std::filesystem::perms::owner_all);
    setenv("PATH", server.c_str(), 1);
    EXPECT_EQ(vFindTftpRoot(), server.string() + "/");
    // The server is still on PATH here, so the result also shows that the setting goes before it.
    ASSERT_FALSE(IniFile::update(homeFile("WIN.INI"),
                                 [](IniFile& ini) { ini.set("QLTFTP", "ROOTDIR", "/srv/tftp"); }));
    EXPECT_EQ(vFindTftpRoot(), "/srv/tftp");  // taken as it stands
}

TEST(TolvFiles, TheLocalFileIsMadeOnceFromTheRemoteCopy) {
    TempHome home;
    std::string remote = (home.path() / "r.$$$").string(), local = (home.path() / "r.cfg").string();
    // The result is the message to show, and an empty one means success. The remote copy does not
    // exist yet.
    EXPECT_EQ(bPrepareLocalFile(remote, local), "Unable to open configuration file");
    // A file left by the failure would count as the existing local file in the next call and never
    // be filled.
    EXPECT_FALSE(std::filesystem::exists(local));
    // writeConfigFile gives something true on failure, hence ASSERT_FALSE for a write that must
    // work. The line end and the 0xff byte would show any conversion of text on the way.
    ASSERT_FALSE(writeConfigFile(remote, Bytes{'a', '\r', '\n', 0xff}));
    EXPECT_EQ(bPrepareLocalFile(remote, local), "");
    std::string why;
    EXPECT_EQ(readConfigFile(local, why), (Bytes{'a', '\r', '\n', 0xff}));
    // The TFTP server serves it: every user may read it.
    EXPECT_NE(std::filesystem::status(local).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    ASSERT_FALSE(writeConfigFile(remote, Bytes{'b'}));
    EXPECT_EQ(bPrepareLocalFile(remote, local), "");  // an existing local file stays
    EXPECT_EQ(readConfigFile(local, why), (Bytes{'a', '\r', '\n', 0xff}));
    EXPECT_TRUE(writeConfigFile((home.path() / "no folder" / "x.cfg").string(), Bytes{'x'}));
    // The reasons: a local file that cannot be made, and one whose bytes do not all land.
    std::string elsewhere = (home.path() / "no folder" / "r.cfg").string();
    EXPECT_EQ(bPrepareLocalFile(remote, elsewhere), "Unable to open configuration file");
    // With the old local file in place the call would return success without writing anything.
    std::filesystem::remove(local);
    // Written before the limit is set, as these 10000 bytes would not fit under 4096 either.
    ASSERT_FALSE(writeConfigFile(remote, Bytes(10000, 'x')));
    {
        testing::FileSizeLimit full(4096);
        EXPECT_EQ(bPrepareLocalFile(remote, local), "File writing error");
    }
    // The partial file is gone, so a later call makes the copy anew instead of keeping a cut one.
    EXPECT_FALSE(std::filesystem::exists(local));
}

TEST(TolvText, APaneGivesBackTheFilesBytesAndEditsKeepItsEncodingAndLineEnds) {
    struct Case {
        std::string bytes;
        bool utf8, crlf;
        const char* shown;  // the start of the pane's text
    };
    std::string big;
    // The sum is 73,890 bytes. The table checks only how the shown text starts, while the
    // comparison of bytes covers the whole.
    for (int i = 0; i < 3000; ++i) big += "interface ethernet " + std::to_string(i) + "\r\n";
    // A lone 0xe9 before a line end is not valid UTF-8, so that text is read one byte a character
    // and shows the same letter as the UTF-8 case. One bare line feed among CR LF ends makes crlf
    // false, and the carriage returns then stay in the text.
    const Case cases[] = {
        {"hostname a\nend\n", true, false, "hostname a\nend\n"},
        {"hostname a\r\nend\r\n", true, true, "hostname a\nend\n"},
        {"banner caf\xc3\xa9\n", true, false, "banner caf\xc3\xa9\n"},
        {"banner caf\xe9\r\n", false, true, "banner caf\xc3\xa9\n"},  // one character a byte
        {"mixed\r\nends\n", true, false, "mixed\r\nends\n"},
        {big, true, true, "interface ethernet 0\ninterface ethernet 1\n"},
    };
    for (const Case& c : cases) {
        ConfigText t(Bytes(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(t.utf8(), c.utf8) << c.bytes.substr(0, 20);
        EXPECT_EQ(t.crlf(), c.crlf) << c.bytes.substr(0, 20);
        EXPECT_TRUE(t.text().startsWith(QString::fromUtf8(c.shown))) << c.bytes.substr(0, 20);
        EXPECT_EQ(t.bytes(), Bytes(c.bytes.begin(), c.bytes.end()));
        if (c.bytes.find("mixed") == std::string::npos) {  // mixed ends are kept only unedited
            EXPECT_EQ(t.encode(t.text()), t.bytes()) << c.bytes.substr(0, 20);
        }
    }
    ConfigText latin(Bytes{'a', 0xe9, '\r', '\n'});
    // The added line feed goes out as CR LF and the accented letter as its single byte again, not
    // as the two of UTF-8.
    EXPECT_EQ(latin.encode(latin.text() + "b\n"), (Bytes{'a', 0xe9, '\r', '\n', 'b', '\r', '\n'}));
}

TEST(TolvReplies, TheTranslatorStatusTellsWhatHappened) {
    struct Case {
        std::uint8_t status, errorIndex;
        ReplyKind kind;
    };
    // Status 0 alone is no success: an error index other than 0 makes it the agent's error. Of the
    // neighbours 51 to 55 only 52 means not supported.
    const Case cases[] = {
        {0, 0, ReplyKind::Answered},    {0, 1, ReplyKind::AgentError},
        {3, 0, ReplyKind::NoAnswer},    {52, 1, ReplyKind::NotSupported},
        {55, 1, ReplyKind::OtherError}, {53, 1, ReplyKind::OtherError},
        {51, 1, ReplyKind::OtherError}, {54, 1, ReplyKind::OtherError},
        {4, 0, ReplyKind::OtherError},  {56, 0, ReplyKind::OtherError},
    };
    // The cast makes a failure print the status as a number, since a stream writes a uint8_t as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(classifyReply(c.status, c.errorIndex), c.kind) << int(c.status);
}

}  // namespace
}  // namespace veltrx::tolv
