// The router file manager's rules, without a router: volumes, listings, names, the
// command line, the router check and the client's command.
#include <gtest/gtest.h>

#include "router_files/free_space.h"
#include "router_files/listing.h"
#include "router_files/names.h"
#include "router_files/router_check.h"
#include "router_files/strings.h"
#include "router_files/tftp_transfer.h"

namespace veltrx::dravole {
namespace {

// Checks the file manager's plain functions, mostly with tables of inputs and expected results; no
// window, message loop or lab is started. The tests share no state, so each can run alone. Loops
// over a table use EXPECT and print the input, so one wrong row does not hide the next.
TEST(VolumeList, NamesSlotsAndDirectoryRefreshes) {
    struct Case {
        std::vector<std::uint32_t> ids;
        ModelKind model;
        std::string names;
        // Not simply the ids that have a name: the first row leaves out 100, while the third keeps
        // both 200 and 201.
        std::vector<std::uint16_t> dirIds;
    } cases[] = {
        {{100, 101, 200}, ModelKind::MultiSlot, "1a@1b@2", {101, 200}},
        {{100, 101, 200}, ModelKind::SingleSlot, "1a@1b", {101}},
        {{100, 200, 201, 400}, ModelKind::MultiSlot, "1@2a@2b@4", {100, 200, 201, 400}},
        {{200}, ModelKind::Unknown, "", {}},
        {{}, ModelKind::MultiSlot, "", {}},
        {{999, 0, 102}, ModelKind::MultiSlot, "", {}},
    };
    // An id is the slot times 100, plus 1 for the second part. 100 and 101 together become 1a and
    // 1b, while 200 alone is plain 2. A single-slot model keeps slot 1 only, and ids such as 999,
    // 0 and 102 are passed over.
    for (const auto& c : cases) {
        VolumeList v = buildVolumeList(c.ids, c.model);
        EXPECT_EQ(joinVolumes(v.names), c.names);
        EXPECT_EQ(v.dirIds, c.dirIds) << c.names;
    }
    // The way back: 4b is 4 * 100 + 1 = 401, and a name without a letter means the first part, so
    // 1 and 1a are both 100. 0 stands for no such volume.
    for (auto [name, id] : std::vector<std::pair<const char*, int>>{{"1", 100},
                                                                    {"1a", 100},
                                                                    {"1b", 101},
                                                                    {"2", 200},
                                                                    {"4b", 401},
                                                                    {"5", 0},
                                                                    {"1c", 0},
                                                                    {"", 0}})
        EXPECT_EQ(iVolumeId(name), id) << name;
    EXPECT_EQ(splitVolumes("1a@1b@2"), (std::vector<std::string>{"1a", "1b", "2"}));
}

TEST(Listing, SizesDatesAndRows) {
    // Numbers are padded on the left to eight characters; a longer one is not cut.
    EXPECT_EQ(sizeText(1234), "    1234 bytes");
    EXPECT_EQ(sizeText(123456789), "123456789 bytes");
    // Hex pairs, year first: 07CC is 1996, 0A is 10, 1F is 31, 0E is 14 and 25 is 37. Colons,
    // small letters and further bytes make no difference.
    EXPECT_EQ(createdText("07CC0A1F0E25"), "10-31-1996\t\t\t14:37");
    EXPECT_EQ(createdText("07:cc:0a:1f:0e:25:00"), "10-31-1996\t\t\t14:37");
    // The name is padded to 15 characters: a.cfg gets ten spaces, and a name of 16 stays whole and
    // pushes the columns on.
    EXPECT_EQ(directoryRow("abcdefghijklmno", "12", "d"), "abcdefghijklmno\t\t\t12\t\t\td");
    EXPECT_EQ(directoryRow("abcdefghijklmnop", "12", "d"), "abcdefghijklmnop\t\t\t12\t\t\td");
    EXPECT_EQ(directoryRow("a.cfg", "7", "d"), "a.cfg          \t\t\t7\t\t\td");
    // parseRow must undo directoryRow, padding included, or the name taken from a row would not
    // match the router's.
    RowFile f = parseRow(directoryRow("a.cfg", "5400", createdText("07CC0A1F0E25")));
    EXPECT_EQ(f.name, "a.cfg");
    EXPECT_EQ(f.size, 5400u);
    // The match is exact and depends on case: PSM is unknown although psm is not.
    for (auto [text, kind] :
         std::vector<std::pair<const char*, ModelKind>>{{"pm", ModelKind::SingleSlot},
                                                        {"psm", ModelKind::MultiSlot},
                                                        {"psmzcable", ModelKind::MultiSlot},
                                                        {"psmbcable", ModelKind::MultiSlot},
                                                        {"PSM", ModelKind::Unknown},
                                                        {"an", ModelKind::Unknown}})
        EXPECT_EQ(modelKindOf(text), kind) << text;
}

TEST(Listing, NamesShowEveryByte) {
    struct Case {
        // A std::string, so that a case can hold a zero byte; that row gives its length, 5,
        // because a plain literal would end at the zero.
        std::string bytes;
        const char* shown;
        // The name for this host's disk: each byte that cannot stay becomes one underscore, so the
        // two bytes of the cut sequence give two.
        const char* local;
    } cases[] = {
        {"boot.cfg", "boot.cfg", "boot.cfg"},
        {"caf\xE9.cfg", "caf\\xE9.cfg", "caf_.cfg"},
        {"caf\xC3\xA9.cfg", "caf\xC3\xA9.cfg", "caf\xC3\xA9.cfg"},  // UTF-8 stays
        {std::string("a\tb\0c", 5), "a\\x09b\\x00c", "a_b_c"},
        {"\xE2\x82", "\\xE2\\x82", "__"},  // a sequence cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibleName(c.bytes), c.shown) << c.shown;
        EXPECT_EQ(localNameOf(c.bytes), c.local) << c.shown;
    }
    FileEntry e{"caf\xE9.cfg", 12, "12", "d", false};
    // The padding counts the characters shown, not the bytes: the escaped name takes 11, so four
    // spaces fill it to 15.
    EXPECT_EQ(entryRow(e), "caf\\xE9.cfg    \t\t\t12\t\t\td");
}

TEST(Names, RouterRulesInOrder) {
    struct Case {
        const char* name;
        bool wildcards;
        // 0 accepts the name; otherwise it is the string id of the first rule broken. Empty,
        // length, first letter and remaining characters are tried in that order, so "\xE9t\xE9"
        // reports its first letter although its last byte is wrong too.
        int result;
    } cases[] = {
        {"", false, IDS_NAME_EMPTY},
        {"abcdefghijklmno", false, 0},
        {"abcdefghijklmnop", false, IDS_NAME_TOO_LONG},
        {"1abc", false, IDS_NAME_FIRST_LETTER},
        {"ab-c", false, IDS_NAME_ALNUM},
        {"a_b.cfg", false, 0},
        {"*.cfg", false, IDS_NAME_FIRST_LETTER},
        {"*.cfg", true, 0},
        {"r?.c*", true, 0},
        {"*.cfg 1b:x", true, IDS_NAME_ALNUM},  // no second word for the router's command
        {"a;b", true, IDS_NAME_ALNUM},
        {"caf\xE9.cfg", false, IDS_NAME_ALNUM},  // the router's rules are ASCII
        {"\xE9t\xE9", false, IDS_NAME_FIRST_LETTER},
        {"say\"hi\".cfg", false, IDS_NAME_ALNUM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iCheckRouterName(c.name, c.wildcards), c.result) << c.name;
}

TEST(Names, DosNamesLocalNamesAndFreeSpace) {
    struct Case {
        const char* name;
        // 0 fits 8.3, 1 is a long base before an extension, 2 a long name without one, 3 a long
        // extension. configuration.text breaks both parts and reports 1.
        int code;
        const char* shortened;
    } cases[] = {
        {"configuration.cfg", 1, "configur.cfg"},  {"readme.text", 3, "readme.tex"},
        {"longfilename", 2, "longfile"},           {"boot.cfg", 0, "boot.cfg"},
        {"configuration.text", 1, "configur.tex"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iCheckDosName(c.name), c.code) << c.name;
        EXPECT_EQ(shortenDosName(c.name), c.shortened);
    }
    // Both slashes separate folders, and only the last part stays. A name of just ".." gives an
    // empty string.
    EXPECT_EQ(safeLocalName("../../etc/passwd"), "passwd");
    EXPECT_EQ(safeLocalName(".."), "");
    EXPECT_EQ(safeLocalName("a\\b.cfg"), "b.cfg");
    // The folder goes, letters become small, and the rest is cut to the router's 15 characters,
    // here with the extension lost and a space at the end.
    EXPECT_EQ(proposedRouterName("/tmp/Some Very Long Name.CFG"), "some very long ");
    EXPECT_TRUE(freeBytesAt("/tmp").has_value());
    EXPECT_FALSE(freeBytesAt("/no/such/folder").has_value());
}

TEST(CommandLine, AddressCommunityAndFallbacks) {
    auto c = bParseCmdLine("/a 10.1.1.1 /c Private /t 5");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->address, "10.1.1.1");
    // The community comes back in small letters, whatever was typed.
    EXPECT_EQ(c->community, "private");
    EXPECT_EQ(c->timeout, "5");
    // The address and the community are both required, and the address needs four numbers up to
    // 255 with nothing after them.
    for (const char* wrong : {"/a 10.1.1 /c x", "/a 300.1.1.1 /c x", "/a 10.1.1.1", "", "/c x",
                              "/a 1..1.1 /c x", "/a 10.1.1.1x /c x"})
        EXPECT_FALSE(bParseCmdLine(wrong)) << wrong;
    // An option counts at its first occurrence, also inside a word.
    c = bParseCmdLine("x/a 10.1.1.2 /c pw");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->address, "10.1.1.2");
    EXPECT_FALSE(bParseCmdLine("/c pw/a /a 10.1.1.1"));  // the first "/a" has no address
    EXPECT_TRUE(bIsDottedQuad("255.255.255.255"));
    EXPECT_FALSE(bIsDottedQuad("1.2.3.4.5"));
}

TEST(RouterCheck, ModelsVersionsAndProfileKeys) {
    // Single numbers are accepted, not ranges: the neighbours 17 and 20479 fail.
    for (auto [model, ok] : std::vector<std::pair<std::uint32_t, bool>>{
             {16, true}, {20480, true}, {17, false}, {20479, false}, {0xFFFFFFFF, false}})
        EXPECT_EQ(bModelAccepted(model), ok) << model;
    struct Case {
        const char* text;
        // Major * 10000 + minor * 100, with the minor cut to two digits: 8.1 is 80100, 8.10 is
        // 81000, and 8.100 is read as 8.10. Versions therefore compare as integers, and 8.1 sorts
        // below 8.10.
        std::uint32_t number;
        bool accepted;
        // Keeps the first of the two minor digits unless it is zero: 9.20 gives 9.2, while 8.1,
        // read as 8.01, gives 8. with nothing behind the point. 8.10 is the exception with an
        // empty key.
        const char* key;
    } cases[] = {
        {"8.1", 80100, false, "8."}, {"8.10", 81000, true, ""},     {"v9.20", 92000, true, "9.2"},
        {"9.0", 90000, true, "9."},  {"11.0", 110000, true, "11."}, {"12.0", 120000, false, "12."},
        {"8.100", 81000, true, ""},
    };
    for (const auto& c : cases) {
        auto v = parseMibVersion(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->number, c.number) << c.text;
        EXPECT_EQ(bVersionAccepted(v->number), c.accepted) << c.text;
        EXPECT_EQ(versionProfileKey(*v), c.key) << c.text;
    }
    for (const char* wrong : {"", "x", "9", "v.", "abc"})
        EXPECT_FALSE(parseMibVersion(wrong)) << wrong;
    // A profile serves a span of versions: 11.0 takes the 1000 file and 9.20 the 900 one. 8.1 has
    // none and gets an empty name.
    EXPECT_EQ(protocolProfileName(110000), "1000fwik.ppf");
    EXPECT_EQ(protocolProfileName(92000), "900_fwik.ppf");
    EXPECT_EQ(protocolProfileName(81000), "810_fwik.ppf");
    EXPECT_EQ(protocolProfileName(80100), "");
}

TEST(RouterCheck, Protocols) {
    // Bits count from the high end of each byte: 0x94 is 10010100, so 0, 3 and 5, and 0x08 in the
    // second byte is 8 + 4 = 12.
    std::vector<std::uint8_t> map = {0x94, 0x08, 0, 0, 0, 0, 0, 0};  // 0, 3, 5, 12
    // The list must name each protocol that the router has; extra entries such as 7 do no harm.
    // Protocol 0 is set here but need not be listed.
    EXPECT_TRUE(bProtocolsSupported(map, "3,5,12"));
    EXPECT_TRUE(bProtocolsSupported(map, " 3, 5, 12,0,7"));
    EXPECT_FALSE(bProtocolsSupported(map, "3,5"));
    EXPECT_FALSE(bProtocolsSupported(map, ""));
    // The last bit of the last byte: 7 * 8 + 7 = 63. An entry past the map, such as 900, is
    // ignored.
    map[7] = 0x01;  // protocol 63 as well
    EXPECT_FALSE(bProtocolsSupported(map, "3,5,12"));
    EXPECT_TRUE(bProtocolsSupported(map, "3,5,12,63,900"));
}

TEST(TftpHandOff, ClientWordsAndProgress) {
    // The whole command is one argument, which the client splits again, so quotes and backslashes
    // inside a name are escaped. The last pair, -P and the number, tells the client which window
    // to report to.
    auto args =
        clientArguments(TransferState::Get, "127.0.20.1", "1a", "boot.cfg", "/tmp/a \"b\"\\c", 42);
    EXPECT_EQ(args, (std::vector<std::string>{"-h", "127.0.20.1", "-T", "1.5", "-c",
                                              "get \"1a:boot.cfg\" \"/tmp/a \\\"b\\\"\\\\c\"", "-P",
                                              "42"}));
    args = clientArguments(TransferState::Put, "h", "2", "x", "/l", 7);
    // For a put the local file comes first and the router's name second, the reverse of a get.
    EXPECT_EQ(args[5], "put \"/l\" \"2:x\"");
    EXPECT_EQ(progressPosition(50, 100), 50);
    EXPECT_EQ(progressPosition(99, 100), 99);
    // A transfer of 0 bytes counts as complete instead of dividing by zero.
    EXPECT_EQ(progressPosition(0, 0), 100);
    EXPECT_EQ(progressPosition(5000, 10000), 50);
    // The low byte holds the kind of failure and the next byte the TFTP error code: 4 is a
    // refusal, and code 1 is TFTP's file not found.
    EXPECT_EQ(clientFailureText(4 | 1 << 8),
              "the router refused the transfer (it has no such file)");
    EXPECT_EQ(clientFailureText(3), "the router did not answer");
}

}  // namespace
}  // namespace veltrx::dravole
