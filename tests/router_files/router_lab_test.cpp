// The router file manager's logic against the lab's router: connect, list, copy, delete,
// compact, format, write protection, an unsupported model, no card, TFTP both ways, and a
// router that falls silent in the middle of an action.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/windows.h"
#include "router_files/router_wnd.h"
#include "services/mib/fentor.h"
#include "tests/router_files/fake_frame.h"
#include "tests/services/mib/owned_reply.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/snmp_peers.h"

extern char** environ;

namespace veltrx::dravole {
namespace {

using testing::FakeFrame;
using veltrx::testing::OwnedReply;

constexpr const char* kAddress = "127.0.21.1";

// The first of two equal keys holds, so extra keys come first.
std::string routerSection(const std::string& extra, bool cards) {
    return std::string("[Device router-a]\nAddress=") + kAddress + "\n" + extra +
           "Kind=router\nReadCommunity=tavrel\nWriteCommunity=private\nActionMs=150\n" +
           (cards ? "Cards=1a 2097152, 1b 1048576 readonly, 2 4194304\n"
                    "Files.1a=boot.cfg 1200, router.cfg 5400\n"
                  : "");
}

std::vector<char> bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool hasRow(const std::vector<FileEntry>& files, const std::string& name) {
    for (const auto& f : files)
        if (f.name == name) return true;
    return false;
}

// cvtftp run to its end, its standard error into errors when given; its exit code.
int runClient(const std::vector<std::string>& args, const std::filesystem::path& errors = {}) {
    std::string program = std::string(std::getenv("TRELLANOR_BIN")) + "/cvtftp";
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT, 0600);
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RouterLab : public veltrx::testing::MessagingTest {
  protected:
    void start(const std::string& extra = "", bool cards = true) {
        ASSERT_FALSE(prepareHome());
        ASSERT_TRUE(lab_.start(home_.path() / "lab", routerSection(extra, cards)));
        auto error = IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
            ini.set("Network", "SnmpPort", std::to_string(lab_.port()));
            ini.set("Network", "TftpPort", std::to_string(lab_.tftpPort()));
        });
        ASSERT_FALSE(error) << *error;
    }
    // Connected, with the first volume listed.
    void connect() {
        router_ = std::make_unique<CRouterWnd>(frame_);
        ASSERT_TRUE(router_->bCreate(kAddress, "private", kNoWindow));
        ASSERT_TRUE(FakeFrame::until([&] { return frame_.listings > 0 || !frame_.boxes.empty(); }));
        ASSERT_TRUE(frame_.boxes.empty()) << frame_.boxes.front();
    }
    // An action's end: the listing that follows it, and no wait cursor left.
    void awaitListing(int listings) {
        ASSERT_TRUE(FakeFrame::until([&] {
            return (frame_.listings >= listings && frame_.waits == 0) || !frame_.boxes.empty();
        })) << frame_.status;
        ASSERT_TRUE(frame_.boxes.empty()) << frame_.boxes.front();
    }
    void showVolume(const std::string& volume) {
        int before = frame_.listings;
        router_->setCurrentVolume(volume);
        router_->volume()->vRefreshDirectory(volume);
        router_->volume()->vRequestSizes(volume);
        awaitListing(before + 1);
    }
    void TearDown() override {
        router_.reset();
        MessagingTest::TearDown();
    }

    FakeFrame frame_;
    veltrx::testing::LabProcess lab_;
    std::unique_ptr<CRouterWnd> router_;
};

TEST_F(RouterLab, ConnectsListsVolumesSizesAndFiles) {
    start();
    connect();
    EXPECT_EQ(frame_.volumes, (std::vector<std::string>{"1a", "1b", "2"}));
    EXPECT_EQ(router_->volumeNames(), "1a@1b@2");
    EXPECT_EQ(router_->currentVolume(), "1a");
    ASSERT_EQ(frame_.files.size(), 2u);
    EXPECT_TRUE(hasRow(frame_.files, "boot.cfg") && hasRow(frame_.files, "router.cfg"));
    EXPECT_EQ(frame_.files[0].name.size(), 8u);
    EXPECT_EQ(parseRow(entryRow(frame_.files[0])).name, frame_.files[0].name);
    EXPECT_EQ(frame_.sizes[0], " 2097152 bytes");
    EXPECT_EQ(frame_.sizes[2], sizeText(2097152 - 6600));
    EXPECT_EQ(router_->contiguousFree(), 2097152u - 6600);
    EXPECT_EQ(frame_.status, "Ready");
    showVolume("1b");
    EXPECT_TRUE(frame_.files.empty());  // a volume without files lists nothing
}

