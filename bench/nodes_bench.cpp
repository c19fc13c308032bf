// The node view at 3,040 nodes against 304: installing a table and sorting it in both
// views, painting the views, and a full round of colour samples. One figure a run, in
// microseconds: nodes_bench install|repaint|samples|equal COUNT.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nodeview/common/draw_res.h"
#include "nodeview/conc_view.h"
#include "nodeview/list_view.h"
#include "nodeview/mgmt_doc.h"
#include "nodeview/node_commands.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "services/nodes/wernold.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"

using namespace veltrx;
using namespace veltrx::nodeview;

namespace {

// Builds an artificial network, feeds it to a document with two views, and times one operation on
// them. main picks the operation by mode, with segment supplying the nodes and micros the timing.
// Host stands in for the frame window: the document and the views reach each other through it, so
// it is built first and given its document afterwards. The views are drawn into memory and samples
// are handed over by direct calls, so no event loop runs.
constexpr int kStationsPerHub = 37;
constexpr int kRounds = 7;
// Read once at program start; multiplies the 7 runs of micros. A value that atoi reads as 0 leaves
// no runs, and micros then returns -1.
const int kRepeat = std::getenv("NODES_REPEAT") ? std::atoi(std::getenv("NODES_REPEAT")) : 1;

// Plays both host roles for the document and the views. The notifications have empty bodies, so
// the figures hold no cost of a frame's status text, panes or title.
class Host : public DocumentHost, public ViewHost {
  public:
    Host() : widget(), conc(*this, &widget), list(*this, &widget) {
        widget.resize(1200, 800);
        conc.setGeometry(0, 0, 1200, 400);
        list.setGeometry(0, 400, 1200, 400);
        RegisterClass({"NodesBench", [](HWND h, UINT m, WPARAM w, LPARAM l) {
                           return DefWindowProc(h, m, w, l);
                       }});
        window = CreateWindow("NodesBench", "bench");
    }
    HWND frameWindow() const override { return window; }
    std::vector<ViewOperations*> views() override { return {&conc, &list}; }
    void setStatusText(int) override {}
    void refreshPane(int) override {}
    void changeTarget() override {}
    void setTitle(const std::string&) override {}
    CMvMgmtDoc* document() override { return doc; }
    void postChangeTarget(int, int) override {}
    void postCommand(int) override {}
    void changeStatusText(int, int) override {}

    // Declared before the views because members are built in this order and the views take its
    // address. They are also destroyed before it, so the parent widget doesn't find them among its
    // children to delete.
    QWidget widget;
    CMvConcView conc;
    CMvListView list;
    // Null until main sets it, since the document's constructor needs the host first.
    CMvMgmtDoc* doc = nullptr;
    HWND window = kNoWindow;
};

// Makes whole hubs of 1 box and 37 stations, so 3040 gives 80 hubs and 304 gives 8. A remainder is
// dropped, and a count below 38 gives an empty topology.
nodes::Topology segment(int count, bool equalNames) {
    nodes::Topology t;
    int hubs = count / (kStationsPerHub + 1);
    for (int h = 0; h < hubs; ++h) {
        nodes::NodeInfo box;
        box.mac = {0x02, 0, 0, 0, static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h)};
        box.hubMac = box.mac;
        box.kind = nodes::kKindAgent;
        box.box = true;
        box.slot = 1;
        box.name = "hub-" + std::to_string(h);
        box.symbol = "ETHERHUB";
        box.address =
            ipAddress(127, 1, static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h));
        box.source = nodes::CounterSource::Interface;
        t.nodes.push_back(box);
        for (int s = 0; s < kStationsPerHub; ++s) {
            nodes::NodeInfo n;
            // As 7 and 37 share no factor, s * 7 % 37 gives the stations of a hub distinct bytes
            // out of order: 0, 7, 14, 21, 28, 35, 5 and so on.
            n.mac = {0x00,
                     0x60,
                     static_cast<std::uint8_t>(h >> 8),
                     static_cast<std::uint8_t>(h),
                     static_cast<std::uint8_t>(s * 7 % kStationsPerHub),
                     1};
            n.hubMac = box.mac;
            n.slot = static_cast<std::uint8_t>(s % 4 + 1);
            // Ports run down from 37 to 1, so the nodes don't arrive in port order.
            n.port = static_cast<std::uint8_t>(kStationsPerHub - s);
            // Distinct names scatter: in hub 0, stations 0, 1 and 2 become station-0, station-919
            // and station-838. Equal names make the alias sort deal with ties.
            n.name = equalNames ? "station" : "station-" + std::to_string((s * 7919 + h) % 1000);
            n.source = nodes::CounterSource::RepeaterPort;
            n.address = ipAddress(10, static_cast<std::uint8_t>(h >> 8),
                                  static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(s));
            t.nodes.push_back(n);
        }
    }
    return t;
}

