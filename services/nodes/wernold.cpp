#include "services/nodes/wernold.h"

#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/windows.h"
#include "services/devices/karbel.h"
#include "services/nodes/salvekt.h"

namespace veltrx::nodes {
namespace {

constexpr const char* kClass = "WernoldTopology";
constexpr std::size_t kAddressesPerRecord = 1;
constexpr std::size_t kPageBytes = 61280;
constexpr const char* kSource = "wernold";

struct Request {
    NETADDRESS address{};
    std::string community;
    int timeout = 5;
    int state = kTopoPending;
    bool cacheDelivered = false;
    std::unique_ptr<DeviceReader> device;
    DeviceReading reading;
    std::map<Mac, std::unique_ptr<DeviceReader>> hubReaders;
    std::map<Mac, DeviceReading> hubs;
    std::optional<Topology> fresh;
};

struct Service {
    HWND window = kNoWindow;
    std::map<int, std::unique_ptr<Request>> requests;
    std::map<std::string, Topology> cache;  // the last answer, by device
    int next = 1;
};
Service& service() {
    static Service s;
    return s;
}

bool ensureWindow() {
    Service& s = service();
    if (s.window != kNoWindow && IsWindow(s.window)) return true;
    RegisterClass(
        {kClass, [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }});
    s.window = CreateWindow(kClass, "Topology access");
    return s.window != kNoWindow;
}

void complete(Request& r) {
    r.fresh = makeTopology(r.address, r.reading, r.hubs);
    service().cache[formatAddress(r.address)] = *r.fresh;
    r.state = kTopoFresh;
}

void hubRead(int id, const Mac& mac, const DeviceReading& reading) {
    auto& all = service().requests;
    auto it = all.find(id);
    if (it == all.end()) return;
    Request& r = *it->second;
    r.hubs[mac] = reading;
    if (r.hubs.size() == r.hubReaders.size()) complete(r);
}

void deviceRead(int id, const DeviceReading& reading) {
    auto& all = service().requests;
    auto it = all.find(id);
    if (it == all.end()) return;
    Request& r = *it->second;
    r.reading = reading;
    if (!reading.answered) {
        r.state = kTopoFailed;
        return;
    }
    auto known = knownDevices(r.address, reading);
    if (known.empty()) return complete(r);
    for (const auto& [mac, address] : known) {
        char community[kMaxCommunity + 1] = {};
        std::int16_t timeout = 0;
        bGetAccessParams(&address, 0, kReadAccess, community, &timeout);
        Mac m = mac;
        r.hubReaders[mac] = std::make_unique<DeviceReader>(
            service().window, address, community, timeout > 0 ? timeout : r.timeout,
            [id, m](const DeviceReading& hub) { hubRead(id, m, hub); });
    }
}

void fillRecord(stTOPO_RECORD& rec, const NodeInfo& n, std::uint16_t segmentType) {
    rec.recordKey = n.recordKey;
    rec.boxKey = n.recordKey;
    std::memcpy(rec.nodeMac, n.mac.data(), 6);
    std::memcpy(rec.hubMac, n.hubMac.data(), 6);
    rec.portKey = static_cast<std::uint32_t>(n.source);
    rec.portKey2 = segmentType;
    rec.slot = n.slot;
    rec.port = n.port;
    rec.interfaceByte = interfaceByteOf(n.interfaceIndex);
    rec.interfaceIndex = n.interfaceIndex;
    rec.nodeKind = n.kind;
    rec.activity = n.activity;
    if (n.queryKey != 0) {
        rec.queryKey[0] = n.queryKey;
        rec.queryKey[1] = n.queryKey;
        rec.queryKey[2] = n.queryKey;
    }
    rec.symbol.assign(n.symbol);
    if (n.box) {
        rec.name.assign(std::string_view(n.name).substr(0, kBoxNameLimit));
        markBox(rec);
    } else {
        rec.name.assign(n.name);
    }
    if (!n.slotWord.empty()) rec.formatter = hMakeFieldFormatter(n.slotWord, n.portWord);
}

}  // namespace

HGLOBAL hBuildTopoReply(const Topology& t, int recordsPerPage) {
    std::size_t size = topoRecordSize(kAddressesPerRecord);
    std::size_t perPage =
        recordsPerPage > 0 ? static_cast<std::size_t>(recordsPerPage) : kPageBytes / size;
    std::size_t count = t.nodes.size();
    std::vector<OwnedBlock> pages;
    for (std::size_t first = 0; first < count; first += perPage) {
        std::size_t here = std::min(perPage, count - first);
        OwnedBlock& page = pages.emplace_back(
            OwnedBlock::tracked(GHND, static_cast<std::uint32_t>(here * size), kSource, __LINE__));
        BlockLock b(page);
        for (std::size_t k = 0; k < here; ++k) {
            const NodeInfo& n = t.nodes[first + k];
            auto* rec = b.record<stTOPO_RECORD>(k * size);
            auto* address = b.record<NETADDRESS>(k * size + sizeof(stTOPO_RECORD));
            if (!rec || !address) return kNoBlock;
            fillRecord(*rec, n, static_cast<std::uint16_t>(t.type));
            *address = n.address;
        }
    }
    OwnedBlock head = OwnedBlock::tracked(
        GHND, static_cast<std::uint32_t>(sizeof(stTOPO_REPLY) + 2 * pages.size()), kSource,
        __LINE__);
    BlockLock h(head);
    auto* reply = h.record<stTOPO_REPLY>();
    if (!reply) return kNoBlock;
    reply->count = static_cast<std::uint16_t>(count);
    reply->ringNumber = t.ringNumber;
    reply->speedCode = t.speedCode;
    reply->segmentType = static_cast<std::uint16_t>(t.type);
    auto seconds = static_cast<std::uint64_t>(std::time(nullptr));
    reply->timeStamp = static_cast<std::uint32_t>(seconds + 2209075200ull);
    reply->interfaceByte = interfaceByteOf(t.interfaceIndex);
    reply->interfaceIndex = t.interfaceIndex;
    reply->slotByte = t.slotByte;
    reply->addressCount = static_cast<std::uint16_t>(kAddressesPerRecord);
    // The reply owns its pages from here on: vFreeTopoReply frees them with it.
    for (std::size_t p = 0; p < pages.size(); ++p)
        if (h.bytes().putLe16(sizeof(stTOPO_REPLY) + 2 * p, raw(pages[p].get())))
            (void)pages[p].release();
    return head.release();
}

void vFreeTopoReply(HGLOBAL reply) {
    OwnedBlock head(reply);
    std::vector<OwnedBlock> pages;
    BlockLock h(head);  // unlocked before its pages and then the reply go
    if (h.size() >= sizeof(stTOPO_REPLY)) {
        std::size_t count = (h.size() - sizeof(stTOPO_REPLY)) / 2;
        for (std::size_t p = 0; p < count; ++p)
            if (auto page = h.view().le16(sizeof(stTOPO_REPLY) + 2 * p); page && *page != 0)
                pages.emplace_back(toBlock(*page));
    }
}

}  // namespace veltrx::nodes

