// The services on a real snmpd: a host with only MIB-II shows itself, and the counters of
// its interface move from one poll to the next.
#include <algorithm>
#include <fstream>

#include "agent_server/agent_srv.h"
#include "platform/messaging/loop.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"
#include "tests/nodeview/node_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::testing {
namespace {

using namespace nodeview;

class SnmpdNodes : public NodeTableTest {
  protected:
    void SetUp() override {
        NodeTableTest::SetUp();
        snmpd = std::make_unique<Snmpd>(home_.path() / "snmpd");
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
    std::unique_ptr<Snmpd> snmpd;
};

TEST_F(SnmpdNodes, TheHostAppearsAndItsCountersMove) {
    HGLOBAL request = GlobalAlloc(GHND, sizeof(nodes::stTOPO_REQUEST));
    {
        BlockLock b(request);
        auto* r = reinterpret_cast<nodes::stTOPO_REQUEST*>(b.data());
        r->address = ipAddress(127, 0, 0, 1);
        r->timeout = 2;
        r->community.assign("public");
    }
    int h = iStartTopologyRequest(2, 1, 2, request);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(waitUntil([&] { return cGetTopologyState(h) == 6; }, in(60000)));
    int state = 0;
    ASSERT_TRUE(doc->bInstallNodeTable(iGetTopologyResult(h, &state)));
    GlobalFree(request);
    EXPECT_EQ(state, nodes::kTopoFresh);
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

}  // namespace
}  // namespace veltrx::testing
