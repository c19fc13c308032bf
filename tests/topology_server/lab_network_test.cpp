// The real server against the lab over UDP: described networks served by the lab's hub
// modules give maps equal to their descriptions; silent modules and lost replies; a
// recorded run plays back to the same maps with no lab.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "tests/support/lab_fixture.h"
#include "tests/topology_server/lab_description.h"
#include "tests/topology_server/server_fixture.h"

namespace veltrx::topo {
namespace {

class LabNetwork : public ServerProcess {
  protected:
    bool serve(const model::Network& net) {
        lab_ = std::make_unique<veltrx::testing::LabProcess>();
        if (!lab_->start(home_.path() / "lab", model::labDescription(net))) return false;
        auto port = lab_->port();
        return !IniFile::update(homeFile("VELTRX.INI"), [port](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(port));
        });
    }
    std::unique_ptr<veltrx::testing::LabProcess> lab_;
};

TEST_F(LabNetwork, RandomNetworksServedByTheLabGiveTheirMaps) {
    for (unsigned seed : {21u, 22u, 23u}) {
        auto net = model::forLab(model::randomNetwork(seed, seed == 22 ? 224 : 40 + seed));
        veltrx::testing::LabProcess lab;
        ASSERT_TRUE(lab.start(home_.path() / strprintf("lab%u", seed), model::labDescription(net)));
        auto port = lab.port();
        ASSERT_FALSE(IniFile::update(homeFile("VELTRX.INI"), [port](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(port));
        }));
        ASSERT_TRUE(ask(formatAddress(net.modules[0].address))) << seed;
        ASSERT_NE(list_, kNoBlock) << seed;
        EXPECT_EQ(listStatus(), 0);
        expectMapsEqual(net, maps());
        closeServer();
    }
}

// The network the lab ships (data/home/LAB.INI), as its description says it is cabled:
// hubs, a chassis hub whose two agents lie on two segments with a bridge between them,
// and a multi-segment chassis.
model::Network shippedNetwork() {
    model::Network net;
    auto add = [&](std::uint8_t third, std::uint8_t last, int parent, std::uint8_t slot,
                   std::uint8_t port, int segment, std::uint8_t ownSlot = 1) {
        model::Module m;
        m.address = ipAddress(127, 0, third, last);
        m.parent = parent;
        m.parentSlot = slot;
        m.parentPort = port;
        m.segment = segment;
        m.ownSlot = ownSlot;
        net.modules.push_back(m);
    };
    add(20, 1, -1, 0, 0, 1);    // 0 hub-1, the representative
    add(20, 2, 0, 2, 3, 1);     // 1 hub-2
    add(20, 3, 0, 2, 5, 2);     // 2 hub-3, behind br-1
    add(20, 4, 2, 3, 1, 2);     // 3 hub-4 and
    add(20, 5, 2, 3, 1, 2);     // 4 hub-5 behind one port
    add(20, 6, 1, 2, 7, 3);     // 5 hub-6, behind br-2
    add(21, 1, 0, 2, 4, 1, 3);  // 6 chassis-1a
    add(21, 2, 6, 3, 2, 4, 4);  // 7 chassis-1b, behind br-3
    add(20, 7, 7, 4, 3, 4);     // 8 hub-7
    add(22, 1, 1, 2, 6, 1, 2);  // 9 ms-1
    add(20, 8, 9, 3, 3, 1);     // 10 hub-8
    net.bridges.push_back({ipAddress(127, 0, 29, 1), 0, 2, 5, 2, 2});
    net.bridges.push_back({ipAddress(127, 0, 29, 3), 0, 2, 5, 2, 3});
    net.bridges.push_back({ipAddress(127, 0, 29, 2), 1, 2, 7, 3, 2});
    net.bridges.push_back({ipAddress(127, 0, 29, 4), 6, 3, 2, 4, 2});
    return net;
}

