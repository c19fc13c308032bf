// The services on a real snmpd: a host with only MIB-II shows itself, and the counters of
// its interface move from one poll to the next; a switch with bridge and ARP tables only,
// whose interfaces lie above 100,000, shows its stations on their ports' own interfaces.
#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "agent_server/agent_srv.h"
#include "nodeview/spanel.h"
#include "nodeview/statistics.h"
#include "nodeview/target.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/messaging/loop.h"
#include "services/nodes/hesperal.h"
#include "services/popups/group_poller.h"
#include "services/popups/popup_records.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"
#include "tests/nodeview/node_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::testing {
namespace {

using namespace nodeview;

class SnmpdNodes : public NodeTableTest {
  protected:
    virtual std::unique_ptr<Snmpd> makeSnmpd() {
        return std::make_unique<Snmpd>(home_.path() / "snmpd");
    }
    void SetUp() override {
        NodeTableTest::SetUp();
        snmpd = makeSnmpd();
        if (!snmpd->available()) GTEST_SKIP() << "snmpd is not unpacked (scripts/fetch-peers)";
        std::ofstream(home_.path() / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n\n[Network]\nSnmpPort=" << snmpd->port()
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n\n[Devices]\nTimeout=2\n";
        ASSERT_NE(hOpenXltrWindow(0, host->window, "SnmpdNodes", 0), kNoWindow);
    }
    void TearDown() override {
        doc.reset();
        vCloseXltrWindow();
        snmpd.reset();
        NodeTableTest::TearDown();
    }
    // The node table of the agent's segment, as the document installs it.
    void installTopology() {
        OwnedBlock request = OwnedBlock::alloc(GHND, sizeof(nodes::stTOPO_REQUEST));
        {
            BlockLock b(request);
            auto* r = b.record<nodes::stTOPO_REQUEST>();
            r->address = ipAddress(127, 0, 0, 1);
            r->timeout = 2;
            r->community.assign("public");
        }
        int h = iStartTopologyRequest(2, 1, 2, request.get());
        ASSERT_GT(h, 0);
        ASSERT_TRUE(waitUntil([&] { return cGetTopologyState(h) == 6; }, in(60000)));
        int state = 0;
        ASSERT_TRUE(doc->bInstallNodeTable(iGetTopologyResult(h, &state)));
        EXPECT_EQ(state, nodes::kTopoFresh);
    }
    std::unique_ptr<Snmpd> snmpd;
};

// A window that keeps the events of the collections that report to it.
struct SampleSink {
    explicit SampleSink(const char* name) : message(RegisterWindowMessage(name)) {
        RegisterClass({name, [this](HWND w, UINT m, WPARAM wp, LPARAM l) {
                           if (m != message) return DefWindowProc(w, m, wp, l);
                           events.emplace_back(static_cast<int>(wp),
                                               static_cast<std::uint16_t>(l & 0xFFFF));
                           return LRESULT{0};
                       }});
        window = CreateWindow(name, "samples");
    }
    ~SampleSink() { DestroyWindow(window); }
    UINT message;
    HWND window;
    std::vector<std::pair<int, std::uint16_t>> events;
};

TEST_F(SnmpdNodes, TheHostAppearsAndItsCountersMove) {
    installTopology();
    ASSERT_GE(table().count(), 1);
    EXPECT_EQ(table().segmentType, 2);
    EXPECT_EQ(property(0, kPropAddress), "127.0.0.1");
    EXPECT_FALSE(property(0, kPropName).empty());  // its sysName
    EXPECT_EQ(table().peek(0)->topo.nodeKind, nodes::kKindAgent);

    // The loopback interface (1) carries the polls themselves: its octets run.
    UINT message = RegisterWindowMessage("SNMPD_SAMPLES");
    std::vector<std::uint16_t> events;
    RegisterClass({"SnmpdSink", [&](HWND w, UINT m, WPARAM wp, LPARAM l) {
                       if (m != message) return DefWindowProc(w, m, wp, l);
                       events.push_back(static_cast<std::uint16_t>(l & 0xFFFF));
                       return LRESULT{0};
                   }});
    HWND sink = CreateWindow("SnmpdSink", "samples");
    long families = lOpenFamilySet(sink), collections = lOpenCollectionSet(sink);
    int family = iAddPortFamily(families, sink, 0, 4, 2, 0, "AlvorColor");
    stats::stCOLLECTION_PARAMS p{};
    p.interfaceByte = 1;
    p.interfaceIndex = 1;
    NETADDRESS agent = ipAddress(127, 0, 0, 1);
    std::int16_t id = -1;
    ASSERT_EQ(iStartCollection(collections, 0, sink, &agent, &p, lGetFamilyHandle(families, family),
                               1, 2, "public", message, 0, &id),
              0);
    vStartCollections({id});
    // snmpd keeps its interface counters for a few seconds: some later poll sees them move.
    bool moved = waitUntil(
        [&] {
            int count = 0;
            const stats::stSAMPLE* s = events.empty() ? nullptr : lpLockSamples(id, &count);
            bool up = s && count > 7 && s[7].value.get() > s[7].threshold.get();
            vUnlockSamples(id);
            return up;
        },
        in(30000));
    EXPECT_TRUE(moved);
    EXPECT_EQ(std::count(events.begin(), events.end(), stats::kEventNoAnswer), 0);
    vCloseCollectionSet(collections);
    vCloseFamilySet(families);
    DestroyWindow(sink);
}

class SnmpdSwitch : public SnmpdNodes {
  protected:
    std::unique_ptr<Snmpd> makeSnmpd() override {
        return std::make_unique<SwitchSnmpd>(home_.path() / "snmpd");
    }
    // The record of station k (MAC 02:00:00:01:hi:lo), -1 when the table lacks it.
    int stationIndex(int k) {
        std::uint8_t m[6] = {0x02,
                             0,
                             0,
                             0x01,
                             static_cast<std::uint8_t>(k >> 8),
                             static_cast<std::uint8_t>(k & 0xFF)};
        return table().iFindNodeByMac(m);
    }
};

TEST_F(SnmpdSwitch, StationsHangOnTheirPortsWithThePortsOwnInterfaces) {
    installTopology();
    ASSERT_EQ(table().count(), 1 + SwitchSnmpd::kStations);  // the switch and its stations
    for (int k = 0; k < SwitchSnmpd::kStations; ++k) {
        SCOPED_TRACE(k);
        int i = stationIndex(k);
        ASSERT_GE(i, 0);
        const nodes::stTOPO_RECORD& t = table().peek(i)->topo;
        int port = SwitchSnmpd::portOf(k);
        EXPECT_EQ(t.port, port);
        // A port without an interface leaves its stations none: never the port number.
        std::uint32_t interface = port == SwitchSnmpd::kPortWithoutInterface
                                      ? 0
                                      : SwitchSnmpd::kFirstInterface + port - 1;
        EXPECT_EQ(t.interfaceIndex.get(), interface);
        EXPECT_EQ(t.interfaceByte, 0);  // no byte names another interface
        EXPECT_EQ(nodeview::vFillTarget(*doc, table(), i).interfaceIndex, interface);
        std::string expected = k == SwitchSnmpd::kStations - 1
                                   ? ""  // no ARP entry
                                   : strprintf("10.1.%d.%d", k / 250, k % 250 + 1);
        EXPECT_EQ(property(i, kPropAddress), expected);
        EXPECT_EQ(property(i, kPropPercent), "-- ");  // never read
    }
}

TEST_F(SnmpdSwitch, APortAbove65535CountsItsOwnOctetsAcrossAWrap) {
    installTopology();
    int onPort24 = stationIndex(23), onPort13 = stationIndex(12);
    ASSERT_GE(onPort24, 0);
    ASSERT_GE(onPort13, 0);
    SampleSink sink("SWITCH_SAMPLES");
    long families = lOpenFamilySet(sink.window), collections = lOpenCollectionSet(sink.window);
    struct Watched {
        int node;
        int color = -1, summary = -1;
        std::int16_t id = -1;
    };
    std::vector<Watched> watched{{onPort24}, {onPort13}};
    // Each station's families and collections as the statistics start makes them, a stage
    // starting at the station.
    nodeview::StatisticsContext c;
    c.window = sink.window;
    c.agent = ipAddress(127, 0, 0, 1);
    c.families = families;
    c.collections = collections;
    c.pollingSeconds = 2;
    for (Watched& w : watched) {
        table().startCursor = w.node;
        nodeview::iRegisterNodeFamilies(c, table(), false);
        nodeview::iStartNodeCollections(c, table());
        const nodeview::stSTAT_BLOCK& s = table().peek(w.node)->stat;
        w.color = s.color.familyId;
        w.summary = s.summary.familyId;
        w.id = s.color.collectionId;
        ASSERT_GE(w.color, 0);
        ASSERT_GE(w.summary, 0);
        ASSERT_GE(w.id, 0);
    }
    vStartCollections({watched[0].id, watched[1].id});
    // Interface 100024 runs at 1,000,000 octets a second and goes round 2^32 2.5 seconds
    // after its first reading: a batch whose octets lie below the batch before shows it.
    bool wrapped = false;
    double percent = -1;
    bool anyFrom13 = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (Watched& w : watched) {
                int count = 0;
                const stats::stSAMPLE* s = lpLockSamples(w.id, &count);
                if (s && count > 7) {
                    if (w.node == onPort13) {
                        anyFrom13 = true;
                        for (int i = 0; i < count; ++i) EXPECT_TRUE(std::isnan(s[i].value.get()));
                        iFamilyQueryB(w.summary, count, s);
                        double none = 0;
                        EXPECT_NE(iFamilyQueryA(w.summary, &none), 0);  // no figure
                    } else if (s[7].value.get() < s[7].threshold.get()) {
                        wrapped = true;
                        iFamilyQueryB(w.summary, count, s);
                        iFamilyQueryA(w.summary, &percent);
                    }
                }
                vUnlockSamples(w.id);
            }
            return wrapped && anyFrom13;
        },
        in(30000)));
    // 1,000,000 octets a second on 100 Mbit/s is 8 percent, across the wrap as before it.
    EXPECT_NEAR(percent, 8.0, 2.5);
    vCloseCollectionSet(collections);
    vCloseFamilySet(families);
}

