#include "tools/veltrx/topology_command.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "platform/core/home.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "topology_server/fn_map.h"
#include "topology_server/seg_map.h"

namespace veltrx::cli {
namespace {

using namespace veltrx::topo;

constexpr UINT kReplyMessage = WM_USER + 256;
constexpr std::int16_t kClientId = 1;
constexpr std::uint64_t kPatienceMs = 600'000;
constexpr const char* kServerClassName = "Ethernet Topology Server Class";

struct Options {
    NETADDRESS address{};
    std::string addressText;
    bool json = false;
    std::string playback, record;
};

std::string jsonText(std::string_view s) {
    std::string out = "\"";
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
    if (a.type == 0) {
        if (a.value[3]) return strprintf("cloud %u", a.value[3]);
        if (a.value[0]) return strprintf("cloud %u", a.value[0]);
        return "unnamed";
    }
    return formatAddress(a);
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

struct Result {
    int status = 0;
    std::optional<FNMap> fn;
    std::vector<std::vector<stSEGMAPENTRY>> segments;
};

void printTree(const std::vector<stSEGMAPENTRY>& entries, const NETADDRESS& parent, int depth,
               std::string indent, bool top) {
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
        if (!top && e.DeviceType != 1 && e.ParentSlot)
            where = strprintf("  on port %u/%u", e.ParentSlot, e.ParentPort);
        else if (e.DeviceType == 1)
            where = strprintf("  on port %u/%u", e.ParentSlot, e.ParentPort);
        std::printf("    %s%s%s%s\n", indent.c_str(), top ? "" : (last ? "`-- " : "|-- "),
                    name.c_str(), where.c_str());
        printTree(entries, e.NetAddr, e.Level + 1, top ? indent : indent + (last ? "    " : "|   "),
                  false);
    }
}

void printPlain(const Options& o, const Result& r) {
    const auto& fn = *r.fn;
    std::printf("Flat network of %s: %u modules, %zu segments, %zu bridges\n",
                o.addressText.c_str(), fn.nmmCount, fn.segments.size(), fn.bridges.size());
    std::printf("\nBridges\n");
    for (const auto& b : fn.bridges) {
        std::string name = bIsNetAddressNull(&b.head.lpIPAddress)
                               ? "(no bridge found)"
                               : formatAddress(b.head.lpIPAddress);
        std::printf("  %-18s %s\n", name.c_str(), statusText(b.head.byBridgeStatus));
        for (const auto& p : b.ports) {
            std::string at =
                bIsNetAddressNull(&p.lpIntConnIPAddr) || p.lpIntConnIPAddr.type == 0
                    ? std::string()
                    : strprintf("  at %s port %u/%u", formatAddress(p.lpIntConnIPAddr).c_str(),
                                p.byIntConnSlot, p.byIntConnPort);
            std::printf("    port %-3u segment %-16s%s\n", p.byPortNumber,
                        segmentText(p.lpPortSegmentIP).c_str(), at.c_str());
        }
    }
    std::printf("\nSegments\n");
    for (std::size_t s = 0; s < fn.segments.size(); ++s) {
        const auto& seg = fn.segments[s];
        std::printf("  Segment %s (%zu module%s)\n", segmentText(seg.name).c_str(), seg.nmms.size(),
                    seg.nmms.size() == 1 ? "" : "s");
        if (const auto* map = segmentMapOf(seg, r.segments)) printTree(*map, {}, 0, "", true);
    }
}

void printJson(const Options& o, const Result& r) {
    const auto& fn = *r.fn;
    std::string out =
        "{\"representative\":" + jsonText(o.addressText) + strprintf(",\"status\":%d", r.status);
    out += strprintf(",\"modules\":%u,\"bridges\":[", fn.nmmCount);
    for (std::size_t i = 0; i < fn.bridges.size(); ++i) {
        const auto& b = fn.bridges[i];
        out += i ? "," : "";
        out += "{\"address\":" + jsonText(formatAddress(b.head.lpIPAddress)) +
               strprintf(",\"number\":%u,\"type\":%u,\"status\":%u,\"ports\":[",
                         b.head.byBridgeNumber, b.head.byBridgeType, b.head.byBridgeStatus);
        for (std::size_t k = 0; k < b.ports.size(); ++k) {
            const auto& p = b.ports[k];
            out += k ? "," : "";
            out +=
                strprintf("{\"number\":%u,\"type\":%u,\"status\":%u,\"segment\":", p.byPortNumber,
                          p.byPortType, p.byPortStatus) +
                jsonText(segmentText(p.lpPortSegmentIP)) + ",\"module\":" +
                jsonText(p.lpIntConnIPAddr.type ? formatAddress(p.lpIntConnIPAddr) : "") +
                strprintf(",\"slot\":%u,\"port\":%u}", p.byIntConnSlot, p.byIntConnPort);
        }
        out += "]}";
    }
    out += "],\"segments\":[";
    for (std::size_t s = 0; s < fn.segments.size(); ++s) {
        const auto& seg = fn.segments[s];
        out += s ? "," : "";
        out += "{\"name\":" + jsonText(segmentText(seg.name)) + ",\"modules\":[";
        for (std::size_t k = 0; k < seg.nmms.size(); ++k)
            out += (k ? "," : "") + jsonText(formatAddress(seg.nmms[k]));
        out += "],\"tree\":[";
        if (const auto* map = segmentMapOf(seg, r.segments))
            for (std::size_t k = 0; k < map->size(); ++k) {
                const auto& e = (*map)[k];
                out += k ? "," : "";
                std::string box = strprintf("box %u.%u.%u", e.NetAddr.value[0], e.NetAddr.value[1],
                                            e.NetAddr.value[2]);
                std::string parentBox =
                    strprintf("box %u.%u.%u", e.ParentIPAddress.value[0],
                              e.ParentIPAddress.value[1], e.ParentIPAddress.value[2]);
                out +=
                    "{\"address\":" + jsonText(e.DeviceType == 1 ? box : formatAddress(e.NetAddr)) +
                    strprintf(",\"level\":%u,\"box\":%s,\"parent\":", e.Level,
                              e.DeviceType == 1 ? "true" : "false") +
                    jsonText(e.ParentIPAddress.type ? formatAddress(e.ParentIPAddress)
                             : bIsNetAddressNull(&e.ParentIPAddress) ? std::string()
                                                                     : parentBox) +
                    strprintf(",\"parentSlot\":%u,\"parentPort\":%u,\"ownSlot\":%u,\"ownPort\":%u}",
                              e.ParentSlot, e.ParentPort, e.OwnSlot, e.OwnPort);
            }
        out += "]}";
    }
    std::printf("%s]}\n", out.c_str());
}

std::optional<Result> readReply(HGLOBAL list, std::string& why) {
    BlockLock l(list);
    if (!l) {
        why = "the server's reply cannot be read";
        return std::nullopt;
    }
    ByteView v(l.data(), l.size());
    Result r;
    r.status = static_cast<std::int16_t>(v.le16(0).value_or(0));
    auto count = v.le16(2).value_or(0);
    if (!v.fits(4, 2u * count)) {
        why = "the server's reply list is cut short";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        BlockLock b(toBlock(*v.le16(4 + 2 * i)));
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

bool alive(pid_t pid) {
    int status = 0;
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) return false;
    return ::kill(pid, 0) == 0;
}

}  // namespace

int runTopologyCommand(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a == "--json")
            o.json = true;
        else if ((a == "--playback" || a == "--record") && i + 1 < args.size())
            (a == "--playback" ? o.playback : o.record) = args[++i];
        else if (o.addressText.empty() && parseAddress(a, o.address))
            o.addressText = a;
        else if (o.addressText.empty() && !a.starts_with("--")) {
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
    std::optional<std::pair<HGLOBAL, HWND>> reply;
    RegisterClass({"veltrx topology", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == kReplyMessage && w == static_cast<WPARAM>(kClientId)) {
                           reply = {toBlock(LOWORD(l)), toWindow(HIWORD(l))};
                           return 0;
                       }
                       return DefWindowProc(h, m, w, l);
                   }});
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
    auto started = startProgram("pluverin", line);
    if (!started) {
        std::fprintf(stderr, "veltrx topology: the topology server did not start: %s\n",
                     started.error.c_str());
        return 1;
    }
    bool terminal = ::isatty(STDERR_FILENO);
    std::uint64_t begin = currentClock().nowMs(), deadline = begin + kPatienceMs;
    HWND server = kNoWindow;
    bool announced = false;
    int shown = -1;
    while (!reply) {
        if (!alive(started.pid)) break;
        if (!o.playback.empty() && !announced) {
            for (HWND h : FindWindows(kServerClassName))
                if (GetWindowProcess(h) == started.pid) server = h;
            if (server != kNoWindow) announced = PostMessage(server, kReplyMessage, raw(self), 0);
        }
        std::uint64_t now = currentClock().nowMs();
        if (now >= deadline) break;
        if (terminal && int((now - begin) / 1000) != shown) {
            shown = int((now - begin) / 1000);
            std::fprintf(stderr, "\rWaiting for the topology of %s ... %ds", o.addressText.c_str(),
                         shown);
        }
        waitUntil([&] { return reply.has_value(); }, std::min(deadline, now + 200));
    }
    if (terminal && shown >= 0) std::fprintf(stderr, "\r\033[K");
    if (!reply) {
        bool dead = !alive(started.pid);
        if (!dead) ::kill(started.pid, SIGTERM);
        std::fprintf(stderr, "veltrx topology: %s\n",
                     dead ? "the topology server ended without an answer"
                          : "no answer from the topology server");
        return 1;
    }
    int code = 0;
    if (reply->first == kNoBlock) {
        std::fprintf(stderr, "veltrx topology: no map of %s: its modules could not be polled\n",
                     o.addressText.c_str());
        code = 1;
    } else {
        std::string why;
        auto result = readReply(reply->first, why);
        if (!result) {
            std::fprintf(stderr, "veltrx topology: %s\n", why.c_str());
            code = 1;
        } else {
            if (o.json)
                printJson(o, *result);
            else
                printPlain(o, *result);
            if (result->status != 0) {
                std::fprintf(stderr, "veltrx topology: the map is incomplete: %s (%d)\n",
                             topoErrorText(result->status), result->status);
                code = 1;
            }
        }
    }
    PostMessage(reply->second, WM_CLOSE, 0, 0);
    // Nothing announces the server's end: look again every tenth of a second.
    for (std::uint64_t end = currentClock().nowMs() + 10'000;
         alive(started.pid) && currentClock().nowMs() < end;)
        waitUntil([&] { return !alive(started.pid); }, currentClock().nowMs() + 100);
    DestroyWindow(self);
    closeMessaging();
    return code;
}

}  // namespace veltrx::cli