using namespace veltrx;
using namespace veltrx::nodes;

int iStartTopologyRequest(int version, int kind, int timeoutSeconds, HGLOBAL request) {
    if (version != 2 || (kind & 0xFF) < 1 || (kind & 0xFF) > 2 || !ensureWindow()) return -1;
    auto r = std::make_unique<Request>();
    {
        BlockLock b(request);
        const auto* q = b.view().record<stTOPO_REQUEST>(0);
        if (!q) return -1;
        r->address = q->address;
        r->community = std::string(q->community.view());
        r->timeout = q->timeout != 0 ? static_cast<int>(q->timeout.get()) : timeoutSeconds;
    }
    if (!bIsNetAddressValid(&r->address)) return -1;
    Service& s = service();
    int id = s.next;
    s.next = s.next == 0x7FFF ? 1 : s.next + 1;
    Request& held = *r;
    s.requests[id] = std::move(r);
    held.device = std::make_unique<DeviceReader>(
        s.window, held.address, held.community, std::max(held.timeout, 1),
        [id](const DeviceReading& reading) { deviceRead(id, reading); });
    return id;
}

HGLOBAL iGetTopologyResult(int handle, int* state) {
    auto& all = service().requests;
    auto it = all.find(handle);
    if (it == all.end()) {
        if (state) *state = kTopoFailed;
        return kNoBlock;
    }
    Request& r = *it->second;
    HGLOBAL reply = kNoBlock;
    int now = r.state;
    if (r.state == kTopoFresh) {
        reply = hBuildTopoReply(*r.fresh);
        if (reply == kNoBlock) now = kTopoFailed;
    } else if (r.state == kTopoPending && !r.cacheDelivered) {
        auto cached = service().cache.find(formatAddress(r.address));
        if (cached != service().cache.end()) {
            r.cacheDelivered = true;
            reply = hBuildTopoReply(cached->second);
            if (reply != kNoBlock) now = kTopoCached;
        }
    }
    if (state) *state = now;
    // A request ends with its last answer.
    if (now == kTopoFresh || now == kTopoFailed) all.erase(it);
    return reply;
}

char cGetTopologyState(int handle) {
    auto& all = service().requests;
    auto it = all.find(handle);
    if (it == all.end()) return static_cast<char>(kTopoFresh);
    int s = it->second->state;
    return static_cast<char>(s == kTopoFresh || s == kTopoFailed ? kTopoFresh : s);
}

void vEndTopologyRequest(int handle) {
    service().requests.erase(handle);
}
