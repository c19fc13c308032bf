// The exchange against the lab's router, through the agent server and the translator:
// the router really writes B.$$$ into the TFTP root that the lab serves, loads B.cfg
// from it, reloads in silence and saves on writeMem.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "agent_server/agent_srv.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "router_config/config_files.h"
#include "router_config/config_text.h"
#include "router_config/config_transfer.h"
#include "router_config/local_address.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/messaging_fixture.h"

namespace veltrx::tolv {
namespace {

using testing::LabProcess;

// Runs CConfigTransfer on real window messages: the fixture's window receives the replies to
// writeNet, hostConfigSet and writeMem and hands them back to the transfer, so an exchange moves
// on only while a test dispatches messages in waitUntil. transfer() builds the agent and the
// transfer for one device, and its hooks collect what the user would see in messages_ and
// arrived_, which the tests wait on. The results are then checked twice: in the files under the
// TFTP root, and in the running or saved configuration that the lab reports.
const NETADDRESS kRouter = ipAddress(127, 0, 61, 1);
const NETADDRESS kPlain = ipAddress(127, 0, 61, 2);
const NETADDRESS kHost = ipAddress(127, 0, 0, 1);

// A file that cannot be opened gives the same empty result as an empty file, so tests that mean
// absence ask std::filesystem::exists. Binary mode keeps each CR LF as it is on disk.
Bytes fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class TransferLab : public testing::MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        // The closing slash is part of the value, because the file name is joined straight onto
        // it.
        root_ = (home_.path() / "tftproot").string() + "/";
        std::filesystem::create_directories(root_);
        // Over 64 KB, CR LF line ends and bytes that are not UTF-8.
        std::string config;
        // Each pass adds 38 fixed bytes and the digits of i: 4000 * 38 + 14890 = 166890 bytes,
        // well past what a 16-bit length could count.
        for (int i = 0; i < 4000; ++i)
            config += "interface serial " + std::to_string(i) + "\r\n description caf\xe9\r\n";
        original_.assign(config.begin(), config.end());
        auto configFile = home_.path() / "router.cfg";
        std::ofstream(configFile, std::ios::binary) << config;
        // ReloadMs keeps the router silent for 1.5 s after a load, so the fetch that follows has
        // to survive requests without an answer. The generic device is there for the test of
        // missing objects.
        ASSERT_TRUE(lab_.start(home_.path() / "lab",
                               "[Device r]\nAddress=127.0.61.1\nKind=router\nReloadMs=1500\n"
                               "Config=" +
                                   configFile.string() +
                                   "\n[Device plain]\nAddress=127.0.61.2\nKind=generic\n",
                               {"--tftp-root", root_}));
        // Written only now because the lab's port is known once it has started, and ahead of the
        // translator, which is opened at the end of SetUp.
        std::ofstream(home_.path() / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n\n[Network]\nSnmpPort=" << lab_.port()
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n";
        // Without a transfer, before transfer() or after TearDown has reset it, a reply falls
        // through to DefWindowProc.
        RegisterClass({"TolvTransferTest", [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                           if (transfer_ && m == CConfigTransfer::writeNetMessage()) {
                               // The reply's block handle is the high word of lParam: 0x00120034
                               // carries block 0x0012. The hook runs ahead of OnWriteNetReply, so
                               // a test can change the answer before the transfer reads it.
                               if (beforeWriteNetReply_)
                                   beforeWriteNetReply_(toBlock(static_cast<std::uint16_t>(
                                       static_cast<std::uint32_t>(l) >> 16)));
                               return transfer_->OnWriteNetReply(w, l);
                           }
                           if (transfer_ && m == CConfigTransfer::hostConfigSetMessage())
                               return transfer_->OnHostConfigSetReply(w, l);
                           if (transfer_ && m == CConfigTransfer::writeMemMessage()) {
                               // Counted here because a writeMem answer adds no text to messages_;
                               // this is how a test can tell that one came, or that none did.
                               ++writeMemReplies_;
                               return transfer_->OnWriteMemReply(w, l);
                           }
                           return DefWindowProc(h, m, w, l);
                       }});
        window_ = CreateWindow("TolvTransferTest", "frame");
        ASSERT_NE(
            hOpenXltrWindow(0, window_, "TolvixXltr", 0, xltr::TranslatorOptions::routerConfig()),
            kNoWindow);
    }
    void TearDown() override {
        // The transfer was built on *agent_, so it goes before the agent, and both go before the
        // translator window closes. The base class comes last.
        transfer_.reset();
        agent_.reset();
        vCloseXltrWindow();
        MessagingTest::TearDown();
    }
    // Replaces the agent and the transfer of an earlier call, so a reference returned before must
    // not be used again. An empty root means root_. messages_ and arrived_ carry over, and a test
    // that calls this twice clears what it checks next.
    CConfigTransfer& transfer(const NETADDRESS& router, std::string root = {}) {
        agent_ = std::make_unique<CAgentSrv>(window_, &router, "public", "private", 1, 0, 0, 0, 5,
                                             nullptr);
        TransferHooks hooks;
        hooks.message = [this](const std::string& m, bool) { messages_.push_back(m); };
        hooks.remoteArrived = [this] { ++arrived_; };
        transfer_ = std::make_unique<CConfigTransfer>(
            *agent_, window_, kHost, configPaths(root.empty() ? root_ : root, router),
            std::move(hooks));
        return *transfer_;
    }
    // Has the lab write its "running" or "saved" configuration to a file and reads that back.
    // rfind with position 0 looks only at the start, so 0 means that the answer begins with "ok".
    // ASSERT macros cannot be used in a function that returns a value, hence EXPECT.
    Bytes routerConfig(const char* which) {
        auto file = home_.path() / which;
        EXPECT_EQ(
            lab_.command("config r " + std::string(which) + " " + file.string()).rfind("ok", 0),
            0u);
        return fileBytes(file);
    }
    // Finds the whole text anywhere in messages_, also one left from an earlier step, so a test
    // clears the list before it waits for the same text again.
    bool waitMessage(const std::string& text, std::uint64_t ms = 8000) {
        return waitUntil(
            [&] { return std::find(messages_.begin(), messages_.end(), text) != messages_.end(); },
            in(ms));
    }