TEST_F(RouterLab, CopiesAcrossVolumesThenDeletes) {
    start();
    connect();
    CVolume& v = *router_->volume();
    v.vStartCopy("1a", "boot.cfg", "2", "copy.cfg");
    awaitListing(2);
    showVolume("2");
    ASSERT_TRUE(hasRow(frame_.files, "copy.cfg"));
    EXPECT_EQ(frame_.files[0].size, 1200u);

    v.vStartDelete("2", "copy.cfg");
    EXPECT_TRUE(FakeFrame::until([&] { return frame_.waits == 0 && frame_.listings >= 4; }));
    EXPECT_TRUE(frame_.files.empty());
    // The delete left the list empty before its set: Copy and Delete stay off.
    EXPECT_TRUE(frame_.flags().copyDeleteDisabled);
    // A deleted file keeps its space until the volume is compacted.
    EXPECT_EQ(frame_.sizes[2], sizeText(4194304 - 1200));
    EXPECT_EQ(frame_.sizes[1], sizeText(4194304));
}

TEST_F(RouterLab, WriteProtectedCardRefusesEveryAction) {
    start();
    connect();
    CVolume& v = *router_->volume();
    std::string count = lab_.command("count router-a");
    v.vStartCopy("1a", "boot.cfg", "1b", "x.cfg");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.boxes.size() == 1; }));
    EXPECT_EQ(frame_.boxes[0], loadString(IDS_COPY_PROTECTED));
    v.vStartFormat("1b");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.boxes.size() == 2; }));
    EXPECT_EQ(frame_.boxes[1], loadString(IDS_FORMAT_PROTECTED));
    // Only the two access questions reached the router.
    EXPECT_EQ(lab_.command("count router-a"),
              "count " + std::to_string(std::stoul(count.substr(6)) + 2));
    EXPECT_FALSE(v.polling());
    // The put check marks the card without a box.
    v.setAction(Action::PutCheck);
    v.vRequestAccess("1b");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.flags().writeProtected; }));
    EXPECT_EQ(frame_.boxes.size(), 2u);
}

TEST_F(RouterLab, CompactsWithProgressThenFormats) {
    start("Files.2=a.bin 1000, b.bin 3000\n");
    connect();
    showVolume("2");
    CVolume& v = *router_->volume();
    v.vStartDelete("2", "a.bin");
    awaitListing(frame_.listings + 1);
    EXPECT_EQ(frame_.sizes[2], sizeText(4194304 - 4000));

    v.vStartCompact("2");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.progressOpen; }));
    EXPECT_EQ(frame_.progressText, "Compacting volume 2:");
    EXPECT_EQ(frame_.progressMode, ProgressMode::Compacting);
    int listed = frame_.listings;
    ASSERT_TRUE(FakeFrame::until([&] { return !frame_.progressOpen; }, 60000));
    awaitListing(listed + 1);
    ASSERT_FALSE(frame_.positions.empty());
    EXPECT_EQ(frame_.positions.back(), 100);
    EXPECT_EQ(frame_.sizes[2], sizeText(4194304 - 3000));  // the deleted file's space is back
    EXPECT_EQ(v.action(), Action::Compact);

    v.vStartFormat("2");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.flags().busy; }));
    EXPECT_TRUE(frame_.flags().compactFormatDisabled);
    listed = frame_.listings;
    ASSERT_TRUE(FakeFrame::until([&] { return !frame_.flags().busy; }, 60000));
    awaitListing(listed + 1);
    EXPECT_TRUE(frame_.files.empty());
    EXPECT_EQ(frame_.sizes[2], sizeText(4194304));
}

