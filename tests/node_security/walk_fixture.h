// A pop-up's walks without its window: the lab's hubs, the translator, an agent for one
// hub, the shipped table description and a grid, with the reply window that the walks
// answer to.
#pragma once

#include <memory>
#include <string>

#include "node_security/popup_request.h"
#include "node_security/table_desc.h"
#include "node_security/table_walk.h"
#include "platform/ui/message_window.h"
#include "tests/agent_server/agent_fixture.h"
#include "tests/support/lab_fixture.h"

namespace veltrx::kestova {

constexpr std::uint32_t kHubProfile = 70;

class WalkTest : public testing::AgentTest {
  protected:
    void startLab(const std::string& network) {
        ASSERT_TRUE(lab.start(home_.path() / "lab", network));
        openTranslator(lab.port());
        vMakeIniPath();
    }
    void TearDown() override {
        walk.reset();
        window.reset();
        desc.reset();
        AgentTest::TearDown();
    }
    // The walk of the shipped table for a hub, over the request's instances.
    void open(NETADDRESS hub, const TBLPOPUPREQ& request = preparedRequest()) {
        CAgentSrv& a = agent(hub, kNoWindow, "public", kHubProfile);
        TAGHEAD head{};
        head.naDevice = hub;
        head.ibStart = request.ibStart;
        head.ibEnd = request.ibEnd;
        desc = hBuildTableDesc("AllowedNodes", head);
        ASSERT_TRUE(desc);
        window = std::make_unique<ui::MessageWindow>("WalkTest", "walk");
        CTableWalk::Hooks hooks;
        hooks.enableValidate = [this](bool on) { validateEnabled = on; };
        walk = std::make_unique<CTableWalk>(grid, a, desc.get(), window->hwnd(), hooks);
        walk->vSetUpColumns();
        window->onMessage(walk->replyMessage(), [this](WPARAM w, LPARAM l) -> LRESULT {
            auto lp = static_cast<std::uint32_t>(l);
            ++replies;
            return walk->OnTableReply(static_cast<std::uint16_t>(w),
                                      static_cast<std::uint16_t>(lp & 0xFFFF), toBlock(lp >> 16));
        });
    }
    // Runs both walks to their end.
    bool walkAll(std::uint64_t waitMs = 60000) {
        validateEnabled = false;
        if (walk->iStartWalk() != 0) return false;
        return waitUntil([&] { return !walk->running(); }, in(waitMs));
    }
    std::string cell(int row, int column) const {
        return grid.cellText(row - 1, column - 1).toStdString();
    }

    testing::LabProcess lab;
    ui::GridModel grid;
    OwnedBlock desc;
    std::unique_ptr<ui::MessageWindow> window;
    std::unique_ptr<CTableWalk> walk;
    bool validateEnabled = false;
    int replies = 0;
};

}  // namespace veltrx::kestova
