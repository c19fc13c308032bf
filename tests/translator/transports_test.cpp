// One request through each transport, and traps both ways.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "platform/transports/ipx_stack.h"
#include "platform/transports/slip_line.h"
#include "tests/support/snmp_peers.h"
#include "tests/translator/scripted_agent.h"
#include "tests/translator/translator_fixture.h"
#include "translator/template_builder.h"

namespace veltrx::testing {
namespace {

using namespace xltr;

RequestFields getDescr(const NETADDRESS& agent, std::uint16_t number = 1) {
    TemplateBuilder t(XOP_GET);
    t.scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 32);
    RequestFields s;
    s.requestNumber = number;
    s.service = kInlineTemplateBit;
    s.parameters = t.build();
    s.bufferSize = 32;
    s.timeoutMs = 2000;
    s.agent = agent;
    s.community = "public";
    return s;
}

std::vector<std::uint8_t> answerBytes(const snmp::Message& request, const char* text) {
    snmp::Message m = ScriptedAgent::responseTo(request);
    m.pdu.varbinds[0].value = snmp::Value::text(text);
    return ScriptedAgent::bytes(m);
}

std::string descrOf(HGLOBAL h) {
    auto v = replyValues(h, 0);
    return v.empty() ? "" : std::string(reinterpret_cast<const char*>(v.data()));
}

class TransportsTest : public TranslatorTest {};

TEST_F(TransportsTest, TheOtherIpStacksAreTheSameUdpBehindTheirOwnNames) {
    for (const char* stack : {"NETMANAGEIP", "NOVELLIP"}) {
        ScriptedAgent agent([](const snmp::Message& r, int) {
            return std::vector<Answer>{{answerBytes(r, "via another stack")}};
        });
        openTranslator(agent.port(), std::string("Protocols=IP\nStacks=") + stack + "\n");
        HGLOBAL h = ask(getDescr(ipAddress(127, 0, 0, 1)));
        ASSERT_NE(h, kNoBlock) << stack;
        EXPECT_EQ(replyStatus(h), XS_OK) << stack;
        EXPECT_EQ(descrOf(h), "via another stack");
        iDeInitTranslator();
        DestroyWindow(window);
        UnregisterClass("XltrReplies");
    }
}

TEST_F(TransportsTest, IpxTravelsInUdpWithItsHeader) {
    std::uint16_t ipxPort = freeUdpPort();
    // The agent is the node 00007F000005 on network 0: UDP 127.0.0.5 at the IPX port.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(0x7F000005);
    self.sin_port = htons(ipxPort);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self), 0);
    std::atomic<bool> sawHeader{false};
    std::thread agent([&] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return;
        std::uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t n = sizeof from;
        ssize_t got =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
        auto packet = transport::decodeIpx(ByteView(buffer, static_cast<std::size_t>(got)));
        if (!packet || packet->destinationSocket != transport::kIpxSnmpSocket) return;
        sawHeader =
            buffer[0] == 0xFF && buffer[1] == 0xFF && buffer[5] == transport::kIpxPacketType;
        auto request = snmp::decode(ByteView(packet->data.data(), packet->data.size()));
        if (!request) return;
        auto reply = answerBytes(*request, "over ipx");
        std::uint8_t me[10] = {0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 5};
        auto out =
            transport::encodeIpx(packet->source.data(), transport::kIpxClientSocket, me,
                                 transport::kIpxSnmpSocket, ByteView(reply.data(), reply.size()));
        sockaddr_in to = from;
        to.sin_addr.s_addr = htonl(transport::ipv4Of(packet->source.data() + 6));
        to.sin_port = htons(ipxPort);
        ::sendto(fd, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    });
    openTranslator(161, "Protocols=IPX\n", {}, "IpxPort=" + std::to_string(ipxPort) + "\n");
    NETADDRESS target{};
    ASSERT_TRUE(bParseNetAddress(&target, "00000000:00007F000005"));
    HGLOBAL h = ask(getDescr(target));
    agent.join();
    ::close(fd);
    ASSERT_NE(h, kNoBlock);
    EXPECT_TRUE(sawHeader);
    EXPECT_EQ(replyStatus(h), XS_OK);
    EXPECT_EQ(descrOf(h), "over ipx");
}

