// Fuzz target: bytes as they would arrive from the network go through the decoder and on
// into a pending get, a pending walk and the trap table.
//
// Built with libFuzzer (scripts/fuzz), or as a replay of its corpus (replay.cpp).
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/core/home.h"
#include "platform/core/library.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "platform/snmp/message.h"
#include "tests/translator/reply_block.h"
#include "translator/request_builder.h"
#include "translator/template_builder.h"
#include "translator/translator.h"

using namespace veltrx;
using namespace veltrx::xltr;

namespace {

// Runs the translator in this process against a loopback socket that stands in for the agent. The
// first call builds the lasting state once: a home, two ports, a window for replies and a trap
// table. After that, an input of at least one byte opens the translator, sends one request chosen
// by its first byte, hands the remaining bytes in as a received packet and closes the translator
// again. When those bytes decode as a response, they go in again under the pending request's id.
// The single World carries the socket, window and collected replies between the helpers, and
// drain() empties the replies.
struct World {
    int agent = -1;  // where the translator's requests go
    std::uint16_t port = 0;
    HWND window = kNoWindow;
    HGLOBAL trapTable = kNoBlock;
    std::vector<HGLOBAL> tableBlocks;
    std::vector<OwnedBlock> replies;
};

World& world() {
    static World w;
    return w;
}

// Copies the bytes into a new shareable block and returns its handle. The trap table refers to its
// parts by handle number, so these blocks have to stay allocated; tableBlocks records the handles.
HGLOBAL blockOf(const std::vector<std::uint8_t>& bytes) {
    HGLOBAL h = GlobalAlloc(kShareableFlags, static_cast<std::uint32_t>(bytes.size()));
    BlockLock l(h);
    std::memcpy(l.data(), bytes.data(), bytes.size());
    world().tableBlocks.push_back(h);
    return h;
}

void setUp() {
    World& w = world();
    // The libraries that the translator loads and unloads for each input stay mapped, so
    // that the coverage counters in them stay valid.
    for (const char* name : {"GRENDAL.DLL", "XLTR_TEST_TEMPLATES.DLL"})
        ::dlopen(libraryPath(name).c_str(), RTLD_NOW | RTLD_NODELETE);
    // A home of this run's own, removed when the run ends.
    static std::string home = (std::filesystem::temp_directory_path() / "translator-fuzz-XXXXXX");
    // mkdtemp writes the chosen name over the six X characters in place, so the string must be
    // writable and end in them.
    if (!::mkdtemp(home.data())) std::abort();
    // Registered after the static home is constructed, so at exit this runs before the string is
    // destroyed. The string is static, so the lambda needs no capture.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    });
    ::setenv("VELTRX_HOME", home.c_str(), 1);
    w.agent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one and getsockname reads it back. It goes into
    // the INI file as SnmpPort, which brings the translator's requests to this socket.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(w.agent, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(w.agent, reinterpret_cast<sockaddr*>(&a), &n);
    w.port = ntohs(a.sin_port);
    // Traps come in on a port of this process's own, so that runs side by side don't meet.
    int trapSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // This socket serves only to learn a free port number. It is closed before the number is
    // written to the INI file, so the port can be bound again; the number stays in trap in network
    // order.
    sockaddr_in trap{};
    trap.sin_family = AF_INET;
    trap.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(trapSocket, reinterpret_cast<sockaddr*>(&trap), sizeof trap);
    socklen_t tn = sizeof trap;
    ::getsockname(trapSocket, reinterpret_cast<sockaddr*>(&trap), &tn);
    ::close(trapSocket);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before messaging opens.
    std::ofstream(home + "/VELTRX.INI")
        << "[Quorvane]\nProtocols=IP\nStacks=WINSOCK\n[Network]\nSnmpPort=" << w.port
        << "\nTrapPort=" << ntohs(trap.sin_port) << "\nTrapAddress=127.0.0.1\n";
    openMessaging();
    // The handler takes ownership of the block named in the low 32 bits of LPARAM and keeps it
    // until drain() drops it. Other messages are answered with 0 and leave nothing behind.
    RegisterClass({"FuzzReplies", [](HWND, UINT m, WPARAM, LPARAM l) {
                       if (m == WM_XLTR_REPLY || m == WM_XLTR_TRAP)
                           world().replies.emplace_back(toBlock(static_cast<std::uint32_t>(l)));
                       return LRESULT{0};
                   }});
    w.window = CreateWindow("FuzzReplies", "fuzz");
    // A trap table: an integer variable under 1.3.6.1.4.1.32473, code 1.
    TemplateBuilder t(XOP_GET);
    t.indexed("1.3.6.1.2.1.2.2.1.1", XT_INTEGER, 0, 4)
        .index(XT_INTEGER, 0, 4)
        .scalar("1.3.6.1.2.1.1.5", XT_STRING, 4, 16);
    std::vector<std::uint8_t> oid = {7, 0, 1, 0, 3, 0, 6, 0, 1, 0, 4, 0, 1, 0, 0xD9, 0x7E};
    std::vector<std::uint8_t> codes = {1, 0, 0, 0, 1, 0};
    // The blocks are made from the inside out, because a block that refers to another holds its
    // handle: first the template, then the code list, then the table. A handle goes in low byte
    // first, so 0x1234 is stored as 0x34, 0x12.
    HGLOBAL tmpl = blockOf(t.build(4));
    codes[2] = static_cast<std::uint8_t>(raw(tmpl));
    codes[3] = static_cast<std::uint8_t>(raw(tmpl) >> 8);
    HGLOBAL codeList = blockOf(codes);
    HGLOBAL oidBlock = blockOf(oid);
    std::vector<std::uint8_t> table = {1,
                                       0,
                                       static_cast<std::uint8_t>(raw(oidBlock)),
                                       static_cast<std::uint8_t>(raw(oidBlock) >> 8),
                                       0,
                                       0,
                                       static_cast<std::uint8_t>(raw(codeList)),
                                       static_cast<std::uint8_t>(raw(codeList) >> 8),
                                       1,
                                       0};
    w.trapTable = blockOf(table);
}

// The request id of the request that the translator just sent.
std::int32_t sentRequestId() {
    // Tries up to 100 times, waiting at most 1 ms in each poll, and takes one datagram at a time
    // from the agent socket. A try that yields no decodable request dispatches the waiting
    // messages, so that work queued there can go on. Zero means that no request was found, and the
    // caller's loop stops on it.
    World& w = world();
    for (int tries = 0; tries < 100; ++tries) {
        pollfd p{w.agent, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            std::uint8_t buffer[2048];
            ssize_t n = ::recv(w.agent, buffer, sizeof buffer, 0);
            auto m = snmp::decode(ByteView(buffer, static_cast<std::size_t>(n)));
            if (m) return m->pdu.requestId;
        }
        MSG msg;
        while (PeekMessage(msg)) DispatchMessage(msg);
    }
    return 0;
}

// Dispatching comes first because it is what fills the reply list; replies dropped before it would
// miss those still in the queue.
void drain() {
    MSG msg;
    while (PeekMessage(msg)) DispatchMessage(msg);
    for (OwnedBlock& reply : world().replies) testing::dropReply(std::move(reply));
    world().replies.clear();
}

// The remainder by 3 picks the kind: 0 is a get, 1 a walk, 2 a get-next. A first byte of 7 gives
// 1, a walk. The timeout of a minute is far longer than the polls in this target.
RequestFields request(std::uint8_t kind) {
    RequestFields s;
    s.reply = world().window;
    s.requestNumber = 1;
    s.service = kInlineTemplateBit;
    s.agent = ipAddress(127, 0, 0, 1);
    s.community = "public";
    s.timeoutMs = 60000;
    if (kind % 3 == 0) {
        TemplateBuilder t(XOP_GET);
        t.scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 32)
            .scalar("1.3.6.1.2.1.1.2", XT_OID, 32, 20)
            .scalar("1.3.6.1.2.1.1.3", XT_TIMETICKS, 52, 4);
        s.parameters = t.build();
        // The three fields lie end to end: 32 bytes of string, 20 of OID from 32 and 4 of ticks
        // from 52, which makes 56.
        s.bufferSize = 56;
    } else if (kind % 3 == 1) {
        auto layout = [](std::uint16_t own) {
            TemplateBuilder t(XOP_WALK);
            t.rowCount(own, 2, 24)
                .indexed("1.3.6.1.2.1.4.20.1.1", XT_NETADDRESS, 0, 11)
                .index(XT_NETADDRESS, own + 2, 11)
                .indexed("1.3.6.1.2.1.4.20.1.2", XT_INTEGER, 12, 4)
                .index(XT_NETADDRESS, own + 2, 11);
            return t.build(static_cast<std::uint16_t>(own + 13));
        };
        // The template has to name offsets in the area just behind itself, so it is built once
        // with 0 to learn its length and again with the real offset. This relies on the length not
        // depending on the offset's value.
        std::uint16_t own = static_cast<std::uint16_t>(layout(0).size());
        s.parameters = layout(own);
        // Behind the template come a 2 byte row count and an 11 byte address, 13 bytes in all, the
        // same 13 that layout passes to build.
        s.parameters.resize(own + 13);
        s.parameters[own + 2] = 1;
        s.bufferSize = 24 * 4;
    } else {
        TemplateBuilder t(XOP_GETNEXT);
        t.scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 0).scalar("1.3.6.1.2.1.1.2", XT_STRING, 0, 0);
        // The length given to build and the length the parameters are padded to are the same 160
        // and must change together.
        s.parameters = t.build(160);
        s.parameters.resize(160);
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The initialiser of a static runs on the first call only, so setUp() happens once per
    // process.
    static bool ready = (setUp(), true);
    (void)ready;
    if (size < 1) return 0;
    World& w = world();
    HWND xltrWindow{};
    if (int rc = iInitTranslator(0, w.window, "FuzzXltr", "XLTR_TEST_TEMPLATES.DLL", 1, 0,
                                 &xltrWindow, w.trapTable);
        rc != 0) {
        std::fprintf(stderr, "the translator did not open: %d\n", rc);
        std::abort();  // every input must reach the translator
    }
    RequestFields s = request(data[0]);
    iSendXltrRequest(makeRequest(s));
    drain();
    // Read before any bytes go in, so that the id belongs to the request just sent and a walk's
    // next request is left for the loop below.
    std::int32_t id = sentRequestId();
    ByteView bytes(data + 1, size - 1);
    NETADDRESS agent = ipAddress(127, 0, 0, 1);  // as if the agent asked had sent them
    // The bytes as they came, then, when they decode, as the answer to the pending request.
    hPutRxPacket(static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF)),
                 bytes.data(), &agent);
    if (auto m = snmp::decode(bytes); m && m->pdu.type == snmp::PduType::GetResponse) {
        m->pdu.requestId = id;
        if (auto again = snmp::encode(*m))
            for (int round = 0; round < 3; ++round) {  // a walk asks again: answer it the same way
                hPutRxPacket(static_cast<std::uint16_t>(again->size()), again->data(), &agent);
                drain();
                // A walk that goes on has sent a new request with its own id, so the answer is
                // encoded again to match. With no further request the id is 0 and the rounds end.
                m->pdu.requestId = sentRequestId();
                if (m->pdu.requestId == 0) break;
                again = snmp::encode(*m);
                if (!again) break;
            }
    }
    // Drained before closing and once more after it, so that replies posted while the translator
    // closes are dropped too and do not reach the next input.
    drain();
    iDeInitTranslator();
    drain();
    return 0;
}