    std::string root_;
    Bytes original_;
    LabProcess lab_;
    HWND window_ = kNoWindow;
    std::unique_ptr<CAgentSrv> agent_;
    std::unique_ptr<CConfigTransfer> transfer_;
    std::vector<std::string> messages_;
    int arrived_ = 0;
    int writeMemReplies_ = 0;
    std::function<void(HGLOBAL)> beforeWriteNetReply_;
};

TEST_F(TransferLab, FetchToRouterAndWriteMemMoveTheConfigurationByteForByte) {
    CConfigTransfer& t = transfer(kRouter);
    const ConfigPaths& p = t.paths();
    EXPECT_EQ(p.remote, root_ + "7f003d01.$$$");
    ASSERT_TRUE(t.bSendWriteNet(WriteNetState::Fetch));
    // Sending does not wait for the answer: the state stays Fetch until the reply is dispatched
    // below.
    EXPECT_EQ(t.state(), WriteNetState::Fetch);
    ASSERT_TRUE(waitUntil([&] { return arrived_ == 1; }, in(8000))) << messages_.size();
    EXPECT_EQ(t.state(), WriteNetState::None);
    EXPECT_TRUE(t.remotePresent());
    EXPECT_EQ(fileBytes(p.remote), original_);
    EXPECT_EQ(fileBytes(p.local), original_);

    // To Router: the router runs the edit, and its saved configuration stays.
    Bytes edited = original_;
    for (char c : std::string("hostname edited\r\n"))
        edited.push_back(static_cast<std::uint8_t>(c));
    // writeConfigFile returns something that tests true on failure, so ASSERT_FALSE here means
    // that the file was written.
    ASSERT_FALSE(writeConfigFile(p.local, edited));
    // The argument says whether writeMem follows the load: with false only the running
    // configuration changes.
    ASSERT_TRUE(t.bLoad(false));
    ASSERT_TRUE(waitMessage("writeNet succeed")) << (messages_.empty() ? "" : messages_.back());
    EXPECT_EQ(routerConfig("running"), edited);
    EXPECT_EQ(routerConfig("saved"), original_);
    EXPECT_EQ(fileBytes(p.remote), edited);  // fetched again after the reload
    EXPECT_EQ(writeMemReplies_, 0);

    // The fetched copy loaded unchanged, and saved: the same bytes all the way.
    messages_.clear();
    // Passes the bytes through the text that the pane shows; the lone 0xE9 and the CR LF ends must
    // come out as they went in.
    ConfigText shown(fileBytes(p.remote));
    ASSERT_FALSE(writeConfigFile(p.local, shown.bytes()));
    ASSERT_TRUE(t.bLoad(true));
    ASSERT_TRUE(waitMessage("writeNet succeed"));
    // The success text and the writeMem answer are separate events, so the saved configuration is
    // read only after both.
    ASSERT_TRUE(waitUntil([&] { return writeMemReplies_ == 1; }, in(5000)));
    EXPECT_EQ(routerConfig("saved"), edited);
    EXPECT_EQ(routerConfig("running"), edited);
    EXPECT_EQ(messages_, std::vector<std::string>{"writeNet succeed"});
}

TEST_F(TransferLab, ASilentRouterIsAskedThreeTimesAndWriteMemIsNotSent) {
    CConfigTransfer& t = transfer(kRouter);
    ASSERT_EQ(lab_.command("fault r drop"), "ok");
    // This first fetch is sent once. The three attempts belong to the fetch after a load.
    ASSERT_TRUE(t.bSendWriteNet(WriteNetState::Fetch));
    ASSERT_TRUE(waitMessage("Router doesn't respond to SNMP writeNet request."));
    EXPECT_EQ(arrived_, 0);
    EXPECT_FALSE(std::filesystem::exists(t.paths().local));
    messages_.clear();
    // The failed fetch made no local file, so the load needs one put in place.
    ASSERT_FALSE(writeConfigFile(t.paths().local, Bytes{'x', '\n'}));
    // hostConfigSet stays unanswered too, yet the transfer goes on to its writeNets, since a
    // router that reloads is silent as well. The count below is 1 + 1 + 3 = 5.
    ASSERT_TRUE(t.bLoad(true));
    ASSERT_TRUE(waitMessage("Router doesn't respond to SNMP writeNet request.", 10000));
    // Three attempts without an answer give one message, not three.
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(t.noAnswerCount(), kRefetchAttempts);
    // The fetch, hostConfigSet and three writeNets: no writeMem.
    EXPECT_EQ(lab_.command("count r"), "count 5");
    EXPECT_EQ(routerConfig("saved"), original_);
}

TEST_F(TransferLab, ADeviceWithoutTheObjectsAndRefusedTransfersSaySo) {
    CConfigTransfer& plain = transfer(kPlain);
    // This device does answer, so the text differs from the one for a silent router.
    ASSERT_TRUE(plain.bSendWriteNet(WriteNetState::Fetch));
    ASSERT_TRUE(waitMessage("Router doesn't support SNMP writeNet request"));
    ASSERT_TRUE(plain.bLoad(false));
    ASSERT_TRUE(waitMessage("Router doesn't support SNMP hostConfigSet request"));

    // A folder that the host's server does not serve: the router cannot write there.
    messages_.clear();
    auto elsewhere = home_.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    CConfigTransfer& refused = transfer(kRouter, elsewhere.string());
    ASSERT_TRUE(refused.bSendWriteNet(WriteNetState::Fetch));
    ASSERT_TRUE(waitMessage("Unable to request configuration file due to network error"));
    EXPECT_EQ(arrived_, 0);

    // A name longer than the object takes is never cut: nothing is sent.
    messages_.clear();
    // The folder takes 302 characters and 7f003d01.$$$ another 12, so the name comes to 314.
    CConfigTransfer& tooLong = transfer(kRouter, "/" + std::string(300, 'd') + "/");
    EXPECT_FALSE(tooLong.bSendWriteNet(WriteNetState::Fetch));
    EXPECT_EQ(tooLong.state(), WriteNetState::None);
    // Checked without dispatching: this failure is reported inside bSendWriteNet itself.
    EXPECT_EQ(messages_, std::vector<std::string>{"Can't send SNMP writeNet PDU."});
}

TEST_F(TransferLab, AnAnswerWithAnotherFileNameLoadsNoPane) {
    CConfigTransfer& t = transfer(kRouter);
    // The router's answer, its value renamed: B.$$x in place of B.$$$.
    const std::string remote = t.paths().remote;
    int renamed = 0;
    beforeWriteNetReply_ = [&](HGLOBAL block) {
        BlockLock b(block);
        if (!b) return;
        // The search goes on behind each match, so every copy of the name in the block is changed.
        // One character replaces another, so no length or offset in the block shifts.
        for (auto at = std::search(b.span().begin(), b.span().end(), remote.begin(), remote.end());
             at != b.span().end();
             at = std::search(at + 1, b.span().end(), remote.begin(), remote.end())) {
            at[static_cast<std::ptrdiff_t>(remote.size()) - 1] = 'x';
            ++renamed;
        }
    };
    ASSERT_TRUE(t.bSendWriteNet(WriteNetState::Fetch));
    ASSERT_TRUE(waitMessage("SNMP writeNet request failed"));
    // Proves that the name was found in the answer, so the failure above comes from the changed
    // value.
    EXPECT_GT(renamed, 0);
    EXPECT_EQ(arrived_, 0);
    EXPECT_FALSE(t.remotePresent());
    EXPECT_FALSE(std::filesystem::exists(t.paths().local));
}

TEST_F(TransferLab, TwoUnansweredRefetchesAndAThirdAnsweredSucceed) {
    CConfigTransfer& t = transfer(kRouter);
    ASSERT_FALSE(writeConfigFile(t.paths().local, Bytes{'x', '\n'}));
    // The first writeNet comes while the router reloads; the second answer is lost.
    ASSERT_EQ(lab_.command("fault r drop 1"), "ok");
    ASSERT_TRUE(t.bLoad(false));
    ASSERT_TRUE(waitMessage("writeNet succeed", 10000))
        << (messages_.empty() ? "" : messages_.back()) << " " << lab_.command("count r");
    EXPECT_EQ(messages_, std::vector<std::string>{"writeNet succeed"});
    // Two misses stay under kRefetchAttempts, so the third attempt is still made, and its answer
    // ends the load with success and no warning.
    EXPECT_EQ(t.noAnswerCount(), 2);
    EXPECT_EQ(lab_.command("count r"), "count 4");  // hostConfigSet and three writeNets
}

TEST_F(TransferLab, ThisHostsAddressIsTheOneTowardTheRouterElseTheTranslatorsIp) {
    // Called only to create agent_; the transfer itself is not used.
    transfer(kRouter);
    auto toward = addressToward(kRouter, *agent_);
    ASSERT_TRUE(toward);
    EXPECT_EQ(formatAddress(*toward), "127.0.0.1");
    // No route to the broadcast address: the translator's address of this host, as IP.
    auto fallback = addressToward(ipAddress(255, 255, 255, 255), *agent_);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->type, static_cast<std::uint8_t>(AddressType::Ip));
    EXPECT_NE(formatAddress(*fallback), "0.0.0.0");
    // Without the translator there is none: nothing is sent for the router to write to.
    vCloseXltrWindow();
    EXPECT_FALSE(addressToward(ipAddress(255, 255, 255, 255), *agent_));
    // Opened again because TearDown closes the translator window.
    ASSERT_NE(hOpenXltrWindow(0, window_, "TolvixXltr", 0, xltr::TranslatorOptions::routerConfig()),
              kNoWindow);
}