TEST_F(TransportsTest, TheOutOfBandLineCarriesSlipFrames) {
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    std::thread agent([&] {
        transport::SlipDecoder decoder(4096);
        std::vector<std::uint8_t> request;
        while (request.empty()) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return;
            std::uint8_t chunk[512];
            ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n <= 0) return;
            decoder.feed(std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)),
                         [&](std::vector<std::uint8_t> f) { request = std::move(f); });
        }
        auto m = snmp::decode(ByteView(request.data(), request.size()));
        if (!m) return;
        // A reply whose bytes need escaping on the line.
        auto frame = transport::slipEncode(answerBytes(*m, "line \xC0\xDB ok"));
        [[maybe_unused]] auto w = ::write(master, frame.data(), frame.size());
    });
    openTranslator(161, "Protocols=IP\nStacks=WINSOCK\n", {},
                   std::string("[Florn]\nDevice=") + name + "\nAddresses=10.9.9.9\n");
    HGLOBAL h = ask(getDescr(ipAddress(10, 9, 9, 9)));
    agent.join();
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    EXPECT_EQ(descrOf(h), "line \xC0\xDB ok");
    {
        BlockLock lock(h);
        auto* r = lock.record<stXLTR_REQUEST>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->xr_path, 2);  // the out-of-band path
    }
    ::close(master);
    ::close(slave);
}

// A trap table with one template: a coldStart (generic 0) under 1.3.6.1.2.1.11, and an
// enterprise trap 7 of 1.3.6.1.4.1.32473 whose first variable is an integer.
class TrapsTest : public TranslatorTest {
  protected:
    HGLOBAL oidBlock(const char* text) {
        auto id = *parseObjectId(text);
        const OwnedBlock& h = owned.emplace_back(
            OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(2 + 2 * id.size())));
        BlockLock l(h);
        MutableByteView v = l.bytes();
        v.putLe16(0, static_cast<std::uint16_t>(id.size()));
        for (std::size_t i = 0; i < id.size(); ++i)
            v.putLe16(2 + 2 * i, static_cast<std::uint16_t>(id[i]));
        return h.get();
    }
    HGLOBAL blockOf(const std::vector<std::uint8_t>& bytes) {
        const OwnedBlock& h = owned.emplace_back(
            OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(bytes.size())));
        BlockLock(h).bytes().put(0, ByteView(bytes.data(), bytes.size()));
        return h.get();
    }
    HGLOBAL codes(std::uint16_t code, HGLOBAL tmpl) {
        std::vector<std::uint8_t> c(6);
        MutableByteView v(c.data(), c.size());
        v.putLe16(0, code);
        v.putLe16(2, raw(tmpl));
        v.putLe16(4, 1);
        return blockOf(c);
    }
    void SetUp() override {
        TranslatorTest::SetUp();
        TemplateBuilder generic(XOP_GET);
        generic.scalar("1.3.6.1.2.1.1.3", XT_TIMETICKS, 0, 4);
        TemplateBuilder specific(XOP_GET);
        specific.indexed("1.3.6.1.2.1.2.2.1.1", XT_INTEGER, 0, 4).index(XT_INTEGER, 0, 4);
        std::vector<std::uint8_t> table(2 + 16);
        MutableByteView v(table.data(), table.size());
        v.putLe16(0, 2);
        v.putLe16(2, raw(oidBlock("1.3.6.1.2.1.11")));
        v.putLe16(6, raw(codes(0, blockOf(generic.build()))));
        v.putLe16(8, 1);
        v.putLe16(10, raw(oidBlock("1.3.6.1.4.1.32473")));
        v.putLe16(14, raw(codes(7, blockOf(specific.build(4)))));
        v.putLe16(16, 1);
        trapTable = blockOf(table);
        trapFlag = 1;
        trapPort = freeUdpPort();
        openTranslator(161);
    }
    void TearDown() override {
        iDeInitTranslator();  // the translator lets go of the table before it goes
        owned.clear();
        TranslatorTest::TearDown();
    }
    std::vector<OwnedBlock> owned;
    std::string trap(const std::string& args) {
        return commandOutput("snmptrap -v1 -c public 127.0.0.1:" + std::to_string(trapPort) + " " +
                             args + " 2>&1");
    }
};