TEST_F(LabNetwork, TheShippedNetworkWithItsChassisGivesItsMaps) {
    std::ifstream in(dataDirectory() / "home" / "LAB.INI");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    lab_ = std::make_unique<veltrx::testing::LabProcess>();
    ASSERT_TRUE(lab_->start(home_.path() / "lab", text.str()));
    auto port = lab_->port();
    ASSERT_FALSE(IniFile::update(homeFile("VELTRX.INI"), [port](IniFile& ini) {
        ini.set("Network", "SnmpPort", std::to_string(port));
    }));
    ASSERT_TRUE(ask("127.0.20.1", "-zshipped.rec"));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), 0);
    expectMapsEqual(shippedNetwork(), maps());
    closeServer();
    // The chassis requests and their replies play back too.
    lab_.reset();
    ASSERT_TRUE(play("shipped.rec", "127.0.20.1"));
    ASSERT_NE(list_, kNoBlock);
    expectMapsEqual(shippedNetwork(), maps());
    closeServer();
}

TEST_F(LabNetwork, LostRepliesAreAskedAgain) {
    auto net = model::forLab(model::sampleNetwork());
    ASSERT_TRUE(serve(net));
    EXPECT_EQ(lab_->command("fault 127.1.0.3 drop 2"), "ok");
    EXPECT_EQ(lab_->command("fault 127.1.0.1 drop 1"), "ok");
    ASSERT_TRUE(ask("127.1.0.1"));
    ASSERT_NE(list_, kNoBlock);
    expectMapsEqual(net, maps());
    closeServer();
}

TEST_F(LabNetwork, SilentModuleLeavesTheOthersMapped) {
    auto net = model::forLab(model::sampleNetwork());
    ASSERT_TRUE(serve(net));
    EXPECT_EQ(lab_->command("fault 127.1.0.3 drop"), "ok");  // hub 10.1.0.3: two hubs behind it
    ASSERT_TRUE(ask("127.1.0.1"));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), TOPO_ERR_NMM_NO_RESPONSE);  // the map is incomplete, and says so
    auto all = maps();
    auto fn = readFNMap(ByteView(all[0].data(), all[0].size()));
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn->nmmCount, net.modules.size());  // the others still list it
    ASSERT_EQ(fn->unanswered.size(), 1u);
    EXPECT_TRUE(sameAddress(fn->unanswered[0], ipAddress(127, 1, 0, 3)));
    // Parents, ports and segments as described; only the far port of the bridge that the
    // silent module's own bridge table names is unknown.
    std::vector<ByteView> segments;
    for (std::size_t i = 1; i < all.size(); ++i)
        segments.emplace_back(all[i].data(), all[i].size());
    auto diffs = model::checkMaps(net, ByteView(all[0].data(), all[0].size()), segments);
    ASSERT_EQ(diffs.size(), 1u) << joined(diffs);
    EXPECT_EQ(diffs[0], "bridge " + formatAddress(net.bridges[0].address) + " lacks its far port");
    closeServer();
}

TEST_F(LabNetwork, SilentRepresentativeFailsTheMapWithItsErrorId) {
    auto net = model::forLab(model::sampleNetwork());
    ASSERT_TRUE(serve(net));
    EXPECT_EQ(lab_->command("fault 127.1.0.1 drop"), "ok");
    ASSERT_TRUE(ask("127.1.0.1"));
    ASSERT_NE(list_, kNoBlock);
    EXPECT_EQ(listStatus(), TOPO_ERR_NO_TOPOLOGY);
    EXPECT_TRUE(maps().empty());
    closeServer();
}

TEST_F(LabNetwork, ARecordedRunPlaysBackToTheSameMaps) {
    auto net = model::forLab(model::randomNetwork(31, 50));
    ASSERT_TRUE(serve(net));
    ASSERT_TRUE(ask(formatAddress(net.modules[0].address), "-zrun.rec"));
    auto live = maps();
    closeServer();
    lab_.reset();  // the playback needs no lab
    ASSERT_TRUE(play("run.rec", formatAddress(net.modules[0].address)));
    auto played = maps();
    closeServer();
    ASSERT_EQ(live.size(), played.size());
    // The same maps: all but the creation time and the window stamped in the header.
    for (std::size_t i = 0; i < live.size(); ++i) {
        ASSERT_EQ(live[i].size(), played[i].size()) << i;
        EXPECT_TRUE(std::equal(live[i].begin() + kMapHeadOffset + 4, live[i].end(),
                               played[i].begin() + kMapHeadOffset + 4))
            << "map " << i;
    }
    expectMapsEqual(net, played);
}

}  // namespace
}  // namespace veltrx::topo