TEST_F(TransferLab, ALocalFileThatCannotBeMadeShowsItsReasonFirst) {
    CConfigTransfer& t = transfer(kRouter);
    {
        // The limit of 4096 lies far below the 166890 bytes to be copied. It ends with this block,
        // before the results are checked.
        testing::FileSizeLimit full(4096);  // the local copy stops short on a full disk
        ASSERT_TRUE(t.bSendWriteNet(WriteNetState::Fetch));
        ASSERT_TRUE(waitMessage("File for Local View could not be prepared"));
    }
    // The order counts: the cause comes first, then what it means for the user. The half-written
    // copy must not stay, or a later fetch would take it for an existing local file.
    EXPECT_EQ(messages_, (std::vector<std::string>{"File writing error",
                                                   "File for Local View could not be prepared"}));
    EXPECT_FALSE(std::filesystem::exists(t.paths().local));
    EXPECT_EQ(arrived_, 0);
}

TEST_F(TransferLab, AFirstFetchLeavesAnExistingLocalFile) {
    CConfigTransfer& t = transfer(kRouter);
    ASSERT_FALSE(writeConfigFile(t.paths().local, Bytes{'m', 'i', 'n', 'e', '\n'}));
    ASSERT_TRUE(t.bSendWriteNet(WriteNetState::Fetch));
    ASSERT_TRUE(waitUntil([&] { return arrived_ == 1; }, in(8000)));
    // Only a missing local file is filled from the fetched copy, as in the first test; one that
    // exists may hold the user's edits.
    EXPECT_EQ(fileBytes(t.paths().local), (Bytes{'m', 'i', 'n', 'e', '\n'}));
    EXPECT_EQ(fileBytes(t.paths().remote), original_);
}

}  // namespace
}  // namespace veltrx::tolv