TEST_F(RouterLab, QuestionsOfTheMainWindow) {
    start();
    connect();
    CVolume& v = *router_->volume();
    struct Case {
        const char* volume;
        bool present;
    } cases[] = {{"2", true}, {"3", false}, {"4b", false}};
    for (const auto& c : cases) {
        frame_.flags() = FrameFlags{};
        frame_.waitEnded = false;
        ASSERT_TRUE(v.vCheckVolume(c.volume));
        ASSERT_TRUE(FakeFrame::until([&] { return frame_.waitEnded; }));
        EXPECT_EQ(frame_.flags().cardPresent, c.present) << c.volume;
        EXPECT_FALSE(frame_.flags().answerFailed) << c.volume;
    }
    frame_.flags() = FrameFlags{};
    frame_.flags().fileSize = 2097152;
    frame_.waitEnded = false;
    ASSERT_TRUE(v.bAskContigFree("1a"));
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.waitEnded; }));
    EXPECT_TRUE(frame_.flags().tooSmall);
}

TEST_F(RouterLab, UnsupportedModelEndsTheProgram) {
    start("Model=an\n");
    router_ = std::make_unique<CRouterWnd>(frame_);
    ASSERT_TRUE(router_->bCreate(kAddress, "private", kNoWindow));
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.quitAsked; }));
    ASSERT_EQ(frame_.boxes.size(), 1u);
    EXPECT_EQ(frame_.boxes[0], loadString(IDS_MODEL_UNSUPPORTED));
    EXPECT_TRUE(frame_.volumes.empty());
}

TEST_F(RouterLab, RouterWithoutCards) {
    start("Cards=\n", false);
    router_ = std::make_unique<CRouterWnd>(frame_);
    ASSERT_TRUE(router_->bCreate(kAddress, "private", kNoWindow));
    ASSERT_TRUE(FakeFrame::until([&] { return !frame_.boxes.empty(); }));
    EXPECT_EQ(frame_.boxes[0], loadString(IDS_NO_CARD_ROUTER));
    EXPECT_TRUE(frame_.flags().noCardInRouter);
    EXPECT_EQ(frame_.sizes[0], kNoCardSize);
}

TEST_F(RouterLab, SilentRouterFailsTheConnect) {
    start("");
    lab_.command("fault router-a drop");
    std::ofstream(homeFile("FERNWIK.INI")) << "[SNMP RETRIES]\n" << kAddress << "=1\n";
    ManualClock clock(currentClock().nowMs(), true);
    setClock(&clock);
    router_ = std::make_unique<CRouterWnd>(frame_);
    EXPECT_FALSE(router_->bCreate(kAddress, "private", kNoWindow));
    ASSERT_EQ(frame_.boxes.size(), 1u);
    EXPECT_EQ(frame_.boxes[0], loadString(IDS_SNMP_LOCK));
}

// The connect dialog's text is taken as typed: one that is no dotted quad fails the
// connection with its own box, then the start's.
TEST_F(RouterLab, AnAddressThatIsNoDottedQuadFailsTheConnect) {
    start();
    for (const char* address : {"10.1.1", "300.1.1.1", "127.0.21.1000000000"}) {
        frame_.boxes.clear();
        router_ = std::make_unique<CRouterWnd>(frame_);
        EXPECT_FALSE(router_->bCreate(address, "private", kNoWindow)) << address;
        EXPECT_EQ(frame_.boxes, (std::vector<std::string>{"Failed to assign IP address",
                                                          loadString(IDS_SNMP_LOCK)}))
            << address;
    }
}

