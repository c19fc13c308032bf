// A handler window: its request, the translator replies that reach it, its timed steps,
// and the way its request ends.
#include <cstring>
#include <ctime>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "topology_server/fn_map.h"
#include "topology_server/hierarchy.h"
#include "topology_server/seg_map.h"
#include "topology_server/server.h"
#include "topology_server/trace.h"
#include "topology_server/work_file.h"
#include "translator/request_block.h"

namespace veltrx::topo {

namespace {

RequestKey keyOf(const NETADDRESS& rep) {
    RequestKey k;
    k.a1 = rep;
    return k;
}

std::optional<stAPPREQUEST> readRequest(HGLOBAL h) {
    BlockLock lock(h);
    if (!lock) return std::nullopt;
    return ByteView(lock.data(), lock.size()).read<stAPPREQUEST>(0);
}

StepTrace stepTrace() {
    if (trace().level == 0 || !trace().isOpen()) return {};  // no dumps made for nobody
    return [](int level, const std::string& text) { trace().at(level, text); };
}

// Builds a response: the request's 288-byte header stamped as a response, the map head
// and the body.
HGLOBAL makeResponse(HGLOBAL request, std::uint32_t minimum, std::uint32_t creationTime,
                     std::uint8_t count, const Bytes& body) {
    std::uint32_t size =
        std::max<std::uint32_t>(minimum, static_cast<std::uint32_t>(kMapBodyOffset + body.size()));
    HGLOBAL h = GlobalAlloc(kShareableFlags, size);
    bool made = false;
    {
        BlockLock out(h);
        BlockLock in(request);
        if (out && in && in.size() >= kHeaderSize) {
            std::memcpy(out.data(), in.data(), kHeaderSize);
            auto v = MutableByteView(out.span());
            auto code = ByteView(in.data(), in.size())
                            .le16(offsetof(stAPPREQUEST, responseCode))
                            .value_or(0);
            *v.record<LeUint16>(offsetof(stAPPREQUEST, requestCode)) = code;
            v.putU8(offsetof(stAPPREQUEST, status), 0);
            *v.record<LeUint16>(offsetof(stAPPREQUEST, responseSize)) =
                static_cast<std::uint16_t>(size & 0xFFFF);
            auto* map = v.record<stMAPHEAD>(kMapHeadOffset);
            map->creationTime = creationTime;
            map->format = 2;
            map->reserved = 0;
            map->count = count;
            made = v.put(kMapBodyOffset, ByteView(body.data(), body.size()));
        }
    }
    if (!made && h != kNoBlock) {
        GlobalFree(h);
        return kNoBlock;
    }
    return h;
}

}  // namespace

Handler* Server::handler(HWND h) {
    auto it = handlers.find(h);
    return it == handlers.end() ? nullptr : it->second.get();
}

HWND Server::createHandlerWindow(const NETADDRESS& rep) {
    if (lastHandler != kNoWindow && IsWindow(lastHandler)) DestroyWindow(lastHandler);
    lastHandler = kNoWindow;
    HWND w = CreateWindow(kHandlerClass, formatAddress(rep), window);
    if (w == kNoWindow) {
        error = TOPO_ERR_INIT;
        return kNoWindow;
    }
    handlers[w] = std::make_unique<Handler>(w, rep, chassis);
    requests.setWindow(keyOf(rep), w);
    lastHandler = w;
    return w;
}

HGLOBAL Server::requestOf(const Handler& th) {
    auto* e = requests.byWindow(th.window);
    return e ? e->request : kNoBlock;
}

void Server::closeHandler(Handler& th) {
    trace().at(4, "vCloseApplication()/e_thsub\r\n");
    requests.releaseWindow(keyOf(th.representative));
    DestroyWindow(th.window);
}

bool Server::failRequest(Handler& th, HGLOBAL request, int errorId) {
    if (request == kNoBlock) {
        error = 0;
        return true;
    }
    requests.releaseWindow(keyOf(th.representative));
    {
        BlockLock lock(request);
        if (lock && lock.size() > offsetof(stAPPREQUEST, status))
            lock.data()[offsetof(stAPPREQUEST, status)] =
                static_cast<std::uint8_t>(errorId ? errorId : TOPO_ERR_NO_TOPOLOGY);
    }
    error = 0;
    if (!PostMessage(window, WM_TH_REPLY, 0, raw(request))) GlobalFree(request);
    return true;
}

bool Server::procFNMapRequest(Handler& th) {
    auto r = readRequest(requestOf(th));
    if (!r || !isValid(r->target)) {
        error = TOPO_ERR_BAD_REP_NMM;
        return false;
    }
    th.net.initTables();
    th.net.fn.reference = th.representative;
    return getAllNMMTable(th);
}

bool Server::procSegmentRequest(Handler& th) {
    auto work = readWorkFile(workFilePath(th.representative), th.net.fn.capacity);
    if (!work) {
        error = TOPO_ERR_READ_WORK_FILE;
        return false;
    }
    auto& net = th.net;
    net.fn.creationTime = work->creationTime;
    for (std::size_t i = 0; i < work->records.size(); ++i) {
        net.topology[i] = work->records[i];
        net.idTable[i] = {};
        net.idTable[i].lpIPAddress = work->records[i].lpIPAddress;
        net.idTable[i].byNMMIndex = static_cast<std::uint8_t>(i);
        if (work->records[i].byLevel == 0 && isNull(net.fn.root))
            net.fn.root = work->records[i].lpIPAddress;
    }
    net.fn.nmmCount = static_cast<std::uint8_t>(work->records.size());
    net.sortIdTable();
    if (!createNMMLinkList(net)) {
        error = net.error;
        return false;
    }
    return completeRequest(th);
}

bool Server::completeRequest(Handler& th) {
    HGLOBAL request = requestOf(th);
    auto r = readRequest(request);
    if (!r) return false;
    if (auto* e = requests.byWindow(th.window)) e->status = th.net.fn.nmmCount;
    HGLOBAL response = kNoBlock;
    if (r->requestCode == TH_REQ_SEGMAP) {
        std::uint8_t segment = th.net.autoSegmentNumber(r->target);
        if (segment == 0) return false;
        auto built = buildSegmentMap(th.net, segment, boxCounter, stepTrace());
        if (!built) {
            error = th.net.error;
            return false;
        }
        const auto& entries = *built;
        Bytes body(entries.size() * sizeof(stSEGMAPENTRY));
        if (!entries.empty()) std::memcpy(body.data(), entries.data(), body.size());
        response =
            makeResponse(request, static_cast<std::uint32_t>(kSegMapStartSize + body.size()),
                         th.net.fn.creationTime, static_cast<std::uint8_t>(entries.size()), body);
    } else {
        std::vector<NETADDRESS> known;
        if (!isNull(r->knownSegment)) known.push_back(r->knownSegment);
        auto body = buildFNMapBody(th.net, known, stepTrace());
        if (!body) {
            error = th.net.error;
            return false;
        }
        response = makeResponse(request, fnMapResponseSize(th.net), th.net.fn.creationTime,
                                body->bridgeCount, body->bytes);
    }
    if (response == kNoBlock) return false;
    GlobalFree(request);
    if (auto* e = requests.byWindow(th.window)) e->request = kNoBlock;
    if (!PostMessage(window, WM_TH_REPLY, 0, raw(response))) GlobalFree(response);
    closeHandler(th);
    return true;
}

LRESULT Server::handlerProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Handler* th = handler(h);
    switch (message) {
        case WM_TH_REQUEST: {
            HGLOBAL request = toBlock(LOWORD(lParam));
            if (!th) {
                GlobalFree(request);
                return 0;
            }
            auto r = readRequest(request);
            bool ok = false;
            if (r && r->requestCode == TH_REQ_SEGMAP)
                ok = procSegmentRequest(*th);
            else if (r && r->requestCode == TH_REQ_FNMAP)
                ok = procFNMapRequest(*th);
            else {
                GlobalFree(request);
                return DefWindowProc(h, message, wParam, lParam);
            }
            if (!ok && handler(h)) failRequest(*th, request, error);
            return 0;
        }
        case xltr::WM_XLTR_REPLY:
            if (th)
                onXltrReply(*th, toBlock(LOWORD(lParam)));
            else
                GlobalFree(toBlock(LOWORD(lParam)));
            return 0;
        case WM_TH_STEP:
            if (th && !onStep(*th, wParam) && handler(h)) failRequest(*th, requestOf(*th), error);
            return 0;
        case WM_DESTROY:
            trace().at(4, "bCloseTHWindow()/e_thsub\r\n");
            if (lastHandler == h) lastHandler = kNoWindow;
            // The handler may be the one whose step destroyed its window: keep it until the
            // step has returned.
            if (auto it = handlers.find(h); it != handlers.end()) {
                retired.push_back(std::move(it->second));
                handlers.erase(it);
            }
            return 0;
        case WM_QUERYOPEN:
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

bool Server::onStep(Handler& th, std::uint16_t step) {
    switch (step) {
        case TH_STEP_GET_ALL_NMM_TABLE:
            return getAllNMMTable(th);
        case TH_STEP_GET_ALL_BRIDGE_TABLE:
            return getAllBridgeTable(th);
        case TH_STEP_COMPLETE_TOPOLOGY:
            return completeTopologyTask(th);
        case TH_STEP_SEND_NMM_TABLES:
            sendNMMTableRequests(th);
            return true;
        case TH_STEP_SEND_BRIDGE_TABLES:
            sendBridgeTableRequests(th);
            return true;
        default:
            return true;
    }
}

void Server::onXltrReply(Handler& th, HGLOBAL block) {
    std::uint16_t service = 0;
    {
        BlockLock lock(block);
        if (!lock) return;
        if (line.mode == ServerMode::Record && record.isOpen() &&
            !record.append(std::span<const std::uint8_t>(
                lock.data(), std::min<std::size_t>(lock.size(), 0xFFFF)))) {
            debugOutput("Disk is full\n");
            line.mode = ServerMode::Normal;
        }
        auto head = ByteView(lock.data(), lock.size()).read<xltr::stXLTR_REQUEST>(0);
        if (head) service = head->xr_service;
        if (trace().level >= 2)
            trace().write("-> Got from NMM " +
                          (head ? formatAddress(head->xr_agent) : std::string()));
    }
    bool ok = true;
    switch (service) {
        case SVC_SYS_OBJECT_ID:
            ok = procSysObjectId(th, block);
            break;
        case SVC_NMM_TABLE:
        case SVC_BEXIL_NMM_TABLE:
        case SVC_BEXIL_MS_NMM_TABLE:
            ok = bProcNMMTable(th, block, service);
            break;
        case SVC_BRIDGE_TABLE:
        case SVC_BEXIL_BRIDGE_TABLE:
        case SVC_BEXIL_MS_BRIDGE_TABLE:
            ok = procBridgeTable(th, block, service);
            break;
        case SVC_BEXIL_AGENT_TABLE:
        case SVC_BEXIL_ATTACHMENT_INFO:
        case SVC_BEXIL_MACADDR:
        case SVC_MS_BEXIL_MACADDR:
        case SVC_BEXIL_SRC_MACADDR_TABLE:
        case SVC_BEXIL_CHASSIS_SERIAL_TYPE:
            procChassisReply(th, block, service);
            break;
        case SVC_BEXIL_CHASSIS_SERIAL:
        case SVC_IGNORED_4349:
            GlobalFree(block);  // an ignored reply is freed
            break;
        default:
            trace().at(2, ", unknown data !!!\r\n");
            GlobalFree(block);
            break;
    }
    if (!ok && handler(th.window)) failRequest(th, requestOf(th), error);
}

bool Server::buildFNMapTask(Handler& th) {
    trace().at(2, "----- bBuildFNMapTask()/e_compto ----- entry ---\r\n");
    if (trace().level > 1) trace().write(dumpIdTable(th.net));
    if (trace().level > 3) trace().write(dumpTopology(th.net) + dumpAncestors(th.net));
    if (!buildHierarchy(th.net, stepTrace())) {
        error = th.net.error ? th.net.error : TOPO_ERR_INTERNAL;
        return false;
    }
    error = 0;
    th.slots.add(1, TH_STEP_GET_ALL_BRIDGE_TABLE);
    return true;
}

bool Server::completeTopologyTask(Handler& th) {
    if (trace().level > 3)
        trace().write("----- bCompleteTopologyTask()/e_compto - entry -\r\n" +
                      dumpSegmentLinks(th.net));
    th.net.fn.creationTime = static_cast<std::uint32_t>(std::time(nullptr));
    std::vector<stTH_NMM_TOPDATA> records(th.net.topology.begin(),
                                          th.net.topology.begin() + th.net.fn.nmmCount);
    if (!writeWorkFile(workFilePath(th.net.fn.reference), th.net.fn.creationTime, records)) {
        error = TOPO_ERR_CREATE_WORK_FILE;
        return false;
    }
    segmentWorkFile = workFilePath(th.net.fn.reference);
    bool ok = completeRequest(th);
    trace().at(4, "----- bCompleteTopologyTask()/e_compto - exit  -\r\n");
    return ok;
}

}  // namespace veltrx::topo