// Keeps the fastest run, as other load on the machine can only lengthen a run.
long micros(const std::function<void()>& f) {
    long best = -1;
    for (int r = 0; r < kRounds * kRepeat; ++r) {
        auto start = std::chrono::steady_clock::now();
        f();
        long us = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
        if (best < 0 || us < best) best = us;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string mode = argv[1];
    int count = std::atoi(argv[2]);
    if (auto error = openMessaging()) return std::fprintf(stderr, "%s\n", error->c_str()), 1;
    // Qt is told of the program name alone, so it doesn't parse the mode and count. QApplication
    // keeps a reference to this variable, which must outlive it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    drawRes(DrawShare::NodeView);
    Host host;
    CMvMgmtDoc doc(host);
    host.doc = &doc;
    nodes::Topology t = segment(count, mode == "equal");
    long us = 0;
    if (mode == "install" || mode == "equal") {
        us = micros([&] {
            // Building the reply from the topology is inside the timed part too; making the
            // topology is not.
            doc.bInstallNodeTable(nodes::hBuildTopoReply(t));
            host.conc.bOnSortCommand(mode == "equal" ? kCmdSortAlias : kCmdSortLocation);
            host.list.bOnListSort(kCmdSortAlias);
        });
    } else {
        doc.bInstallNodeTable(nodes::hBuildTopoReply(t));
        if (mode == "repaint") {
            // Same size as the host widget, so both views are painted in full without a window on
            // screen.
            QImage image(1200, 800, QImage::Format_RGB32);
            us = micros([&] {
                QPainter p(&image);
                host.widget.render(&p);
            });
        } else {
            // Any mode other than install, equal and repaint ends up here. The table is installed
            // before this, because starting the statistics and gathering the ids both read it.
            StatisticsContext c;
            c.window = host.window;
            c.agent = ipAddress(127, 0, 0, 1);
            c.families = lOpenFamilySet(host.window);
            c.collections = doc.collectionSet();
            // Called again until it returns 0; the ids are read after that, and nodes whose id is
            // -1 are left out.
            while (iStartStatistics(c, *doc.table()) != 0) {
            }
            std::vector<stats::stSAMPLE> batch(16);
            for (auto& s : batch) s.value = s.threshold = 1000;
            const auto& m = vRegisterCollectionMessages();
            std::vector<int> ids;
            for (int i = 0; i < doc.table()->count(); ++i)
                if (int id = doc.table()->peek(i)->stat.color.collectionId; id != -1)
                    ids.push_back(id);
            double v = 1000;
            // One round is a few hundred microseconds at the small table's size: a measure
            // is as many rounds as make some 200 ms at any size, so that the machine's
            // noise is lost in it, and the figure is the time of one round.
            const int rounds = std::max(50, 304'000 / std::max(count, 1));
            // micros times a whole block of rounds, and the division brings it back to one: with
            // 304 nodes a block is 1000 rounds, so 200,000 us prints as 200.
            us = micros([&] {
                     for (int round = 0; round < rounds; ++round) {
                         // The threshold is the value of the round before: 1100 over 1000, then
                         // 1200 over 1100. v isn't reset between blocks, so no round repeats the
                         // samples of an earlier one.
                         v += 100;
                         for (auto& s : batch) s.threshold = v - 100, s.value = v;
                         for (int id : ids) {
                             vStoreSamples(id, batch.data(), 16);
                             doc.onSamples(m.color, id, stats::kEventSamples);
                         }
                     }
                 }) /
                 rounds;
            vCloseFamilySet(c.families);
        }
    }
    std::printf("%ld\n", us);
    return 0;
}
