// The services on the lab's devices: the nodes of a switch with a hub on its uplink, of a
// repeater, of a ring in ring order and of a host; then collections whose counters move,
// whose missing objects stay apart, and whose device falls silent.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "agent_server/agent_srv.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/loop.h"
#include "services/devices/device_store.h"
#include "services/nodes/hesperal.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"
#include "tests/nodeview/node_fixture.h"
#include "tests/support/lab_fixture.h"

namespace veltrx::testing {
namespace {

using namespace nodeview;

const char* const kNetwork =
    "[Device sw]\nAddress=127.0.60.1\nKind=ethernet-switch\nPorts=8\nStations=2\nUplinks=hub-a:7\n"
    "[Device hub-a]\nAddress=127.0.60.2\nKind=ethernet-hub\nGroups=2\nPorts=2\nStations=4\n"
    "Inactive=4\n"
    "[Device ring]\nAddress=127.0.60.3\nKind=token-ring\nStations=4\nSpeed=4\n"
    "[Device host]\nAddress=127.0.60.4\nKind=generic\nInterfaces=1\n";

class LabNodes : public NodeTableTest {
  protected:
    void SetUp() override {
        NodeTableTest::SetUp();
        ASSERT_TRUE(lab.start(home_.path() / "lab", kNetwork));
        std::ofstream(home_.path() / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n\n[Network]\nSnmpPort=" << lab.port()
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n\n[Devices]\nTimeout=1\n";
        ASSERT_NE(hOpenXltrWindow(0, host->window, "LabNodes", 0), kNoWindow);
        DeviceStore store(DeviceStore::homeStorePath());
        DeviceStore::Update hubA;
        hubA.address = ipAddress(127, 0, 60, 2);
        hubA.name = "hub-a";
        ASSERT_TRUE(store.put(hubA));
        DeviceStore::Update printer;
        printer.address = ipAddress(10, 2, 2, 1);
        printer.name = "printer";
        ASSERT_TRUE(store.put(printer));
    }
    void TearDown() override {
        doc.reset();
        vCloseXltrWindow();
        NodeTableTest::TearDown();
    }
    // The fresh topology of a device, installed.
    bool read(NETADDRESS device) {
        OwnedBlock request = OwnedBlock::alloc(GHND, sizeof(nodes::stTOPO_REQUEST));
        {
            BlockLock b(request);
            auto* r = b.record<nodes::stTOPO_REQUEST>();
            r->address = device;
            r->timeout = 1;
            r->community.assign("public");
        }
        int h = iStartTopologyRequest(2, 1, 1, request.get());
        bool done = h > 0 && waitUntil([&] { return cGetTopologyState(h) == 6; }, in(30000));
        int state = 0;
        HGLOBAL reply = done ? iGetTopologyResult(h, &state) : kNoBlock;
        return state == nodes::kTopoFresh && doc->bInstallNodeTable(reply);
    }
    std::vector<std::string> column(int code) {
        std::vector<std::string> out;
        for (int i = 0; i < table().count(); ++i)
            if (!(table().peek(i)->flags & kFlagHidden)) out.push_back(property(i, code));
        return out;
    }
    LabProcess lab;
};

TEST_F(LabNodes, ASwitchShowsItsStationsAndTheHubOnItsUplinkWithTheHubsStations) {
    ASSERT_TRUE(read(ipAddress(127, 0, 60, 1)));
    EXPECT_EQ(table().segmentType, 2);
    // The switch (a box on itself), in its forwarding table's order: hub-a's stations, which
    // hang on hub-a at hub-a's ports, its own two, and hub-a (a box on itself); last the
    // station that only hub-a knows (its port is down).
    std::vector<std::string> rows;
    for (int i = 0; i < table().count(); ++i)
        rows.push_back(property(i, kPropBestLabel) + " | " + property(i, kPropLocation) + " | " +
                       property(i, kPropHubLabel) +
                       (nodes::isBoxRecord(table().peek(i)->topo) ? " | box" : "") +
                       (table().peek(i)->topo.activity == nodes::kInactive ? " | inactive" : ""));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "sw | Unit 1 | sw | box",
                        "10.2.1.1 | Group 1 Port 1 | hub-a",
                        "10.2.1.2 | Group 1 Port 2 | hub-a",
                        "printer | Group 2 Port 1 | hub-a",
                        "10.1.100.1 | Unit 1 Port 1 | sw",
                        "10.1.100.2 | Unit 1 Port 2 | sw",
                        "hub-a | Group 1 | hub-a | box",
                        "10.2.2.2 | Group 2 Port 2 | hub-a | inactive",
                    }));
    EXPECT_EQ(table().nmmCount, 2);
    EXPECT_EQ(table().activeCount, 7);
}

