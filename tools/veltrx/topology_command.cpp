/*
 * Starts the topology server as a separate process, waits for its answer as a window message and
 * prints the map as text or JSON. runTopologyCommand makes a window whose handle goes on the
 * server's command line; the window procedure stores the reply, and the wait ends with it, a stop
 * signal, the server's end or the deadline. readReply decodes the shared blocks into a Result,
 * which printPlain and jsonOf only read. ServerWatch follows the process and ends it if it does
 * not close by itself. topologyJson gives the same JSON for a map that its caller already holds.
 */
#include "tools/veltrx/topology_command.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/core/home.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "services/topology_maps/fn_map_reader.h"
#include "services/topology_maps/seg_map_reader.h"

namespace veltrx::cli {
namespace {

using namespace veltrx::topo;

// Serves both ways: the server is told to answer with it, and for a playback it is also what gets
// posted to the server.
constexpr UINT kReplyMessage = WM_USER + 256;
// Handed over with -i and expected back in the reply's wParam; a reply with another id is not
// taken.
constexpr std::int16_t kClientId = 1;
// Ten minutes for the whole wait, counted from the server's start.
constexpr std::uint64_t kPatienceMs = 600'000;
constexpr const char* kServerClassName = "Ethernet Topology Server Class";

// Exit codes: a whole map, no map, a usage error, a map with parts missing.
constexpr int kExitMap = 0, kExitNoMap = 1, kExitIncomplete = 3;

// The type a signal handler may portably write. It keeps the signal's number, not just a flag,
// because the exit code is 128 plus it: 130 for SIGINT, 143 for SIGTERM.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

// addressText is the address as typed; it goes to the server and into the output, and while it is
// empty no address has been accepted. An empty playback or record means that the option was not
// given.
struct Options {
    NETADDRESS address{};
    std::string addressText;
    bool json = false;
    std::string playback, record;
};

std::string jsonText(std::string_view s) {
    std::string out = "\"";
    // unsigned char matters: as a signed char, a byte of 0x80 or more would be negative and fall
    // into the escape for control characters. Such bytes pass through unchanged.
    for (unsigned char c : printable(s)) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20)
            out += strprintf("\\u%04x", c);
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string segmentText(const NETADDRESS& a) {
    // Type 0 carries no network address but may carry a number, looked for in value[3] first and
    // then in value[0]: with 7 in value[3] the text is "cloud 7". With both zero it is "unnamed".
    if (a.type == 0) {
        if (a.value[3]) return strprintf("cloud %u", a.value[3]);
        if (a.value[0]) return strprintf("cloud %u", a.value[0]);
        return "unnamed";
    }
    return formatAddress(a);
}

// A bridge record that names a bridge; the others stand where no bridge was heard.
bool isBridge(const FNBridge& b) {
    return !bIsNetAddressNull(&b.head.lpIPAddress);
}
// The lone record of a network without boundaries and with no bridge heard: it joins
// the one segment to nothing.
bool joinsNothing(const FNBridge& b) {
    return !isBridge(b) && b.head.byBridgeNumber == 0;
}
// Must accept the same records that segmentText calls a cloud, since cloudsOf uses that text as
// its key.
bool isCloud(const NETADDRESS& a) {
    return a.type == 0 && (a.value[0] || a.value[3]);
}

std::string errorText(int id) {
    // -1 is given its own text before the table is asked; an id without a text there becomes, say,
    // "error 37".
    if (id == -1) return "the topology server could not allocate its reply";
    std::string text = topoErrorText(id);
    return text.empty() ? strprintf("error %d", id) : text;
}

const char* statusText(std::uint8_t s) {
    switch (s) {
        case 2:
            return "active";
        case 3:
            return "standby";
        default:
            return "other";
    }
}

// fn is empty when the server sent no map. answered() and the printing functions dereference it
// unchecked, so test it first.
struct Result {
    int status = 0;
    std::optional<FNMap> fn;
    std::vector<std::vector<stSEGMAPENTRY>> segments;
    bool answered(const NETADDRESS& a) const {
        for (const auto& u : fn->unanswered)
            if (bIsSameNetAddress(&u, &a)) return false;
        return true;
    }
};

// The clouds the bridge ports lie on, each with the bridges that reach it.
std::map<std::string, std::vector<std::string>> cloudsOf(const FNMap& fn) {
    // The key is the text, so ports on the same cloud come together and the order is that of
    // strings: "cloud 10" comes before "cloud 2".
    std::map<std::string, std::vector<std::string>> clouds;
    for (const auto& b : fn.bridges)
        for (const auto& p : b.ports)
            if (isCloud(p.lpPortSegmentIP)) {
                auto& reach = clouds[segmentText(p.lpPortSegmentIP)];
                // jsonOf compares with this exact placeholder to write an empty name instead, so
                // the two must change together.
                std::string name =
                    isBridge(b) ? formatAddress(b.head.lpIPAddress) : "(no bridge found)";
                // A bridge with two ports on one cloud is named once, and so is the placeholder.
                if (std::find(reach.begin(), reach.end(), name) == reach.end())
                    reach.push_back(name);
            }
    return clouds;
}

// Builds the tree from a flat list: a call collects the entries of level depth under parent,
// prints them and descends into each. At the top the entries of level 0 are taken whatever their
// parent. The level grows with each descent, so an entry that names itself as its parent cannot
// cause an endless recursion.
void printTree(const Result& r, const std::vector<stSEGMAPENTRY>& entries, const NETADDRESS& parent,
               int depth, std::string indent, bool top) {
    // Collected before printing, since the branch sign depends on knowing which child is the last.
    // The pointers stay valid because entries is not changed.
    std::vector<const stSEGMAPENTRY*> kids;
    for (const auto& e : entries) {
        bool mine = top ? e.Level == 0
                        : (e.Level == depth && bIsSameNetAddress(&e.ParentIPAddress, &parent));
        if (mine) kids.push_back(&e);
    }
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const auto& e = *kids[i];
        bool last = i + 1 == kids.size();
        std::string name = e.DeviceType == 1 ? "(unmanaged device)" : formatAddress(e.NetAddr);
        std::string where;
        // A managed device shows its port only when a parent slot is given; an unmanaged one,
        // having no address to tell it apart, shows it in any case.
        if (!top && e.DeviceType != 1 && e.ParentSlot)
            where = strprintf("  on port %u/%u", e.ParentSlot, e.ParentPort);
        else if (e.DeviceType == 1)
            where = strprintf("  on port %u/%u", e.ParentSlot, e.ParentPort);
        if (e.DeviceType != 1 && !r.answered(e.NetAddr)) where += "  (did not answer)";
        std::printf("    %s%s%s%s\n", indent.c_str(), top ? "" : (last ? "`-- " : "|-- "),
                    name.c_str(), where.c_str());
        // Below a last child the column stays blank; below the others a bar runs on to the next
        // sibling. The top adds no indent, as it draws no branch itself.
        printTree(r, entries, e.NetAddr, e.Level + 1,
                  top ? indent : indent + (last ? "    " : "|   "), false);
    }
}

std::string connectionText(const stFNBRIDGEPORT& p) {
    return bIsNetAddressNull(&p.lpIntConnIPAddr) || p.lpIntConnIPAddr.type == 0
               ? std::string()
               : strprintf("  at %s port %u/%u", formatAddress(p.lpIntConnIPAddr).c_str(),
                           p.byIntConnSlot, p.byIntConnPort);
}

void printPlain(const Options& o, const Result& r) {
    const auto& fn = *r.fn;
    std::size_t bridges = 0, unbridged = 0;
    // The conditional picks the counter and the comparison adds 0 or 1 to it. A record that joins
    // nothing is not a bridge, so leaving it out affects only unbridged.
    for (const auto& b : fn.bridges) (isBridge(b) ? bridges : unbridged) += !joinsNothing(b);
    std::printf("Flat network of %s: %u modules, %zu segments, %zu bridges\n",
                o.addressText.c_str(), fn.nmmCount, fn.segments.size(), bridges);
    if (bridges) std::printf("\nBridges\n");
    for (const auto& b : fn.bridges) {
        if (!isBridge(b)) continue;
        std::printf("  %-18s %s\n", formatAddress(b.head.lpIPAddress).c_str(),
                    statusText(b.head.byBridgeStatus));
        for (const auto& p : b.ports)
            std::printf("    port %-3u segment %-16s%s\n", p.byPortNumber,
                        segmentText(p.lpPortSegmentIP).c_str(), connectionText(p).c_str());
    }
    if (unbridged) std::printf("\nBoundaries where no bridge was heard\n");
    for (const auto& b : fn.bridges) {
        if (isBridge(b) || joinsNothing(b)) continue;
        std::string sides;
        // The first port opens with "between" and the others follow with "and": "between segment
        // cloud 3 and segment cloud 7". An address of a module on that side comes right after its
        // segment.
        for (const auto& p : b.ports)
            sides += (sides.empty() ? "  between " : " and ") + std::string("segment ") +
                     segmentText(p.lpPortSegmentIP) + connectionText(p);
        std::printf("%s\n", sides.c_str());
    }
    std::printf("\nSegments\n");
    for (std::size_t s = 0; s < fn.segments.size(); ++s) {
        const auto& seg = fn.segments[s];
        std::printf("  Segment %s (%zu module%s)\n", segmentText(seg.name).c_str(), seg.nmms.size(),
                    seg.nmms.size() == 1 ? "" : "s");
        // Without a map for the segment the heading with its module count stands alone. The level
        // 0 entries are the roots, so the empty parent is not looked at.
        if (const auto* map = segmentMapOf(seg, r.segments)) printTree(r, *map, {}, 0, "", true);
    }
    for (const auto& [name, reach] : cloudsOf(fn)) {
        std::string by;
        for (const auto& b : reach) by += (by.empty() ? "" : ", ") + b;
        std::printf("  Segment %s (no module; reached by %s)\n", name.c_str(), by.c_str());
    }
    if (!fn.unanswered.empty()) {
        std::printf("\nDid not answer\n");
        for (const auto& a : fn.unanswered) std::printf("  %s\n", formatAddress(a).c_str());
    }
}

// The address key is left out for a boundary without a bridge, so a reader must not count on it
// there.
std::string bridgeJson(const FNBridge& b) {
    std::string out =
        "{" +
        (isBridge(b) ? "\"address\":" + jsonText(formatAddress(b.head.lpIPAddress)) + "," : "") +
        strprintf("\"number\":%u,\"type\":%u,\"status\":%u,\"ports\":[", b.head.byBridgeNumber,
                  b.head.byBridgeType, b.head.byBridgeStatus);
    for (std::size_t k = 0; k < b.ports.size(); ++k) {
        const auto& p = b.ports[k];
        out += k ? "," : "";
        out += strprintf("{\"number\":%u,\"type\":%u,\"status\":%u,\"segment\":", p.byPortNumber,
                         p.byPortType, p.byPortStatus) +
               jsonText(segmentText(p.lpPortSegmentIP)) + ",\"module\":" +
               jsonText(p.lpIntConnIPAddr.type ? formatAddress(p.lpIntConnIPAddr) : "") +
               strprintf(",\"slot\":%u,\"port\":%u}", p.byIntConnSlot, p.byIntConnPort);
    }
    return out + "]}";
}

// Writes the JSON by hand, with text values quoted by jsonText and the commas placed by the loops.
// r.fn must be set. statusText appears only with a status other than 0.
std::string jsonOf(const std::string& representative, const Result& r) {
    const auto& fn = *r.fn;
    std::string out =
        "{\"representative\":" + jsonText(representative) + strprintf(",\"status\":%d", r.status);
    if (r.status != 0) out += ",\"statusText\":" + jsonText(errorText(r.status));
    out += strprintf(",\"modules\":%u,\"unanswered\":[", fn.nmmCount);
    for (std::size_t i = 0; i < fn.unanswered.size(); ++i)
        out += (i ? "," : "") + jsonText(formatAddress(fn.unanswered[i]));
    // Bridges, then the boundaries where no bridge was heard (no address).
    for (bool bridges : {true, false}) {
        // The literal first closes the array before it: bridges ends unanswered, and boundaries
        // ends bridges. The segments literal further down ends boundaries in the same way, so
        // reordering these parts means moving the brackets too.
        out += bridges ? "],\"bridges\":[" : "],\"boundaries\":[";
        bool first = true;
        for (const auto& b : fn.bridges)
            if (isBridge(b) == bridges && !joinsNothing(b)) {
                out += (first ? "" : ",") + bridgeJson(b);
                first = false;
            }
    }
    out += "],\"segments\":[";
    for (std::size_t s = 0; s < fn.segments.size(); ++s) {
        const auto& seg = fn.segments[s];
        out += s ? "," : "";
        out += "{\"name\":" + jsonText(segmentText(seg.name)) + ",\"cloud\":false,\"modules\":[";
        for (std::size_t k = 0; k < seg.nmms.size(); ++k)
            out += (k ? "," : "") + jsonText(formatAddress(seg.nmms[k]));
        out += "],\"tree\":[";
        if (const auto* map = segmentMapOf(seg, r.segments))
            for (std::size_t k = 0; k < map->size(); ++k) {
                const auto& e = (*map)[k];
                out += k ? "," : "";
                // A box is named by its box address with the prefix "box ". The parent field uses
                // the same form when the parent address has type 0, so that a reader can match
                // children to a box by comparing strings.
                std::string box = "box " + boxAddressText(e.NetAddr);
                std::string parentBox = "box " + boxAddressText(e.ParentIPAddress);
                out +=
                    "{\"address\":" + jsonText(e.DeviceType == 1 ? box : formatAddress(e.NetAddr)) +
                    strprintf(",\"level\":%u,\"box\":%s,\"answered\":%s,\"parent\":", e.Level,
                              e.DeviceType == 1 ? "true" : "false",
                              e.DeviceType == 1 || r.answered(e.NetAddr) ? "true" : "false") +
                    jsonText(e.ParentIPAddress.type ? formatAddress(e.ParentIPAddress)
                             : bIsNetAddressNull(&e.ParentIPAddress) ? std::string()
                                                                     : parentBox) +
                    strprintf(",\"parentSlot\":%u,\"parentPort\":%u,\"ownSlot\":%u,\"ownPort\":%u}",
                              e.ParentSlot, e.ParentPort, e.OwnSlot, e.OwnPort);
            }
        out += "]}";
    }
    // The clouds go on in the same array, so the first of them needs a comma only if a segment was
    // written before it.
    bool first = fn.segments.empty();
    for (const auto& [name, reach] : cloudsOf(fn)) {
        // Same keys as a segment, with modules and tree empty, plus the bridges that reach the
        // cloud.
        out += (first ? "" : ",") + std::string("{\"name\":") + jsonText(name) +
               ",\"cloud\":true,\"modules\":[],\"tree\":[],\"bridges\":[";
        for (std::size_t k = 0; k < reach.size(); ++k)
            out += (k ? "," : "") + jsonText(reach[k] == "(no bridge found)" ? "" : reach[k]);
        out += "]}";
        first = false;
    }
    return out + "]}";
}

void printJson(const Options& o, const Result& r) {
    std::printf("%s\n", jsonOf(o.addressText, r).c_str());
}

// The list block holds a 16-bit status, a 16-bit count and then count 16-bit block handles: the
// flat map first, segment maps after it. An empty return comes with why set; a Result without fn
// is a readable answer that carries no map.
std::optional<Result> readReply(HGLOBAL list, std::string& why) {
    BlockLock l(list);
    if (!l) {
        why = "the server's reply cannot be read";
        return std::nullopt;
    }
    ByteView v(l.data(), l.size());
    Result r;
    // Read as signed, so 0xFFFF becomes -1, the value that errorText treats apart.
    r.status = static_cast<std::int16_t>(v.le16(0).value_or(0));
    auto count = v.le16(2).value_or(0);
    // Three handles need 6 bytes from offset 4, so the block must hold 10. This check is what
    // allows le16 in the loop to be dereferenced without a test.
    if (!v.fits(4, 2u * count)) {
        why = "the server's reply list is cut short";
        return std::nullopt;
    }
    if (count == 0) return r;  // no map: the status says why
    for (std::size_t i = 0; i < count; ++i) {
        BlockLock b(toBlock(*v.le16(4 + 2 * i)));
        // A segment block that cannot be locked is passed over and the rest of the map is kept; if
        // it is the first block, fn stays empty and the check after the loop reports it.
        if (!b) continue;
        ByteView m(b.data(), b.size());
        if (i == 0)
            r.fn = readFNMap(m);
        else if (auto s = readSegmentMap(m))
            r.segments.push_back(*s);
    }
    if (!r.fn) {
        why = "the flat-network map cannot be read";
        return std::nullopt;
    }
    return r;
}

// The server is no child of ours (it is started detached), so its end is watched
// through a process descriptor: that reports the end at once, where kill(pid, 0) still
// finds the process until whoever adopted it has reaped it.
class ServerWatch {
  public:
    // The system call gives -1 if it fails, for instance on a kernel that lacks it, and ended()
    // then works by process id.
    explicit ServerWatch(pid_t pid)
        : pid_(pid), fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~ServerWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;
    // Waits at most ms for the end; true once the server has ended.
    bool ended(int ms = 0) const {
        // Signal 0 delivers nothing; it only tests whether the process id still exists.
        if (fd_ < 0) return ::kill(pid_, 0) != 0;
        pollfd p{fd_, POLLIN, 0};
        int n;
        // The descriptor becomes readable when the process ends, so a positive n means ended and 0
        // means that the time ran out. A signal such as Ctrl-C interrupts poll; the loop then
        // waits afresh for the full ms.
        while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
        }
        return n > 0;
    }
    // Ends the server (it closes cleanly on SIGTERM) and waits for it.
    void stop() const {
        // Checked first, because the id of a process that has ended may already belong to another
        // one.
        if (ended()) return;
        ::kill(pid_, SIGTERM);
        // Ten seconds to close after SIGTERM, then SIGKILL.
        if (!ended(10'000)) ::kill(pid_, SIGKILL);
    }

  private:
    pid_t pid_;
    int fd_;
};

// SIGINT and SIGTERM end the wait: the server is ended first.
void catchStopSignals() {
    // The flags stay zero, so the handler remains installed after the first signal: a second
    // Ctrl-C again just stores its number and does not kill this program while it is ending the
    // server.
    struct sigaction a {};
    a.sa_handler = onStopSignal;
    sigemptyset(&a.sa_mask);
    ::sigaction(SIGINT, &a, nullptr);
    ::sigaction(SIGTERM, &a, nullptr);
}

}  // namespace

// Puts the caller's map into a Result so that the JSON has the same form as the command's. No
// server or messaging is needed.
std::string topologyJson(const std::string& representative, int status, const topo::FNMap& fn,
                         const std::vector<std::vector<topo::stSEGMAPENTRY>>& segments) {
    Result r;
    r.status = status;
    r.fn = fn;
    r.segments = segments;
    return jsonOf(representative, r);
}

// Returns 0 for a whole map, 1 when there is none or the setup fails, 2 for a usage error, 3 for a
// map with parts missing and 128 plus the signal when stopped.
int runTopologyCommand(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The order of the tests counts. "--record" as the last word fails the test for a
        // following value and falls through to the message about the file name; a second address
        // falls through to "unexpected argument", since only the first is parsed.
        const auto& a = args[i];
        if (a == "--json")
            o.json = true;
        else if ((a == "--playback" || a == "--record") && i + 1 < args.size())
            (a == "--playback" ? o.playback : o.record) = args[++i];
        else if (o.addressText.empty() && parseAddress(a, o.address))
            o.addressText = a;
        else if (a == "--playback" || a == "--record") {
            std::fprintf(stderr, "veltrx topology: %s needs a file name\n", a.c_str());
            return 2;
        } else if (a.size() > 1 && a.starts_with("-")) {
            std::fprintf(stderr, "veltrx topology: unknown option %s\n", a.c_str());
            return 2;
        } else if (o.addressText.empty()) {
            std::fprintf(stderr, "veltrx topology: not an address: %s (a.b.c.d)\n", a.c_str());
            return 2;
        } else {
            std::fprintf(stderr, "veltrx topology: unexpected argument %s\n", a.c_str());
            return 2;
        }
    }
    if (o.addressText.empty()) {
        std::fprintf(stderr, "veltrx topology: needs the address of a representative module\n");
        return 2;
    }
    if (auto error = prepareHome()) {
        std::fprintf(stderr, "veltrx: %s\n", error->c_str());
        return 1;
    }
    if (auto error = openMessaging()) {
        std::fprintf(stderr, "veltrx: %s\n", error->c_str());
        return 1;
    }
    // The block of the reply list and the server's window. The window procedure writes it through
    // a reference, so it is declared before the window is made.
    std::optional<std::pair<HGLOBAL, HWND>> reply;
    RegisterClass({"veltrx topology", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == kReplyMessage && w == static_cast<WPARAM>(kClientId)) {
                           // Both handles share lParam, the block in the low word and the window
                           // in the high one: 0x00050012 means block 0x12 and window 5.
                           reply = {toBlock(LOWORD(l)), toWindow(HIWORD(l))};
                           return 0;
                       }
                       return DefWindowProc(h, m, w, l);
                   }});
    // Has to exist before the server starts, because its handle goes on the command line as -c.
    HWND self = CreateWindow("veltrx topology", o.addressText);
    // The community stays out of the command line: -r empty makes the server take it
    // from the device store.
    std::vector<std::string> line = {strprintf("-c%u", raw(self)),
                                     strprintf("-i%d", kClientId),
                                     strprintf("-m%u", kReplyMessage),
                                     "-n" + o.addressText,
                                     "-r",
                                     "-t0"};
    if (!o.playback.empty()) line.push_back("-y" + o.playback);
    if (!o.record.empty()) line.push_back("-z" + o.record);
    // Installed before the start, so that a Ctrl-C from then on still leads to the server being
    // ended.
    catchStopSignals();
    auto started = startProgram("pluverin", line);
    // From here on the function returns through this, so that the window and the messaging are
    // given up whatever the outcome.
    auto leave = [&](int code) {
        DestroyWindow(self);
        closeMessaging();
        return code;
    };
    if (!started) {
        std::fprintf(stderr, "veltrx topology: the topology server did not start: %s\n",
                     started.error.c_str());
        return leave(kExitNoMap);
    }
    ServerWatch watch(started.pid);
    bool terminal = ::isatty(STDERR_FILENO);
    std::uint64_t begin = currentClock().nowMs(), deadline = begin + kPatienceMs;
    HWND server = kNoWindow;
    bool announced = false;
    int shown = -1;
    while (!reply && !stopSignal) {
        if (watch.ended()) break;
        if (!o.playback.empty() && !announced) {
            // Other servers may be running, so the window is matched by process id as well as by
            // class. It may not exist yet; the search is repeated on each round until the post
            // succeeds.
            for (HWND h : FindWindows(kServerClassName))
                if (GetWindowProcess(h) == started.pid) server = h;
            if (server != kNoWindow) announced = PostMessage(server, kReplyMessage, raw(self), 0);
        }
        std::uint64_t now = currentClock().nowMs();
        if (now >= deadline) break;
        // Redrawn once a second and only on a terminal, so a redirected stderr gets no counter.
        // shown starts at -1 so that "0s" appears at once.
        if (terminal && int((now - begin) / 1000) != shown) {
            shown = int((now - begin) / 1000);
            std::fprintf(stderr, "\rWaiting for the topology of %s ... %ds", o.addressText.c_str(),
                         shown);
        }
        // The wait wakes for the reply; the server's end, a stop signal and the clock are looked
        // at between slices of at most 200 ms.
        waitUntil([&] { return reply.has_value(); }, std::min(deadline, now + 200));
    }
    // Erases the counter, so that a message after it starts on an empty row.
    if (terminal && shown >= 0) std::fprintf(stderr, "\r\033[K");
    // A reply that came in before the signal was noticed is still printed below, though the exit
    // code then tells of the signal.
    if (stopSignal && !reply) {
        watch.stop();
        return leave(128 + stopSignal);
    }
    if (!reply) {
        // Asked before stop(), after which the server would count as ended in any case and the two
        // messages could not be told apart.
        bool dead = watch.ended();
        watch.stop();
        std::fprintf(stderr, "veltrx topology: %s\n",
                     dead ? "the topology server ended without an answer"
                          : "no answer from the topology server");
        return leave(kExitNoMap);
    }
    int code = kExitMap;
    if (reply->first == kNoBlock) {
        std::fprintf(stderr, "veltrx topology: no map of %s: the topology server gave no reason\n",
                     o.addressText.c_str());
        code = kExitNoMap;
    } else {
        std::string why;
        auto result = readReply(reply->first, why);
        if (!result) {
            std::fprintf(stderr, "veltrx topology: %s\n", why.c_str());
            code = kExitNoMap;
        } else if (!result->fn) {
            std::fprintf(stderr, "veltrx topology: no map of %s: %s (%d)\n", o.addressText.c_str(),
                         errorText(result->status).c_str(), result->status);
            code = kExitNoMap;
        } else {
            if (o.json)
                printJson(o, *result);
            else
                printPlain(o, *result);
            // The incomplete map has already gone to stdout; the remark goes to stderr, so JSON
            // output stays parseable.
            if (result->status != 0 || !result->fn->unanswered.empty()) {
                std::string silent;
                for (const auto& a : result->fn->unanswered)
                    silent += (silent.empty() ? "; did not answer: " : ", ") + formatAddress(a);
                std::fprintf(stderr, "veltrx topology: the map is incomplete: %s (%d)%s\n",
                             errorText(result->status).c_str(), result->status, silent.c_str());
                code = kExitIncomplete;
            }
        }
    }
    // Posted only after the reply has been read and printed, so the server's closing cannot
    // disturb the reading.
    PostMessage(reply->second, WM_CLOSE, 0, 0);
    // Up to ten seconds for the server to close by itself; after that stop() sends SIGTERM and, if
    // need be, SIGKILL.
    if (!watch.ended(10'000)) watch.stop();
    return leave(stopSignal ? 128 + stopSignal : code);
}

}  // namespace veltrx::cli
