// Both walks of the allowed-node table against the lab: rows, key matching, value
// formats, overflows, narrowing, failures and the end of the agent's objects.
#include <gtest/gtest.h>

#include <set>

#include "agent_server/mib_query.h"
#include "node_security/status_strip.h"
#include "platform/core/text.h"
#include "services/links/melpor.h"
#include "tests/node_security/walk_fixture.h"

namespace veltrx::kestova {
namespace {

enum Column { kStation = 1, kSlot, kPort, kState, kName, kProtocol, kAddress, kKind };

const char* const kSmallHub =
    "[Device ring]\nAddress=127.0.30.1\nKind=token-ring-hub\nRings=2\nSlots=2\nPorts=3\n"
    "Stations=12\nAbsent=4\nIntruders=3\n"
    "[Device mute]\nAddress=127.0.30.2\nKind=token-ring-hub\n";

class TableWalkTest : public WalkTest {};

TEST_F(TableWalkTest, RowsFromGroupOneValuesFromGroupTwoByKey) {
    startLab(kSmallHub);
    open(ipAddress(127, 0, 30, 1));
    ASSERT_TRUE(walkAll());
    EXPECT_EQ(walk->lastStatus(), 0) << "a walk that ends with the agent's objects is complete";
    EXPECT_TRUE(validateEnabled);
    ASSERT_EQ(grid.rows(), 12);  // the three intruders add nothing
    std::set<std::string> stations;
    int absent = 0;
    for (int r = 1; r <= grid.rows(); ++r) {
        stations.insert(cell(r, kStation));
        EXPECT_EQ(cell(r, kStation).substr(0, 9), "00:00:0c:") << r;
        EXPECT_EQ(grid.row(r - 1).cells[kSlot - 1].background, QColor(192, 192, 192));
        if (cell(r, kName) == kNotAvailable) {
            // Every fourth allowed station is not on the ring: its station columns stay.
            ++absent;
            EXPECT_EQ(cell(r, kAddress), kNotAvailable);
            continue;
        }
        std::string address = cell(r, kAddress);
        if (cell(r, kProtocol) == "ipx")
            EXPECT_EQ(address.substr(0, 9), "00000001:") << r;
        else  // 10.ring.slot.port
            EXPECT_EQ(
                address.substr(0, 6) + address.substr(7),
                strprintf("010.00.%03d.%03d", std::stoi(cell(r, kSlot)), std::stoi(cell(r, kPort))))
                << r;
        EXPECT_EQ(cell(r, kKind), "Lab 1.0");
    }
    EXPECT_EQ(stations.size(), 12u);
    EXPECT_EQ(absent, 3);
    // Rows come in the table's order: ring, slot, port, station.
    EXPECT_EQ(cell(1, kSlot), "1");
    EXPECT_EQ(cell(1, kPort), "1");
    EXPECT_EQ(cell(1, kState), "permanent");
}

TEST_F(TableWalkTest, NetworkAddressesByTheirAddressType) {
    stOBJECTDESC d{};
    std::strcpy(d.name, "q7TrStationNetAddr");
    d.valueType = xltr::XT_VAROCTETS;
    std::uint8_t ipx[] = {10, 0, 10, 0, 0, 0, 0, 1, 0, 0, 0x0c, 0x12, 0x34, 0x56};
    EXPECT_EQ(addressCellText(d, ByteView(ipx, sizeof ipx), AddressKind::Ipx),
              "00000001:00000c123456");
    std::uint8_t ip[] = {10, 0, 10, 0, 10, 1, 2, 3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(addressCellText(d, ByteView(ip, sizeof ip), AddressKind::Ip), "010.001.002.003");
    EXPECT_EQ(addressCellText(d, ByteView(ip, sizeof ip), AddressKind::None), std::nullopt);
    stOBJECTDESC a{};
    std::strcpy(a.name, "q7TrStationIp");
    a.valueType = xltr::XT_NETADDRESS;
    std::uint8_t record[11] = {1, 192, 168, 0, 1};
    EXPECT_EQ(addressCellText(a, ByteView(record, sizeof record), AddressKind::None),
              "192.168.000.001");
    record[0] = 2;
    EXPECT_EQ(addressCellText(a, ByteView(record, sizeof record), AddressKind::None), std::nullopt);
}

TEST_F(TableWalkTest, InstancesNarrowTheWalk) {
    startLab(kSmallHub);
    TBLPOPUPREQ r = preparedRequest();
    ASSERT_EQ(
        parseCommandLine("-n127.0.30.1 /NodeSecurity -rpublic -wprivate -t1 -I2 -s1", r).result,
        ParseResult::Ok);
    open(ipAddress(127, 0, 30, 1), r);
    ASSERT_TRUE(walkAll());
    // Ring 2, slot 1: stations 1, 5 and 9 (every second on ring 2, every other slot).
    ASSERT_EQ(grid.rows(), 3);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(cell(row, kSlot), "1");
    std::set<std::string> ports;
    for (int row = 1; row <= 3; ++row) ports.insert(cell(row, kPort));
    EXPECT_EQ(ports, (std::set<std::string>{"1", "2", "3"}));
}

TEST_F(TableWalkTest, ASilentHubTimesOutAndKeepsTheRows) {
    startLab(kSmallHub);
    ASSERT_EQ(lab.command("fault mute drop"), "ok");
    open(ipAddress(127, 0, 30, 2));
    walk->vAppendRow("kept\tN/A");
    ASSERT_TRUE(walkAll());
    EXPECT_EQ(walk->lastStatus() >> 8, xltr::XS_TIMEOUT);
    EXPECT_FALSE(walk->gotData());
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_TRUE(validateEnabled);
}

TEST_F(TableWalkTest, ThousandsOfStationsThroughOverflowsEqualTheLabsTable) {
    startLab(
        "[Device big]\nAddress=127.0.30.3\nKind=token-ring-hub\nRings=2\nSlots=4\nPorts=12\n"
        "Stations=2000\nAbsent=10\nIntruders=5\n");
    open(ipAddress(127, 0, 30, 3));
    ASSERT_TRUE(walkAll(120000));
    EXPECT_EQ(walk->lastStatus(), 0);
    EXPECT_GE(replies, 8) << "both walks filled their result area several times";

    // The lab's own table, read column by column.
    agent::MibResult lab;
    agent::MibQuery query(*agents.front());
    ASSERT_EQ(query.walk({"q7TrNmmAllowMacAddr", "q7TrNmmAllowPort"},
                         [&](const agent::MibResult& r) { lab = r; }),
              0);
    ASSERT_TRUE(waitUntil([&] { return query.pending() == 0; }, in(120000)));
    ASSERT_EQ(lab.status, 0);
    ASSERT_EQ(grid.rows(), 2000);
    ASSERT_EQ(lab.rows.size(), 2000u);
    for (int r = 1; r <= 2000; ++r) {
        const agent::MibRow& row = lab.rows[static_cast<std::size_t>(r - 1)];
        ASSERT_EQ(cell(r, kStation), row.values.at("q7TrNmmAllowMacAddr").text) << r;
        ASSERT_EQ(cell(r, kPort), row.values.at("q7TrNmmAllowPort").text) << r;
    }
    int named = 0;
    for (int r = 1; r <= 2000; ++r) named += cell(r, kName) != kNotAvailable;
    EXPECT_EQ(named, 1800);  // every tenth station is absent
}

TEST(StatusStrip, StateOfTheLastReply) {
    constexpr std::uint16_t kTimeout = xltr::XS_TIMEOUT << 8 | AS_ERR_NORESPONSE;
    constexpr std::uint16_t kInvalid = (xltr::XS_AGENT_ERROR + 2) << 8 | AS_ERR_BADOBJECT;
    constexpr std::uint16_t kOverflow = xltr::XS_AREA_FULL << 8;
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);
    struct Case {
        StripState state;
        QColor fill;
        const char* text;
    } cases[] = {
        {{false, false, 0, 0, 0}, blue, "  Get..."},
        {{true, false, 0, 0, 0}, green, ""},
        {{true, true, 0, 0, 0}, blue, "  Hold"},
        {{true, false, kOverflow, 0, 0}, blue, "Ovfl,get again"},
        {{false, false, kTimeout, 0, 0}, red, "  Time out"},  // also before any rows
        {{true, true, kTimeout, 0, 0}, red, "  Time out"},    // in place of the hold
        {{true, false, kInvalid, 0, 0}, red, "Invalid objects"},
        {{true, false, AS_ERR_SNMP, 0, 0}, red, " Error(105)"},
    };
    for (const Case& c : cases) {
        StatePane p = statePane(c.state);
        EXPECT_EQ(p.fill, c.fill) << c.text;
        EXPECT_EQ(p.text, c.text);
    }
    EXPECT_EQ(totalText(2000), "Total: 2000");
}

TEST(Melpor, NamesIdentifiersFromTheCatalogue) {
    testing::TempHome home;
    ASSERT_FALSE(prepareHome());
    std::int32_t link = lOpenLinkDb();
    ASSERT_GT(link, 0);
    ASSERT_TRUE(bLockLinkDb(link));
    std::int32_t other = lOpenLinkDb();
    EXPECT_FALSE(bLockLinkDb(other)) << "one lock at a time";
    char out[64];
    struct Case {
        ObjectId oid;
        const char* text;
    } cases[] = {{{1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 3}, "ifDescr.3"},
                 {{1, 3, 6, 1, 2, 1, 1, 5, 0}, "sysName.0"},
                 {{1, 3, 6, 1, 4, 1, 32473, 2, 1}, "Lab 1.0"},
                 {{1, 3, 6, 1, 4, 1, 9999}, "1.3.6.1.4.1.9999"}};
    for (const Case& c : cases) {
        vOidValueToText(link, c.oid, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
    vCloseLinkDb(link);
    EXPECT_TRUE(bLockLinkDb(other)) << "the lock went with its handle";
    vCloseLinkDb(other);
}

}  // namespace
}  // namespace veltrx::kestova
