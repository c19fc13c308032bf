// The real server against the lab over UDP: described networks served by the lab's hub
// modules give maps equal to their descriptions; silent modules and lost replies; a
// recorded run plays back to the same maps with no lab.
#include <gtest/gtest.h>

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
    auto all = maps();
    auto fn = readFNMap(ByteView(all[0].data(), all[0].size()));
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn->nmmCount, net.modules.size());  // the others still list it
    closeServer();
}

TEST_F(LabNetwork, SilentRepresentativeFailsTheMap) {
    auto net = model::forLab(model::sampleNetwork());
    ASSERT_TRUE(serve(net));
    EXPECT_EQ(lab_->command("fault 127.1.0.1 drop"), "ok");
    ASSERT_TRUE(ask("127.1.0.1"));
    EXPECT_EQ(list_, kNoBlock);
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