TEST_F(TrapsTest, ReceivedTrapsBecomeNotificationsByTheirTemplates) {
    trap("1.3.6.1.4.1.32473.5 127.0.0.9 6 7 99 1.3.6.1.2.1.2.2.1.1.3 i 3");
    HGLOBAL h = next();
    ASSERT_NE(h, kNoBlock);
    {
        BlockLock lock(h);
        ByteView b = lock.view();
        const auto* r = b.record<stXLTR_REQUEST>(0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->xr_service, XLTR_SVC_TRAP);
        EXPECT_EQ(r->xr_status, XS_OK);
        const auto* d = b.record<stXLTR_TRAPDESC>(kShortHeaderSize + r->xr_paramSize);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->specific.get(), 7u);
        EXPECT_EQ(formatAddress(d->agent), "127.0.0.9");
        EXPECT_STREQ(d->community, "public");
        EXPECT_EQ(*b.le32(kShortHeaderSize + r->xr_paramSize + d->size), 3u);  // the variable
        EXPECT_EQ(*b.le32(kShortHeaderSize), 3u);  // its instance, read back
    }
    trap("1.3.6.1.4.1.9 127.0.0.9 0 0 99");  // coldStart: found under the generic entry
    HGLOBAL cold = next();
    ASSERT_NE(cold, kNoBlock);
    BlockLock lock(cold);
    auto* r = lock.record<stXLTR_REQUEST>();
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->xr_template, 0);
}

TEST_F(TrapsTest, ASentTrapIsReadBySnmptrapd) {
    auto program = peerProgram("snmptrapd", "snmptrapd");
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no snmptrapd";
    std::uint16_t port = freeUdpPort();
    std::ofstream(home_.path() / "snmptrapd.conf") << "disableAuthorization yes\n";
    PeerDaemon trapd;
    ASSERT_TRUE(trapd.start(program,
                            {"-f", "-Lo", "-C", "-c", (home_.path() / "snmptrapd.conf").string(),
                             "-M", "/dev/null", "udp:127.0.0.1:" + std::to_string(port)},
                            home_.path() / "trapd"));
    waitUntil([&] { return trapd.log().find("NET-SNMP") != std::string::npos; }, in(5000));
    // The trap goes to the trap port of the home's settings: the daemon's.
    iDeInitTranslator();
    DestroyWindow(window);
    UnregisterClass("XltrReplies");
    trapPort = port;
    trapFlag = 0;
    openTranslator(161);
    std::vector<std::uint8_t> description(sizeof(stXLTR_TRAPDESC) + 2 * 7);
    auto* d = reinterpret_cast<stXLTR_TRAPDESC*>(description.data());
    d->size = static_cast<std::uint16_t>(description.size());
    d->agent = ipAddress(127, 0, 0, 42);
    d->generic = 6;
    d->specific = 12;
    d->timeStamp = 4242;
    std::strcpy(d->community, "public");
    d->enterpriseCount = 7;
    MutableByteView v(description.data(), description.size());
    std::uint16_t enterprise[] = {1, 3, 6, 1, 4, 1, 32473};
    for (int i = 0; i < 7; ++i) v.putLe16(sizeof(stXLTR_TRAPDESC) + 2 * i, enterprise[i]);
    TemplateBuilder t(XOP_TRAP);
    t.scalar("1.3.6.1.2.1.1.5", XT_OCTETS, 0, 11);
    RequestFields s;
    s.requestNumber = 1;
    s.service = kInlineTemplateBit;
    s.parameters = t.build();
    s.bufferSize = 16;
    s.agent = ipAddress(127, 0, 0, 1);
    std::string name = "trap-sender";
    s.values.assign(name.begin(), name.end());
    s.values.resize(16);
    s.reply = window;
    OwnedBlock request(makeRequest(s));
    HGLOBAL data = blockOf(description);
    {
        BlockLock l(request);
        auto* r = l.record<stXLTR_REQUEST>();
        ASSERT_NE(r, nullptr);
        r->xr_hData = raw(data);
    }
    ASSERT_EQ(iSendXltrRequest(request.get()), 0);
    (void)request.release();  // the translator's until it comes back
    waitUntil([&] { return !replies.empty(); }, in(5000));
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.front().message, WM_XLTR_TRAPSENT);
    EXPECT_EQ(replyStatus(replies.front().block), XS_OK);
    {
        BlockLock l(replies.front().block);
        auto* r = l.record<stXLTR_REQUEST>();
        ASSERT_NE(r, nullptr);
        r->xr_hData = 0;  // ours, freed below
    }
    waitUntil([&] { return trapd.log().find("trap-sender") != std::string::npos; }, in(5000));
    std::string log = trapd.log();
    EXPECT_NE(log.find("trap-sender"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.42"), std::string::npos) << log;
}

}  // namespace
}  // namespace veltrx::testing
