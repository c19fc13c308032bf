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
#include "topology_server/topology_handler.h"
#include "topology_server/trace.h"
#include "topology_server/work_file.h"
#include "translator/request_block.h"

namespace veltrx::topo {

namespace {

// Returns a copy, so callers can use the fields without holding the lock.
std::optional<stAPPREQUEST> readRequest(const OwnedBlock& h) {
    BlockLock lock(h);
    return lock.view().read<stAPPREQUEST>(0);
}

StepTrace stepTrace() {
    if (trace().level == 0 || !trace().isOpen()) return {};  // no dumps made for nobody
    return [](int level, const std::string& text) { trace().at(level, text); };
}

// A response of size bytes: the request's 288-byte header, stamped as a response.
OwnedBlock bAllocTHResponse(const OwnedBlock& request, std::uint32_t size) {
    auto response = OwnedBlock::alloc(kShareableFlags, size);
    BlockLock out(response);
    BlockLock in(request);
    auto r = in.view().read<stAPPREQUEST>(0);
    auto* head = out.record<stAPPREQUEST>(0);
    if (!r || !head) return {};
    // The copied header brings the request's code and status along, so the response's own values
    // must be written after it. The size field has 16 bits: a response of 70000 bytes is recorded
    // as 4464.
    std::memcpy(out.data(), in.data(), kHeaderSize);
    head->requestCode = r->responseCode;
    head->status = 0;
    head->responseSize = static_cast<std::uint16_t>(size & 0xFFFF);
    return response;
}

// The map head that both responses carry after the header, and the map's body.
bool putMap(const OwnedBlock& response, std::uint32_t creationTime, std::uint8_t count,
            const Bytes& body) {
    BlockLock out(response);
    auto* map = out.record<stMAPHEAD>(kMapHeadOffset);
    if (!map) return false;
    map->creationTime = creationTime;
    map->format = 2;
    map->reserved = 0;
    map->count = count;
    return out.bytes().put(kMapBodyOffset, ByteView(body.data(), body.size()));
}

}  // namespace

Handler* TopologyHandler::handler(HWND h) {
    auto it = handlers_.find(h);
    return it == handlers_.end() ? nullptr : it->second.get();
}

// The windows are asked to close by a posted message, so the request to close does not destroy one
// while the table is being walked.
void TopologyHandler::bDestroyAPITable() {
    requests_.forEachWindow([&](HWND h) {
        if (IsWindow(h)) PostMessage(h, WM_CLOSE, raw(c_.window), 0);
    });
    requests_ = RequestTable{};
}

void TopologyHandler::destroyAll() {
    std::vector<HWND> windows;  // each one's WM_DESTROY takes it out of the map
    for (const auto& [w, th] : handlers_) windows.push_back(w);
    for (HWND w : windows)
        if (IsWindow(w)) DestroyWindow(w);
    handlers_.clear();
}

bool TopologyHandler::bPostTHMessage(HWND w, UINT message, WPARAM wParam) {
    bool posted = PostMessage(w, message, wParam, 0);
    if (!posted) c_.error = TOPO_ERR_POST_MESSAGE;
    return posted;
}

void TopologyHandler::E_TIMERPROCESSPROC() {
    std::vector<HWND> windows;
    requests_.forEachWindow([&](HWND w) { windows.push_back(w); });
    for (HWND w : windows) {
        Handler* th = handler(w);
        if (!th) return;
        // Steps that are due are posted, not run here, so a step that ends its request cannot
        // disturb this walk.
        th->slots.tick([&](std::uint16_t step) { bPostTHMessage(w, WM_TH_STEP, step); });
    }
}

// The last handler window that is still open is destroyed before a new one is made, and its
// WM_DESTROY takes its handler out of the map.
HWND TopologyHandler::hCreateETHWindow(const NETADDRESS& rep) {
    if (lastHandler_ != kNoWindow && IsWindow(lastHandler_)) DestroyWindow(lastHandler_);
    lastHandler_ = kNoWindow;
    HWND w = CreateWindow(kHandlerClass, formatAddress(rep), c_.window);
    if (w == kNoWindow) {
        c_.error = TOPO_ERR_INIT;
        return kNoWindow;
    }
    // The handler is entered after CreateWindow has returned, so a message that arrives during
    // creation finds none; the window procedure therefore has to cope with a null handler.
    handlers_[w] = std::make_unique<Handler>(w, rep, c_.chassis);
    requests_.bSetTHWindowInAPITable(RequestKey::of(rep), w);
    lastHandler_ = w;
    return w;
}

// WM_DESTROY moves the handler to retired_, so th stays usable for the step that called this,
// while handler(th.window) no longer finds it.
void TopologyHandler::vCloseApplication(Handler& th) {
    trace().at(4, "vCloseApplication()/e_thsub\r\n");
    requests_.bReleaseTHWindowInAPITable(RequestKey::of(th.representative));
    DestroyWindow(th.window);
}

// Answers with the request block itself, marked with an error status, instead of a new response.
// An error id of 0 becomes TOPO_ERR_NO_TOPOLOGY, because status 0 is what a successful response
// carries. Without a request there is nothing to send back, and the call just clears the error.
bool TopologyHandler::bFailTHRequest(Handler& th, int errorId) {
    if (!th.request) {
        c_.error = 0;
        return true;
    }
    requests_.bReleaseTHWindowInAPITable(RequestKey::of(th.representative));
    {
        // The lock ends with this scope, before the block is posted to another window.
        BlockLock lock(th.request);
        if (auto* r = lock.record<stAPPREQUEST>(0))
            r->status = static_cast<std::uint8_t>(errorId ? errorId : TOPO_ERR_NO_TOPOLOGY);
    }
    c_.error = 0;
    if (!PostBlock(c_.window, WM_TH_REPLY, 0, th.request)) th.request.reset();
    return true;
}

// Starts the long path: the tables are cleared and the NMM tables asked for. Later replies and
// timed steps carry the request on to bCompleteTopologyTask.
bool TopologyHandler::bProcFNMapRequest(Handler& th) {
    auto r = readRequest(th.request);
    if (!r || !isValid(r->target)) {
        c_.error = TOPO_ERR_BAD_REP_NMM;
        return false;
    }
    th.net.vInitTHTables();
    th.net.fn.reference = th.representative;
    return bGetAllNMMTable(th);
}

// Rebuilds the network from the file that bCompleteTopologyTask wrote for the same representative,
// so a segment map depends on an earlier FN map. The creation time comes from the file too, which
// gives both maps the same stamp.
bool TopologyHandler::bLoadSegmentDataFromDisk(Handler& th) {
    auto work = readWorkFile(workFilePath(th.representative), th.net.fn.capacity);
    if (!work) {
        c_.error = TOPO_ERR_READ_WORK_FILE;
        return false;
    }
    auto& net = th.net;
    net.fn.creationTime = work->creationTime;
    for (std::size_t i = 0; i < work->records.size(); ++i) {
        net.topology[i] = work->records[i];
        // The first record at level 0 becomes the root, and later ones at that level do not
        // replace it.
        if (work->records[i].byLevel == 0 && isNull(net.fn.root))
            net.fn.root = work->records[i].lpIPAddress;
    }
    net.bBuildNMMIDTable(work->records.size());
    if (!bCreateNMMLinkList(net)) {
        c_.error = net.error;
        return false;
    }
    return true;
}

bool TopologyHandler::bProcSegmentRequest(Handler& th) {
    return bLoadSegmentDataFromDisk(th) && bCompleteTHRequest(th);
}

OwnedBlock TopologyHandler::bFillFNMapResponse(Handler& th, const stAPPREQUEST& r) {
    std::vector<NETADDRESS> known;
    if (!isNull(r.knownSegment)) known.push_back(r.knownSegment);
    auto body = bBuildFNMapResponse(th.net, known, stepTrace());
    if (!body) {
        c_.error = th.net.error;
        return {};
    }
    // The computed size may fall short of the real body, which has to fit whole for putMap to
    // succeed. If it gives 1041 bytes and offset plus body need 1100, 1100 are allocated.
    auto size = std::max<std::uint32_t>(
        fnMapResponseSize(th.net), static_cast<std::uint32_t>(kMapBodyOffset + body->bytes.size()));
    auto response = bAllocTHResponse(th.request, size);
    if (!response || !putMap(response, th.net.fn.creationTime, body->bridgeCount, body->bytes))
        return {};
    return response;
}

OwnedBlock TopologyHandler::hFillSegmentMapResponse(Handler& th, const stAPPREQUEST& r) {
    std::uint8_t segment = th.net.byGetAutoSegmentNumber(r.target);
    // An unknown target and one without a segment both give 0. No error id is set here, so with
    // c_.error at 0 the requester gets TOPO_ERR_NO_TOPOLOGY.
    if (segment == 0) return {};
    auto built = bCreateOrvikMap(th.net, segment, boxCounter_, stepTrace());
    if (!built) {
        c_.error = th.net.error;
        return {};
    }
    const auto& entries = *built;
    Bytes body(entries.size() * sizeof(stSEGMAPENTRY));
    // An empty list is left out because its data pointer may be null, which memcpy does not allow
    // even for zero bytes.
    if (!entries.empty()) std::memcpy(body.data(), entries.data(), body.size());
    auto response =
        bAllocTHResponse(th.request, static_cast<std::uint32_t>(kSegMapStartSize + body.size()));
    if (!response ||
        !putMap(response, th.net.fn.creationTime, static_cast<std::uint8_t>(entries.size()), body))
        return {};
    return response;
}

// The response takes its header from the request, so it is built before the request is released.
// When no response can be made the request is kept, because bFailTHRequest sends it back with the
// error. After success the window is gone, and th must not be failed again.
bool TopologyHandler::bCompleteTHRequest(Handler& th) {
    auto r = readRequest(th.request);
    if (!r) return false;
    if (auto* e = requests_.byWindow(th.window)) e->status = th.net.fn.nmmCount;
    OwnedBlock response = r->requestCode == TH_REQ_SEGMAP ? hFillSegmentMapResponse(th, *r)
                                                          : bFillFNMapResponse(th, *r);
    if (!response) return false;
    th.request.reset();
    // The table entry must not go on naming the block that was just released.
    if (auto* e = requests_.byWindow(th.window)) e->request = kNoBlock;
    PostBlock(c_.window, WM_TH_REPLY, 0, response);  // a response not posted goes here
    vCloseApplication(th);
    return true;
}

LRESULT TopologyHandler::E_TOPOLOGYHANDLERPROC(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers retired by an earlier message are held until this point and freed here.
    retired_.clear();
    Handler* th = handler(h);
    switch (message) {
        case WM_TH_REQUEST: {
            // Ownership is taken before any check, so the paths that return early release the
            // block as well.
            OwnedBlock request(toBlock(LOWORD(lParam)));
            if (!th) return 0;
            auto r = readRequest(request);
            std::uint16_t code = r ? r->requestCode.get() : 0;
            if (code != TH_REQ_SEGMAP && code != TH_REQ_FNMAP)
                return DefWindowProc(h, message, wParam, lParam);
            th->request = std::move(request);
            bool ok = code == TH_REQ_SEGMAP ? bProcSegmentRequest(*th) : bProcFNMapRequest(*th);
            // The handler is looked up again because the work may have destroyed its window, and a
            // request that ended that way must not be failed too.
            if (!ok && handler(h)) bFailTHRequest(*th, c_.error);
            return 0;
        }
        case xltr::WM_XLTR_REPLY: {
            OwnedBlock reply(toBlock(LOWORD(lParam)));
            if (th) onXltrReply(*th, std::move(reply));
            return 0;
        }
        case WM_TH_STEP:
            if (th && !onStep(*th, wParam) && handler(h)) bFailTHRequest(*th, c_.error);
            return 0;
        case WM_DESTROY:
            trace().at(4, "bCloseTHWindow()/e_thsub\r\n");
            if (lastHandler_ == h) lastHandler_ = kNoWindow;
            // The handler may be the one whose step destroyed its window: keep it until the
            // step has returned.
            if (auto it = handlers_.find(h); it != handlers_.end()) {
                retired_.push_back(std::move(it->second));
                handlers_.erase(it);
            }
            return 0;
        // Returning 0 keeps a minimised window from being opened.
        case WM_QUERYOPEN:
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

// False makes the caller fail the request. The two send steps report no failure, and an unknown
// step is ignored as if it had succeeded.
bool TopologyHandler::onStep(Handler& th, std::uint16_t step) {
    switch (step) {
        case TH_STEP_GET_ALL_NMM_TABLE:
            return bGetAllNMMTable(th);
        case TH_STEP_GET_ALL_BRIDGE_TABLE:
            return bGetAllBridgeTable(th);
        case TH_STEP_COMPLETE_TOPOLOGY:
            return bCompleteTopologyTask(th);
        case TH_STEP_SEND_NMM_TABLES:
            vSendNMMTableRequests(th);
            return true;
        case TH_STEP_SEND_BRIDGE_TABLES:
            vSendBridgeTableRequests(th);
            return true;
        default:
            return true;
    }
}

void TopologyHandler::onXltrReply(Handler& th, OwnedBlock block) {
    std::uint16_t service = 0;
    {
        // This scope releases the lock before the block is moved on to the function for its
        // service. A reply is recorded before it is processed, up to 65535 bytes of it; a failed
        // write ends the recording, but the reply is still handled.
        BlockLock lock(block);
        if (!lock) return;
        if (c_.line.mode == ServerMode::Record && c_.record.isOpen() &&
            !c_.record.append(std::span<const std::uint8_t>(
                lock.data(), std::min<std::size_t>(lock.size(), 0xFFFF)))) {
            debugOutput("Disk is full\n");
            c_.line.mode = ServerMode::Normal;
        }
        auto head = lock.view().read<xltr::stXLTR_REQUEST>(0);
        if (head) service = head->xr_service;
        if (trace().level >= 2)
            trace().write("-> Got from NMM " +
                          (head ? formatAddress(head->xr_agent) : std::string()));
    }
    bool ok = true;
    switch (service) {
        case SVC_SYS_OBJECT_ID:
            ok = bProcSysObjectId(th, std::move(block));
            break;
        case SVC_NMM_TABLE:
        case SVC_BEXIL_NMM_TABLE:
        case SVC_BEXIL_MS_NMM_TABLE:
            ok = bProcNMMTable(th, std::move(block), service);
            break;
        case SVC_BRIDGE_TABLE:
        case SVC_BEXIL_BRIDGE_TABLE:
        case SVC_BEXIL_MS_BRIDGE_TABLE:
            ok = bProcBridgeTable(th, std::move(block), service);
            break;
        case SVC_BEXIL_AGENT_TABLE:
        case SVC_BEXIL_ATTACHMENT_INFO:
        case SVC_BEXIL_MACADDR:
        case SVC_MS_BEXIL_MACADDR:
        case SVC_BEXIL_SRC_MACADDR_TABLE:
        case SVC_BEXIL_CHASSIS_SERIAL_TYPE:
            // Chassis replies leave ok as it is, so they cannot fail the request from here.
            procChassisReply(std::move(block), service);
            break;
        case SVC_BEXIL_CHASSIS_SERIAL:
        case SVC_IGNORED_4349:
            break;  // an ignored reply is freed
        default:
            trace().at(2, ", unknown data !!!\r\n");
            break;
    }
    if (!ok && handler(th.window)) bFailTHRequest(th, c_.error);
}

// Builds the hierarchy, then has the bridge tables asked for by a timed step, so this call returns
// before that work starts. A failure that left no error id is reported as TOPO_ERR_INTERNAL.
bool TopologyHandler::bBuildFNMapTask(Handler& th) {
    trace().at(2, "----- bBuildFNMapTask()/e_compto ----- entry ---\r\n");
    if (trace().level > 1) trace().write(gdhDumpNMMIDTableData(th.net));
    if (trace().level > 3)
        trace().write(gdhDumpNMMTopologyData(th.net) + gdhDumpNMMAncestData(th.net));
    if (!buildHierarchy(th.net, stepTrace())) {
        c_.error = th.net.error ? th.net.error : TOPO_ERR_INTERNAL;
        return false;
    }
    c_.error = 0;
    th.slots.iAddTHTimerEvent(1, TH_STEP_GET_ALL_BRIDGE_TABLE);
    return true;
}

// The work file is written before the answer goes out, so a segment map request that follows can
// find it; if writing fails, so does the whole request. The topology vector has room for capacity
// plus one records, of which the first nmmCount are saved.
bool TopologyHandler::bCompleteTopologyTask(Handler& th) {
    if (trace().level > 3)
        trace().write("----- bCompleteTopologyTask()/e_compto - entry -\r\n" +
                      gdhDumpSegmentLink(th.net));
    th.net.fn.creationTime = static_cast<std::uint32_t>(std::time(nullptr));
    std::vector<stTH_NMM_TOPDATA> records(th.net.topology.begin(),
                                          th.net.topology.begin() + th.net.fn.nmmCount);
    if (!bWriteSegWorkFile(workFilePath(th.net.fn.reference), th.net.fn.creationTime, records)) {
        c_.error = TOPO_ERR_CREATE_WORK_FILE;
        return false;
    }
    c_.segmentWorkFile = workFilePath(th.net.fn.reference);
    // On success this destroys the handler's window, so nothing after it should start new work on
    // th.
    bool ok = bCompleteTHRequest(th);
    trace().at(4, "----- bCompleteTopologyTask()/e_compto - exit  -\r\n");
    return ok;
}

}  // namespace veltrx::topo