// The panel's cells of a station on port 24, opened by the panel as for any target, read
// interface 100024's own octets, whose counter goes round 2^32 2.5 s after its first
// reading, and show their rate also across the wrap: a cell of the station itself, and a
// cell of the device's RMON service, which names that interface too.
TEST_F(SnmpdSwitch, APanelCellOfAPortAbove65535ShowsThatPortsRateAcrossAWrap) {
    installTopology();
    int onPort24 = stationIndex(23);
    ASSERT_GE(onPort24, 0);
    nodes::vRecordRmonAgent(ipAddress(127, 0, 0, 1), 1, SwitchSnmpd::kFirstInterface + 23);
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set("Statistic Panel", "TotalEnetCells", "2");
        ini.set("Statistic Panel", "EnetCell1", "Traffic, NULL, NULL, VALUES, 2, 2, 2, 0");
        ini.set("Statistic Panel", "EnetCell2",
                "RMON, NULL, NULL, VALUES, 2, 2, 2, 0, NO, RmonStats");
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "test_nodeview";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    nodeview::CMvSPanel panel(nullptr);
    panel.vSetPanelTarget(nodeview::vFillTarget(*doc, table(), onPort24), 2);
    ASSERT_EQ(panel.cellCount(), 2);
    EXPECT_EQ(panel.target().interfaceIndex, SwitchSnmpd::kFirstInterface + 23);
    ASSERT_GT(panel.cell(0).handle, 0);
    ASSERT_GT(panel.cell(1).handle, 0);
    auto labels = panel.findChildren<QLabel*>("cellValues");
    ASSERT_EQ(labels.size(), 2);
    // The first reading shows the count, each later one the rate since the one before; the
    // second reading comes 3 s after the first, past the wrap.
    std::vector<std::vector<QString>> rates(2);
    std::vector<QString> last(2);
    bool read = waitUntil(
        [&] {
            for (std::size_t k = 0; k < 2; ++k) {
                QString text = labels[static_cast<int>(k)]->text();
                if (text == last[k]) continue;
                last[k] = text;
                for (const QString& line : text.split('\n'))
                    if (line.startsWith("Octets in: ") && line.endsWith("/s"))
                        rates[k].push_back(line);
            }
            return rates[0].size() >= 2 && rates[1].size() >= 2;
        },
        in(30000));
    ASSERT_TRUE(read) << last[0].toStdString() << " | " << last[1].toStdString();
    for (const auto& cell : rates)
        for (const QString& r : cell) {
            // 1,000,000 a second: a counter cut at the wrap, or another interface, shows
            // otherwise.
            QString unit = r.section(' ', -1);
            double rate = r.section(' ', -2, -2).toDouble() * (unit == "M/s"   ? 1e6
                                                               : unit == "k/s" ? 1e3
                                                                               : 1);
            EXPECT_GT(rate, 500000) << r.toStdString();
            EXPECT_LT(rate, 1500000) << r.toStdString();
        }
}

}  // namespace
}  // namespace veltrx::testing