TEST_F(LabNodes, CachedNodesWaitForTheFreshAnswerBeforeTheirStatisticsStart) {
    ASSERT_TRUE(doc->OnNewDocument("-n127.0.60.1 -t1"));
    auto pollUntilDone = [&] {
        return waitUntil(
            [&] {
                doc->iOnDocTimer(kPollTimer);
                return !doc->requestOpen();
            },
            in(30000), 20);
    };
    doc->bStartTopologyRequest(1);
    ASSERT_TRUE(pollUntilDone());
    ASSERT_GT(table().count(), 0);
    EXPECT_TRUE(doc->statisticsPending());  // a fresh table starts its statistics
    // A validation: the first poll shows the cached nodes and starts no statistics; the
    // next stops every timer of the document while the fresh answer is still out (the
    // device answers late, so that it is).
    ASSERT_EQ(lab.command("fault 127.0.60.1 delay 400"), "ok");
    doc->bStartTopologyRequest(2);
    EXPECT_FALSE(doc->statisticsPending());
    doc->iOnDocTimer(kPollTimer);
    EXPECT_EQ(host->texts.back(), kTextFromCache);
    EXPECT_FALSE(doc->statisticsPending());
    doc->iOnDocTimer(kPollTimer);
    ASSERT_TRUE(doc->requestOpen());
    EXPECT_FALSE(doc->statisticsPending());
    ASSERT_EQ(lab.command("fault 127.0.60.1 none"), "ok");
    ASSERT_TRUE(pollUntilDone());
    EXPECT_TRUE(doc->statisticsPending());  // the fresh answer starts them
}

// Host control of an RMON agent whose interface lies above 65,535: the launch line carries
// the whole index, and no slot or port byte that would name another interface.
TEST_F(LabNodes, HostControlOfAnInterfaceAbove65535LaunchesWithTheWholeIndex) {
    auto record = home_.path() / "record";
    std::ofstream(record) << "#!/bin/sh\necho \"$@\" > \"$0.out\"\n";
    std::filesystem::permissions(record, std::filesystem::perms::owner_all);
    ASSERT_FALSE(IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
        ini.set("Command Line", "HOSTCTLON", record.string() + " -n%s -I%u -s%u -p%u");
    }));
    ASSERT_FALSE(IniFile::update(
        homeFile("rmon.ini"), [](IniFile& ini) { ini.set("HostControl", "ActivateAll", "YES"); }));
    ASSERT_TRUE(doc->OnNewDocument("-n127.0.60.77 -t1"));
    nodes::vRecordRmonAgent(ipAddress(127, 0, 60, 77), 2, 100024);
    ASSERT_TRUE(install({hub(1, "hub")}));
    std::string line;
    ASSERT_TRUE(waitUntil(
        [&] {
            std::ifstream in(home_.path() / "record.out");
            return std::getline(in, line) && !line.empty();
        },
        in(10000)));
    EXPECT_EQ(line, "-n127.0.60.77 -I100024");
}

