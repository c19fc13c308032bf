// The walk benchmark's two clients of one agent column, as whole processes:
//   walk_bench bare PORT COLUMN ROWS        a bare GetNext send-and-receive loop
//   walk_bench translator PORT COLUMN ROWS  the translator's walk of the same rows
// Each prints the rows it read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/home.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "platform/snmp/message.h"
#include "translator/request_builder.h"
#include "translator/template_builder.h"
#include "translator/translator.h"

using namespace veltrx;

namespace {

int bare(std::uint16_t port, const ObjectId& column, int rows) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ObjectId name = column;
    int read = 0;
    std::int32_t id = 1;
    for (; read < rows; ++read) {
        snmp::Message m;
        m.community = "public";
        m.pdu.type = snmp::PduType::GetNextRequest;
        m.pdu.requestId = id++;
        m.pdu.varbinds = {{name, snmp::Value::null()}};
        auto bytes = *snmp::encode(m);
        ::send(fd, bytes.data(), bytes.size(), 0);
        std::uint8_t buffer[2048];
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        auto reply = snmp::decode(ByteView(buffer, static_cast<std::size_t>(n)));
        if (!reply || reply->pdu.varbinds.empty() ||
            !startsWith(reply->pdu.varbinds[0].name, column))
            break;
        name = reply->pdu.varbinds[0].name;
    }
    std::printf("%d\n", read);
    return 0;
}

int translator(std::uint16_t port, const std::string& column, int rows) {
    // The home that VELTRX_HOME names (kept, as a program's home is), else a private one
    // made for this run; either with the agent's port.
    const char* given = std::getenv("VELTRX_HOME");
    std::string home = given ? given : "/tmp/walk-bench-" + std::to_string(::getpid());
    ::setenv("VELTRX_HOME", home.c_str(), 1);
    prepareHome();
    std::ofstream(home + "/VELTRX.INI")
        << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n[Network]\nSnmpPort=" << port << "\n";
    openMessaging();
    HGLOBAL reply = kNoBlock;
    RegisterClass({"WalkBench", [&](HWND, UINT m, WPARAM, LPARAM l) {
                       if (m == xltr::WM_XLTR_REPLY) reply = toBlock(static_cast<std::uint32_t>(l));
                       return LRESULT{0};
                   }});
    HWND window = CreateWindow("WalkBench", "walk");
    HWND xltrWindow{};
    if (iInitTranslator(0, window, "WalkBenchXltr", "XLTR_TEST_TEMPLATES.DLL", 0, 0, &xltrWindow,
                        kNoBlock) != 0)
        return 1;
    auto layout = [&](std::uint16_t own) {
        xltr::TemplateBuilder t(xltr::XOP_WALK);
        t.rowCount(own, 2, 12)
            .indexed(column, xltr::XT_STRING, 4, 8)
            .index(xltr::XT_INTEGER, own + 2, 4);
        return t.build(static_cast<std::uint16_t>(own + 6));
    };
    std::uint16_t own = static_cast<std::uint16_t>(layout(0).size());
    xltr::RequestFields s;
    s.reply = window;
    s.requestNumber = 1;
    s.service = xltr::kInlineTemplateBit;
    s.parameters = layout(own);
    s.parameters.resize(own + 6);
    s.bufferSize = static_cast<std::uint16_t>(12 * (rows + 2));
    s.agent = ipAddress(127, 0, 0, 1);
    s.community = "public";
    iSendXltrRequest(xltr::makeRequest(s));
    waitUntil([&] { return reply != kNoBlock; }, currentClock().nowMs() + 60000);
    int read = 0;
    if (reply != kNoBlock) {
        BlockLock lock(reply);
        read = *ByteView(lock.data(), lock.size()).le16(xltr::kShortHeaderSize + own);
    }
    std::printf("%d\n", read);
    GlobalFree(reply);
    iDeInitTranslator();
    closeMessaging();
    if (!given) std::filesystem::remove_all(home);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: walk_bench bare|translator PORT COLUMN ROWS\n");
        return 2;
    }
    std::string mode = argv[1];
    auto port = static_cast<std::uint16_t>(std::atoi(argv[2]));
    int rows = std::atoi(argv[4]);
    if (mode == "bare") return bare(port, *parseObjectId(argv[3]), rows);
    return translator(port, argv[3], rows);
}
