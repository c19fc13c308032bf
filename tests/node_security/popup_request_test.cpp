// The command line of a pop-up: switches glued to their values, found anywhere in the
// line, the instance blocks they narrow, what the device database fills in, and values
// that do not fit their fields.
#include <gtest/gtest.h>

#include <cstring>

#include "node_security/popup_request.h"
#include "services/devices/device_store.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::kestova {
namespace {

// Parses command lines into request records and checks the fields, without a window or a network.
// A record starts from preparedRequest(), whose instance range covers the whole table; the parser
// then narrows the range, fills in the texts and takes what is missing from the device database.
// The fixture gives the tests a home of their own, so the database holds just what a test puts
// there.
class PopupRequestTest : public testing::MessagingTest {};

// A wrong result is reported but the record is returned all the same, so a test can look at what a
// refused line left in it.
TBLPOPUPREQ parsed(const std::string& line, ParseResult expected = ParseResult::Ok) {
    TBLPOPUPREQ r = preparedRequest();
    ParseOutcome o = parseCommandLine(line, r);
    EXPECT_EQ(o.result, expected) << line;
    return r;
}

TEST_F(PopupRequestTest, PreparedEndInstanceCoversTheWholeTable) {
    TBLPOPUPREQ r = preparedRequest();
    // Looked at as bytes because the record travels between programs as a block, so the offsets
    // count as well as the values. Numbers lie low byte first: 0x7FFFFFFF appears as ff ff ff 7f.
    auto* b = reinterpret_cast<const std::uint8_t*>(&r.ibEnd);
    EXPECT_EQ(r.ibEnd.integer, 0x7FFFFFFFu);
    EXPECT_EQ(b[4], 0xFF);
    EXPECT_EQ(b[34], 0xFF);
    EXPECT_EQ(std::memcmp(b + 35, "\xff\xff\xff\x7f\xff\xff\xff\x7f", 8), 0);
    EXPECT_EQ(b[50], 0xFF);
    EXPECT_EQ(b[51], 0x7F);
    EXPECT_EQ(r.ibStart.integer, 0u);
}

TEST_F(PopupRequestTest, SwitchesAndTheirValues) {
    TBLPOPUPREQ r = parsed("-n10.1.1.1 /TR -c1f -rpub -wpriv -t7 -s2 -p5 -I3");
    EXPECT_EQ(formatAddress(r.naDevice), "10.1.1.1");
    EXPECT_EQ(r.wRequest, 0x1F);
    EXPECT_EQ(r.szGroup.view(), "TR");
    EXPECT_EQ(r.szReadCommunity.view(), "pub");
    EXPECT_EQ(r.szWriteCommunity.view(), "priv");
    EXPECT_EQ(r.nTimeout, 7);
    // A given slot, port or interface goes into both ends, which narrows the range to that one
    // value: -s2 gives slots 2 to 2.
    for (const INSTANCEBLOCK* b : {&r.ibStart, &r.ibEnd}) {
        EXPECT_EQ(b->slot, 2);
        EXPECT_EQ(b->port, 5);
        EXPECT_EQ(b->integer, 3u);
    }
    EXPECT_EQ(r.szTitle.view(), "");

    // A blank after a switch: an empty value, ignored. Zero slot and port, a negative
    // interface: unset.
    r = parsed("-n10.1.1.1 /TR -c -rp -wq -t1 -s0 -p0 -I-5");
    EXPECT_EQ(r.wRequest, 0);
    EXPECT_EQ(r.ibStart.slot, 0);
    // Zero does not narrow the range: the start stays 0 and the end keeps its 0xFF, so all slots
    // are covered.
    EXPECT_EQ(r.ibEnd.slot, 0xFF);
    EXPECT_EQ(r.ibEnd.port, 0xFF);
    EXPECT_EQ(r.ibEnd.integer, 0x7FFFFFFFu);
    r = parsed("-n10.1.1.1 /TR -rp -wq -t1 -I7");
    EXPECT_EQ(r.ibStart.integer, 7u);
    EXPECT_EQ(r.ibEnd.integer, 7u);
}

TEST_F(PopupRequestTest, MissingAddressOrGroupAndSwitchesInsideValues) {
    parsed("/TR -rp", ParseResult::NoAddress);
    parsed("-n10.1.1.1 -rp", ParseResult::NoGroup);
    // The first "-n" is inside the read community: its value is no address.
    TBLPOPUPREQ r = parsed("-rab-nx -n10.1.1.1 /TR", ParseResult::NoAddress);
    EXPECT_TRUE(bIsNetAddressNull(&r.naDevice));
}

TEST_F(PopupRequestTest, MissingCommunitiesAndTimeoutComeFromTheDeviceDatabase) {
    NETADDRESS a = ipAddress(10, 1, 1, 9);
    {
        // The inner scope closes the store before the parser looks the device up.
        DeviceStore store(DeviceStore::homeStorePath());
        ASSERT_TRUE(store.ok()) << store.error();
        DeviceStore::Update d;
        d.address = a;
        d.readCommunity = "dbread";
        d.writeCommunity = "dbwrite";
        d.timeoutSeconds = 9;
        ASSERT_TRUE(store.put(d)) << store.error();
    }
    TBLPOPUPREQ r = parsed("-n10.1.1.9 /TR");
    EXPECT_EQ(r.szReadCommunity.view(), "dbread");
    EXPECT_EQ(r.szWriteCommunity.view(), "dbwrite");
    EXPECT_EQ(r.nTimeout, 9);
    // Each value is filled in on its own: the read community and timeout come from the line, the
    // write community still from the database.
    r = parsed("-n10.1.1.9 /TR -rown -t2");
    EXPECT_EQ(r.szReadCommunity.view(), "own");
    EXPECT_EQ(r.szWriteCommunity.view(), "dbwrite");
    EXPECT_EQ(r.nTimeout, 2);
}

TEST_F(PopupRequestTest, ValuesLongerThanTheirFieldsAreRefusedWhole) {
    // One character more than fits: the fields take 25 and 28 characters and a terminating zero,
    // as the exact lengths below show.
    const std::string community(26, 'c'), group(29, 'g');
    struct Case {
        std::string line;
        const char* switchText;
    } cases[] = {{"-n10.1.1.1 /TR -r" + community, "-r"},
                 {"-n10.1.1.1 /TR -rp -w" + community, "-w"},
                 {"-n10.1.1.1 /" + group + " -rp -wq", "/"}};
    for (const Case& c : cases) {
        TBLPOPUPREQ r = preparedRequest();
        ParseOutcome o = parseCommandLine(c.line, r);
        EXPECT_EQ(o.result, ParseResult::TooLong) << c.line;
        EXPECT_EQ(o.switchText, c.switchText);
        // None of these lines has a -t, so a value here could only come from a text written past
        // its field.
        EXPECT_EQ(r.nTimeout, 0);  // nothing spilled into the next field
    }
    TBLPOPUPREQ exact = parsed("-n10.1.1.1 /" + std::string(28, 'g') + " -r" +
                               std::string(25, 'c') + " -w" + std::string(25, 'w') + " -t1");
    EXPECT_TRUE(isWellFormed(exact));
    std::memset(exact.szGroup.bytes, 'g', sizeof exact.szGroup.bytes);  // no terminator
    EXPECT_FALSE(isWellFormed(exact));
}

}  // namespace
}  // namespace veltrx::kestova