TEST_F(RouterLab, PutAndGetAreByteForByteAndTheServiceGoesBackOff) {
    start("TftpDisable=disabled\n");
    connect();
    auto local = home_.path() / "up load.bin";
    {
        std::mt19937 random(7);
        std::ofstream out(local, std::ios::binary);
        for (int i = 0; i < 300000; ++i) out.put(static_cast<char>(random()));
    }
    router_->setCurrentVolume("2");
    showVolume("2");
    router_->vTftpPut(local.string(), "2", "up.bin");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.progressOpen || !frame_.boxes.empty(); }));
    ASSERT_TRUE(frame_.boxes.empty()) << frame_.boxes.front();
    EXPECT_EQ(frame_.progressMode, ProgressMode::Tftp);
    ASSERT_TRUE(
        FakeFrame::until([&] { return router_->tftp()->state() == TransferState::Idle; }, 60000));
    EXPECT_TRUE(frame_.boxes.empty()) << frame_.boxes.front();
    EXPECT_EQ(frame_.currentRefreshes, 1);
    EXPECT_FALSE(frame_.positions.empty());
    EXPECT_EQ(frame_.positions.back(), 100);

    auto back = home_.path() / "back \"quoted\".bin";
    ASSERT_TRUE(router_->bTftpGet("up.bin", "2", back.string(), 300000));
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.progressOpen; }));
    ASSERT_TRUE(
        FakeFrame::until([&] { return router_->tftp()->state() == TransferState::Idle; }, 60000));
    EXPECT_TRUE(frame_.boxes.empty()) << frame_.boxes.front();
    EXPECT_EQ(bytesOf(back), bytesOf(local));

    // The service was off before: it is off again, and the client is refused.
    ASSERT_TRUE(FakeFrame::until([&] {
        return runClient({"-h", kAddress, "-c", "get 2:up.bin " + (home_.path() / "x").string()}) !=
               0;
    }));
}

// Names as the router has them: a byte that is not UTF-8, quotes, 200 characters, and one
// longer than the directory table passes whole.
TEST_F(RouterLab, FileNamesAreTheRoutersBytes) {
    const std::string raw = "caf\xE9.cfg", quoted = "say\"hi\".cfg", long200(200, 'n'),
                      long300(300, 'm');
    start("TftpDisable=enabled\nFiles.2=" + raw + " 100, " + quoted + " 200, " + long200 +
          " 300, " + long300 + " 50\n");
    connect();
    showVolume("2");
    ASSERT_EQ(frame_.files.size(), 4u);
    std::map<std::string, FileEntry> byName;
    for (const auto& f : frame_.files) byName[f.name] = f;
    for (const auto& name : {raw, quoted, long200}) {
        ASSERT_TRUE(byName.count(name)) << visibleName(name);
        EXPECT_FALSE(byName[name].mayBeCut) << visibleName(name);
    }
    EXPECT_EQ(byName[raw].size, 100u);
    EXPECT_EQ(entryRow(byName[raw]).substr(0, 13), "caf\\xE9.cfg  ");  // the byte shows
    // The table passes 255 bytes: the longer name is listed cut and marked so.
    const FileEntry& cut = byName[long300.substr(0, 255)];
    EXPECT_TRUE(cut.mayBeCut);

    // Each whole name comes back from the router as itself.
    int n = 0;
    for (const auto& name : {raw, quoted, long200}) {
        auto local = home_.path() / ("got" + std::to_string(++n));
        ASSERT_TRUE(router_->bTftpGet(name, "2", local.string(), byName[name].size));
        ASSERT_TRUE(FakeFrame::until(
            [&] { return router_->tftp()->state() == TransferState::Idle; }, 60000));
        ASSERT_TRUE(frame_.boxes.empty()) << frame_.boxes.front();
        ASSERT_TRUE(std::filesystem::exists(local)) << visibleName(name);
        EXPECT_EQ(std::filesystem::file_size(local), byName[name].size) << visibleName(name);
    }
    // A pattern deletes the byte's name as the router matches it.
    CVolume& v = *router_->volume();
    v.vStartDelete("2", "caf*");
    awaitListing(frame_.listings + 1);
    EXPECT_EQ(frame_.files.size(), 3u);
    for (const auto& f : frame_.files) EXPECT_NE(f.name, raw);
}

