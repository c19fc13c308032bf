// The walk benchmark's clients of one agent column, as whole processes:
//   walk_bench bare PORT COLUMN ROWS        a bare GetNext send-and-receive loop
//   walk_bench translator PORT COLUMN ROWS  the translator's walk of the same rows, into
//                                           one result area that holds them all
//   walk_bench agent PORT COLUMN ROWS       the walk as the programs make it: by name,
//                                           through the agent server, sent on from the
//                                           last row after every full result area
// Each prints the rows it read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "agent_server/agent_srv.h"
#include "agent_server/mib_query.h"
#include "platform/core/home.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "platform/snmp/message.h"
#include "services/mib/catalogue.h"
#include "services/mib/fentor.h"
#include "services/mib/reply_view.h"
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

// The home that VELTRX_HOME names (kept, as a program's home is), else a private one made
// for this run and removed with the object; either with the agent's port.
class BenchHome {
  public:
    explicit BenchHome(std::uint16_t port) {
        if (const char* given = std::getenv("VELTRX_HOME"); given && *given) {
            path_ = given;
        } else {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "walk-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) return;
            path_ = pattern;
            owned_ = true;
            ::setenv("VELTRX_HOME", path_.c_str(), 1);
        }
        prepareHome();
        std::ofstream(path_ / "VELTRX.INI")
            << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n[Network]\nSnmpPort=" << port
            << "\nTrapPort=0\nTrapAddress=127.0.0.1\n";
    }
    ~BenchHome() {
        std::error_code ec;
        if (owned_) std::filesystem::remove_all(path_, ec);
    }
    explicit operator bool() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool owned_ = false;
};

constexpr int kRowBytes = 12;

int translator(std::uint16_t port, const std::string& column, int rows) {
    // The row count's word, the rows and one row more, which tells that the column ended.
    if (rows < 0 || kRowBytes * (rows + 2) > std::numeric_limits<std::uint16_t>::max()) {
        std::fprintf(stderr, "walk_bench: %d rows do not fit one result area\n", rows);
        return 2;
    }
    BenchHome home(port);
    if (!home) return 1;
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
    s.bufferSize = static_cast<std::uint16_t>(kRowBytes * (rows + 2));
    s.agent = ipAddress(127, 0, 0, 1);
    s.community = "public";
    iSendXltrRequest(xltr::makeRequest(s));
    waitUntil([&] { return reply != kNoBlock; }, currentClock().nowMs() + 60000);
    int read = 0;
    if (OwnedBlock answer(reply); answer) {
        BlockLock lock(answer);
        read = *lock.view().le16(xltr::kShortHeaderSize + own);
    }
    std::printf("%d\n", read);
    iDeInitTranslator();
    closeMessaging();
    return 0;
}

// The column by a name of the home's catalogue, walked by the agent server in result areas
// of its default size, each full one sent on from its last row.
int agentServer(std::uint16_t port, const std::string& column, int rows) {
    BenchHome home(port);
    if (!home) return 1;
    // The column's name, once in a home that is kept.
    std::filesystem::path catalogue = home.path() / mib::kCatalogueFile;
    std::stringstream text;
    text << std::ifstream(catalogue).rdbuf();
    if (text.str().find("\tbenchLine\t") == std::string::npos)
        std::ofstream(catalogue, std::ios::app)
            << "object\tbenchLine\t" << column << "\tstring\t8\tinteger\tread\t-\t*\n";
    openMessaging();
    HGLOBAL reply = kNoBlock;
    std::uint16_t status = 0;
    constexpr UINT kReply = 0x0400 + 300;
    RegisterClass({"WalkBenchAgent", [&](HWND, UINT m, WPARAM w, LPARAM l) {
                       if (m != kReply) return LRESULT{0};
                       status = static_cast<std::uint16_t>(w);
                       reply = toBlock(static_cast<std::uint32_t>(l) >> 16);
                       return LRESULT{0};
                   }});
    HWND window = CreateWindow("WalkBenchAgent", "walk");
    if (hOpenXltrWindow(0, window, "WalkBenchAgent", 0) == kNoWindow) return 1;
    int read = 0;
    bool whole = false;
    {
        NETADDRESS target = ipAddress(127, 0, 0, 1);
        CAgentSrv server(window, &target, "public", "public", 2, 0, 0, 0, 0, nullptr);
        std::uint16_t id = 0;
        int rc = server.iSendRequestEx(nullptr, kReply, "benchLine", 1, nullptr, RK_WALK, nullptr,
                                       &id, 1, 1, 1);
        while (rc == 0) {
            reply = kNoBlock;
            waitUntil([&] { return reply != kNoBlock; }, currentClock().nowMs() + 60000);
            if (reply == kNoBlock) break;
            if (auto got = agent::readRows(mib::ReplyView(reply), true))
                read += static_cast<int>(got->size());
            if (!isAreaFull(status)) {
                whole = status == 0 || isEndOfView(status);
                vFreeSnmpHandle(reply);
                break;
            }
            rc = server.iResendRequest(nullptr, kReply, reply, &id, RK_WALK);
        }
    }
    std::printf("%d\n", read);
    vCloseXltrWindow();
    closeMessaging();
    return whole && read >= rows ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: walk_bench bare|translator|agent PORT COLUMN ROWS\n");
        return 2;
    }
    std::string mode = argv[1];
    auto port = static_cast<std::uint16_t>(std::atoi(argv[2]));
    int rows = std::atoi(argv[4]);
    if (mode == "bare") return bare(port, *parseObjectId(argv[3]), rows);
    if (mode == "agent") return agentServer(port, argv[3], rows);
    return translator(port, argv[3], rows);
}
