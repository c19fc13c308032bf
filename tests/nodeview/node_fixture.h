// A node table made the way the document makes one: nodes described in a test, put into
// a reply block as WERNOLD writes it, and installed by a document on a frame of the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodeview/mgmt_doc.h"
#include "platform/core/diagnostics.h"
#include "platform/messaging/windows.h"
#include "services/nodes/wernold.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::testing {

using nodes::Mac;
using nodes::NodeInfo;

inline Mac mac(std::uint8_t last, std::uint8_t hub = 0) {
    return {0x00, 0x60, 0x08, hub, 0x01, last};
}

inline NodeInfo hub(std::uint8_t id, const char* name) {
    NodeInfo n;
    n.mac = mac(0, id);
    n.hubMac = n.mac;  // a segment's device hangs on itself
    n.kind = nodes::kKindAgent;
    n.box = true;
    n.name = name;
    n.symbol = "ETHERHUB";
    n.address = ipAddress(127, 0, 50, id);
    return n;
}

inline NodeInfo station(std::uint8_t id, std::uint8_t onHub, std::uint8_t slot, std::uint8_t port,
                        const char* name = "") {
    NodeInfo n;
    n.mac = mac(id, 0x40);
    n.hubMac = mac(0, onHub);
    n.slot = slot;
    n.port = port;
    n.name = name;
    n.source = nodes::CounterSource::RepeaterPort;
    n.address = ipAddress(10, 0, onHub, id);
    return n;
}

// A frame that records what the document asks of it; one view that counts rebuilds.
class FakeHost : public nodeview::DocumentHost, public nodeview::ViewOperations {
  public:
    FakeHost() {
        RegisterClass({"FakeNodeFrame", [](HWND h, UINT m, WPARAM w, LPARAM l) {
                           return DefWindowProc(h, m, w, l);
                       }});
        window = CreateWindow("FakeNodeFrame", "node view");
    }
    ~FakeHost() override { DestroyWindow(window); }
    HWND frameWindow() const override { return window; }
    std::vector<nodeview::ViewOperations*> views() override { return {this}; }
    void setStatusText(int id) override { texts.push_back(id); }
    void refreshPane(int) override {}
    void changeTarget() override { ++targetChanges; }
    void setTitle(const std::string& t) override { title = t; }
    void vInvalidateNodeStat(int) override {}
    void vInvalidateNodeSymbol(int) override {}
    void vInvalidateNode(int node) override { invalidated.push_back(node); }
    void vLoadViewSettings() override {}
    int iRebuildView() override { return ++rebuilds, 0; }
    void vFreeViewObjects() override {}
    bool bBuildViewObjects(nodeview::CMvNodeTable&) override { return false; }
    void vSelectStatistic(int) override {}
    void vSortObjects() override {}

    HWND window = kNoWindow;
    std::vector<int> texts, invalidated;
    int rebuilds = 0, targetChanges = 0;
    std::string title;
};

// Message boxes answered and kept, for the test to read.
class BoxRecorder {
  public:
    BoxRecorder() {
        previous_ = setMessageBoxHandler([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            return cautiousAnswer(r.flags);
        });
    }
    ~BoxRecorder() { setMessageBoxHandler(previous_); }
    std::vector<std::string> texts;

  private:
    MessageBoxHandler previous_;
};

class NodeTableTest : public MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        host = std::make_unique<FakeHost>();
        doc = std::make_unique<nodeview::CMvMgmtDoc>(*host);
    }
    void TearDown() override {
        doc.reset();
        host.reset();
        MessagingTest::TearDown();
    }
    // Installs the nodes as a fresh table; false when the document refused them.
    bool install(const std::vector<NodeInfo>& nodes,
                 nodes::SegmentType type = nodes::SegmentType::Ethernet, int perPage = 0) {
        nodes::Topology t;
        t.type = type;
        t.nodes = nodes;
        return doc->bInstallNodeTable(nodes::hBuildTopoReply(t, perPage));
    }
    nodeview::CMvNodeTable& table() { return *doc->table(); }
    std::string property(int i, int code) {
        std::string out;
        table().iGetNodeProperty(i, code, out);
        return out;
    }

    std::unique_ptr<FakeHost> host;
    std::unique_ptr<nodeview::CMvMgmtDoc> doc;
    BoxRecorder boxes;
};

}  // namespace veltrx::testing