TEST_F(RouterLab, EmptyFileAndFailedTransfers) {
    start("TftpDisable=enabled\n");
    connect();
    auto empty = home_.path() / "empty";
    std::ofstream(empty).close();
    router_->vTftpPut(empty.string(), "2", "empty");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.currentRefreshes == 1; }, 60000));
    EXPECT_TRUE(frame_.boxes.empty()) << frame_.boxes.front();
    auto back = home_.path() / "empty.back";
    ASSERT_TRUE(router_->bTftpGet("empty", "2", back.string(), 0));
    ASSERT_TRUE(
        FakeFrame::until([&] { return router_->tftp()->state() == TransferState::Idle; }, 60000));
    EXPECT_TRUE(std::filesystem::exists(back));
    EXPECT_EQ(std::filesystem::file_size(back), 0u);

    // A file the router lacks: the user is told, nothing is left behind, commands come back.
    frame_.flags().tftpGetDisabled = true;
    ASSERT_TRUE(router_->bTftpGet("gone.cfg", "2", (home_.path() / "gone").string(), 10));
    ASSERT_TRUE(
        FakeFrame::until([&] { return router_->tftp()->state() == TransferState::Idle; }, 60000));
    // One box, the file manager's, with the router's reason.
    ASSERT_EQ(frame_.boxes.size(), 1u);
    EXPECT_EQ(frame_.boxes[0],
              "The file was not transferred: the router refused the transfer (it has no such "
              "file).");
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "gone"));
    EXPECT_FALSE(frame_.flags().tftpGetDisabled);
    EXPECT_EQ(frame_.status, "Ready");

    // Not enough room on the card: nothing is sent.
    router_->vTftpPut(empty.string(), "1b", "x");  // read-only: the router refuses it
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.boxes.size() == 2; }, 60000));
}