TEST_F(LabNodes, ARingComesInRingOrderAndAHostShowsItself) {
    ASSERT_TRUE(read(ipAddress(127, 0, 60, 3)));
    EXPECT_EQ(table().segmentType, 3);
    EXPECT_EQ(doc->ringSpeedCode(), 3);
    ASSERT_EQ(table().count(), 5);
    // Each station's upstream neighbour is the record before it.
    std::vector<std::string> naun = column(kPropUpstream), macs = column(kPropMac);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(naun[static_cast<std::size_t>(i)], macs[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(macs[1], "10003C03050D");  // the lab's first station after the device
    ASSERT_TRUE(read(ipAddress(127, 0, 60, 4)));
    EXPECT_EQ(column(kPropBestLabel), (std::vector<std::string>{"host"}));
    EXPECT_FALSE(nodes::isBoxRecord(table().peek(0)->topo));
}

// Collections through the agent server: samples come as messages to the frame.
class LabCollections : public LabNodes {
  protected:
    struct Got {
        std::uint16_t event;
        int id;
    };
    void SetUp() override {
        LabNodes::SetUp();
        message = RegisterWindowMessage("TEST_SAMPLES");
        RegisterClass(
            {"SampleSink", [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                 if (m != message) return DefWindowProc(h, m, w, l);
                 got.push_back({static_cast<std::uint16_t>(l & 0xFFFF), static_cast<int>(w)});
                 return LRESULT{0};
             }});
        sink = CreateWindow("SampleSink", "samples");
        families = lOpenFamilySet(sink);
        collections = lOpenCollectionSet(sink);
    }
    void TearDown() override {
        vCloseCollectionSet(collections);
        vCloseFamilySet(families);
        DestroyWindow(sink);
        LabNodes::TearDown();
    }
    // The next event of a collection.
    std::optional<Got> next(int id) {
        std::optional<Got> out;
        waitUntil(
            [&] {
                for (auto it = got.begin(); it != got.end(); ++it)
                    if (it->id == id) {
                        out = *it;
                        got.erase(it);
                        return true;
                    }
                return false;
            },
            in(20000));
        return out;
    }
    UINT message = 0;
    HWND sink = kNoWindow;
    long families = 0, collections = 0;
    std::vector<Got> got;
};

TEST_F(LabCollections, PortCountersMoveAndWhatADeviceLacksStaysApart) {
    // The host's own interface: octets it has, Ethernet statistics it lacks.
    int family = iAddPortFamily(families, sink, 0, 4, 2, 0, "AlvorColor");
    ASSERT_GT(family, 0);
    stats::stCOLLECTION_PARAMS p{};
    p.interfaceByte = 1;
    p.interfaceIndex = 1;
    NETADDRESS agent = ipAddress(127, 0, 60, 4);
    std::int16_t id = -1;
    ASSERT_EQ(iStartCollection(collections, 0, sink, &agent, &p, lGetFamilyHandle(families, family),
                               1, 1, "public", message, 0, &id),
              0);
    vStartCollections({id});
    ASSERT_TRUE(next(id));
    auto second = next(id);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->event, stats::kEventSamples);
    int count = 0;
    const stats::stSAMPLE* s = lpLockSamples(id, &count);
    ASSERT_TRUE(s);
    ASSERT_EQ(count, 16);
    EXPECT_GT(s[7].value.get(), s[7].threshold.get());  // octets run
    EXPECT_GT(s[7].elapsedMs, 0u);
    EXPECT_EQ(s[15].value.get(), 10000000.0);   // the speed
    EXPECT_TRUE(std::isnan(s[3].value.get()));  // FCS errors: the host has none
    vUnlockSamples(id);

    lab.command("fault host drop");
    auto missed = next(id);
    ASSERT_TRUE(missed);
    EXPECT_EQ(missed->event, stats::kEventNoAnswer);
    lab.command("fault host none");
    vReleaseCollection(1, id);
    vReleaseFamily(family);
}

}  // namespace
}  // namespace veltrx::testing