// A client that reports to a window leaves the telling to it: no box of its own, and the
// end message says what the router refused. Without a window it tells the user itself.
TEST_F(RouterLab, TheClientTellsItsWindowWhyAndShowsNoBoxOfItsOwn) {
    start("TftpDisable=enabled\n");
    UINT done = RegisterWindowMessage("WM_KXTFTP_DONE");
    std::optional<WPARAM> outcome;
    RegisterClass({"ClientReportTest", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == done) outcome = w;
                       return DefWindowProc(h, m, w, l);
                   }});
    HWND window = CreateWindow("ClientReportTest", "client");
    auto errors = home_.path() / "cvtftp.err";
    auto local = (home_.path() / "x").string();
    EXPECT_NE(runClient({"-h", kAddress, "-c", "get 1a:gone.cfg " + local, "-P",
                         std::to_string(raw(window))},
                        errors),
              0);
    ASSERT_TRUE(FakeFrame::until([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, 4u | 1u << 8);  // refused: no such file
    std::vector<char> quiet = bytesOf(errors);
    EXPECT_TRUE(quiet.empty()) << std::string(quiet.begin(), quiet.end());
    EXPECT_NE(runClient({"-h", kAddress, "-c", "get 1a:gone.cfg " + local}, errors), 0);
    std::vector<char> told = bytesOf(errors);
    EXPECT_NE(std::string(told.begin(), told.end()).find("TFTP get of 1a:gone.cfg failed"),
              std::string::npos);
    DestroyWindow(window);
}

TEST_F(RouterLab, RouterFallsSilentDuringCompaction) {
    start("ActionMs=100000\n");
    std::ofstream(homeFile("FERNWIK.INI")) << "[SNMP RETRIES]\n" << kAddress << "=1\n";
    connect();
    router_->volume()->vStartCompact("1a");
    ASSERT_TRUE(FakeFrame::until([&] { return frame_.progressOpen; }));
    ASSERT_EQ(lab_.command("fault router-a drop"), "ok");
    // The translator's time-outs and the polls pass at once on a clock that moves itself.
    ManualClock clock(currentClock().nowMs(), true);
    setClock(&clock);
    ASSERT_TRUE(FakeFrame::until([&] { return !frame_.boxes.empty(); }, 3600000));
    EXPECT_NE(frame_.boxes[0].find("stopped answering"), std::string::npos);
    EXPECT_FALSE(frame_.progressOpen);
    EXPECT_FALSE(router_->volume()->polling());
    EXPECT_EQ(frame_.waits, 0);
    EXPECT_EQ(frame_.status, "Ready");
}

// The reply of one request, caught by a window of the test.
struct ReplyCatcher {
    HiddenWindow window{kNoWindow, "catcher", [this](UINT m, WPARAM w, LPARAM l) -> LRESULT {
                            message = m;
                            status = static_cast<std::uint16_t>(w);
                            block = toBlock(static_cast<std::uint32_t>(l) >> 16);
                            text =
                                static_cast<std::uint16_t>(static_cast<std::uint32_t>(l) & 0xFFFF);
                            return 0;
                        }};
    UINT message = 0;
    std::uint16_t status = 0, text = 0;
    HGLOBAL block = kNoBlock;
};

TEST_F(RouterLab, UnansweredRequestIsSentAsOftenAsTheHostProgramSays) {
    start();
    std::ofstream(homeFile("FERNWIK.INI")) << "[SNMP RETRIES]\n" << kAddress << "=3\n";
    connect();
    EXPECT_EQ(router_->agent()->forwardingAgent()->retries(), 3);
    ASSERT_EQ(lab_.command("fault router-a drop"), "ok");
    auto before = std::stoul(lab_.command("count router-a").substr(6));
    ManualClock clock(currentClock().nowMs(), true);
    setClock(&clock);
    ReplyCatcher catcher;
    ASSERT_EQ(router_->agent()->iGetRouterObjects(2000, "kxTiRuiState", 1, RK_GET, nullptr,
                                                  catcher.window.hwnd()),
              0);
    ASSERT_TRUE(FakeFrame::until([&] { return catcher.message == 2000; }, 600000));
    EXPECT_EQ(catcher.status & 0xFF, AS_ERR_NORESPONSE);
    vFreeSnmpHandle(catcher.block);
    setClock(nullptr);
    // The time-outs passed at once: the lab may still be reading the last send.
    auto sends = [&] { return std::stoul(lab_.command("count router-a").substr(6)) - before; };
    ASSERT_TRUE(FakeFrame::until([&] { return sends() >= 3; }, 5000));
    EXPECT_EQ(sends(), 3u);
}

// A walk's next part that cannot be sent because the router check fails (here: no
// translator to ask) is refused, and its block goes with the refusal.
TEST_F(RouterLab, AResendThatTheCheckRefusesFreesItsBlock) {
    ASSERT_FALSE(prepareHome());
    NETADDRESS target{};
    ASSERT_TRUE(bParseNetAddress(&target, kAddress));
    CRouterFileAgent agent(kNoWindow, &target, "public", "private", 7, 0, 0, 0, 5, 0);
    OwnedBlock request = OwnedBlock::tracked(GHND, xltr::kShortHeaderSize, "test", __LINE__);
    ASSERT_TRUE(request);
    HGLOBAL block = request.release();  // the agent's from here, refused or not
    EXPECT_NE(agent.iResendRouterRequest(1029, block, RK_WALK, kNoWindow), 0);
    EXPECT_FALSE(IsBlock(block));
}

TEST_F(RouterLab, LocalFormHandsRequestsToTheHostWindow) {
    ASSERT_FALSE(prepareHome());
    ReplyCatcher host;
    UINT getMibData = RegisterWindowMessage("WM_CORVAX_GET_MIB_DATA");
    CRouterFileAgent local(kNoWindow, 1, host.window.hwnd());
    AGENTDESC desc{};
    ASSERT_EQ(local.iGetRouterDescription(&desc), 0);
    EXPECT_STREQ(desc.szFamily, "BRNM_R");
    INSTANCEBLOCK at = volumeInstance(200);
    ASSERT_EQ(local.iSetRouterObjects(1046, "kxFsAction", "compact", 1, &at), 0);
    ASSERT_TRUE(FakeFrame::until([&] { return host.message == getMibData; }));
    // wParam is the request block; lParam the texts (low word) and the reply (high word).
    OwnedBlock texts(toBlock(host.text));
    OwnedReply answer(toBlock(host.status));
    BlockLock t(texts);
    ASSERT_TRUE(t);
    auto interfaces = t.view().cstring(0, t.size());
    ASSERT_TRUE(interfaces);
    auto values = t.view().cstring(interfaces->size() + 1, t.size());
    ASSERT_TRUE(values);
    EXPECT_EQ(*interfaces, "200");
    EXPECT_EQ(*values, "compact");
}

// A host that has died, before the loop has heard its connection close, still counts as a
// window, but the post to it fails: the request and its texts are freed, and it says so.
TEST_F(RouterLab, ALocalRequestThatCannotBePostedFreesWhatItBuilt) {
    ASSERT_FALSE(prepareHome());
    veltrx::testing::Peer host({"serve"});
    std::string line = host.line();
    ASSERT_FALSE(line.empty());
    HWND window = toWindow(static_cast<std::uint32_t>(std::stoul(line)));
    ASSERT_TRUE(PostMessage(window, WM_USER, 0, 0));  // connects to it
    ASSERT_EQ(::kill(host.pid(), SIGKILL), 0);
    siginfo_t ended{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(host.pid()), &ended, WEXITED | WNOWAIT), 0);
    ASSERT_TRUE(IsWindow(window));
    CRouterFileAgent local(kNoWindow, 1, window);
    INSTANCEBLOCK at = volumeInstance(200);
    // Every block made for the request lies between two probes, and none may be left.
    OwnedBlock first = OwnedBlock::alloc(GHND, 1);
    EXPECT_EQ(local.iSetRouterObjects(1046, "kxFsAction", "compact", 1, &at), -1);
    OwnedBlock last = OwnedBlock::alloc(GHND, 1);
    ASSERT_TRUE(first && last);
    ASSERT_LT(raw(first.get()) + 2, raw(last.get())) << "the request made no blocks";
    for (auto h = raw(first.get()) + 1; h < raw(last.get()); ++h)
        EXPECT_FALSE(IsBlock(toBlock(h))) << "block " << h << " was left";
}

TEST_F(RouterLab, CvtftpAgainstTftpdHpa) {
    auto daemon = veltrx::testing::peerProgram("tftpd-hpa", "in.tftpd");
    if (!std::filesystem::exists(daemon)) GTEST_SKIP() << "run scripts/fetch-peers first";
    // The server always sets its groups, which only root may do.
    if (::geteuid() != 0) GTEST_SKIP() << "tftpd-hpa runs only as root";
    ASSERT_FALSE(prepareHome());
    auto root = home_.path() / "tftproot";
    std::filesystem::create_directories(root);
    std::uint16_t port = veltrx::testing::freeUdpPort();
    veltrx::testing::PeerDaemon tftpd;
    ASSERT_TRUE(
        tftpd.start(daemon,
                    {"--foreground", "--listen", "--address", "127.0.0.1:" + std::to_string(port),
                     "--create", "--secure", "--user", "root", root.string()},
                    home_.path() / "tftpd"));
    ASSERT_FALSE(IniFile::update(homeFile("VELTRX.INI"), [&](IniFile& ini) {
        ini.set("Network", "TftpPort", std::to_string(port));
    }));
    auto local = home_.path() / "a file.bin";
    {
        std::mt19937 random(11);
        std::ofstream out(local, std::ios::binary);
        for (int i = 0; i < 100000; ++i) out.put(static_cast<char>(random()));
    }
    int rc = -1;
    for (int attempt = 0; attempt < 50 && rc != 0; ++attempt)
        rc = runClient({"-h", "127.0.0.1", "-c", "put \"" + local.string() + "\" up.bin"});
    ASSERT_EQ(rc, 0) << tftpd.log();
    auto back = home_.path() / "back.bin";
    ASSERT_EQ(runClient({"-h", "127.0.0.1", "-c", "get up.bin \"" + back.string() + "\""}), 0);
    EXPECT_EQ(bytesOf(back), bytesOf(local));
    EXPECT_NE(runClient({"-h", "127.0.0.1", "-c", "get missing.bin " + back.string()}), 0);
    EXPECT_EQ(bytesOf(back), bytesOf(local));  // a failed get leaves the old file whole

    // The file manager's words carry a name's bytes to the server and back unchanged.
    for (const std::string& name :
         std::vector<std::string>{"caf\xE9.cfg", "say\"hi\".cfg", std::string(200, 'n')}) {
        auto put = clientArguments(TransferState::Put, "127.0.0.1", "2", name, local.string(), 0);
        put.erase(put.end() - 2, put.end());  // no window to report to
        ASSERT_EQ(runClient(put), 0) << visibleName(name) << tftpd.log();
        EXPECT_EQ(bytesOf(root / ("2:" + name)), bytesOf(local)) << visibleName(name);
        auto got = home_.path() / "got.bin";
        auto get = clientArguments(TransferState::Get, "127.0.0.1", "2", name, got.string(), 0);
        get.erase(get.end() - 2, get.end());
        ASSERT_EQ(runClient(get), 0) << visibleName(name);
        EXPECT_EQ(bytesOf(got), bytesOf(local)) << visibleName(name);
    }
}

}  // namespace
}  // namespace veltrx::dravole
