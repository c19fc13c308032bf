// The server window: the client's one request, the representatives, the reply.
#include "topology_server/server.h"

#include <cstring>
#include <utility>

#include "platform/core/diagnostics.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "topology_server/fn_map.h"
#include "topology_server/seg_map.h"
#include "topology_server/trace.h"
#include "topology_server/work_file.h"
#include "translator/translator.h"

namespace veltrx::topo {

Server& server() {
    static Server s;
    return s;
}

namespace {

constexpr unsigned kStepTimerMs = 100;

void box(HWND owner, const char* text) {
    messageBox(raw(owner), text, kCaption, MB_ICONSTOP);
}

// Handle i of a reply list; false when the list cannot hold it.
bool putListHandle(const MutableByteView& list, std::size_t i, HGLOBAL h) {
    auto* slot = list.record<LeUint16>(kReplyHandlesOffset + 2 * i);
    if (slot) *slot = raw(h);
    return slot != nullptr;
}

std::uint16_t listHandle(ByteView list, std::size_t i) {
    return list.le16(kReplyHandlesOffset + 2 * i).value_or(0);
}

}  // namespace

void Server::postReply(HGLOBAL list) {
    if (replied_) return;
    HWND client = toWindow(line.clientWindow);
    if (!IsWindow(client)) {
        vFreeReplyList();
        return;
    }
    replied_ = PostMessage(client, line.clientMessage, static_cast<WPARAM>(line.clientId),
                           MAKELPARAM(raw(list), raw(window)));
}

bool Server::bInitTimerAndAPITable() {
    // A fresh request table and step timer for every representative.
    handlers_.bDestroyAPITable();
    iTimerControl(window, 0, {}, 16, 3);
    while (iTimerControl(
               window, kStepTimerMs, [this](HWND, UINT, UINT, std::uint32_t) { onTimer(); }, 0,
               1) == 0) {
        if (messageBox(raw(window), "No Timer", "Error", MB_ICONEXCLAMATION | MB_RETRYCANCEL) !=
            IDRETRY)
            return false;
    }
    return true;
}

void Server::onClientMessage(WPARAM sender) {
    if (line.mode == ServerMode::Playback) {
        if (sender != 0) playbackSender = toWindow(sender);
        if (!IsWindow(playbackSender)) {
            DestroyWindow(window);
            return;
        }
    }
    if (!bInitTimerAndAPITable()) {
        if (xltrWindow != kNoWindow) iDeInitTranslator();
        DestroyWindow(window);
        return;
    }
    if (line.mode == ServerMode::Playback && !candroseStarted_) {
        // The player answers the translator requests; it announces its window with a
        // start message of its own.
        auto started = startProgram("candrose", {strprintf("-m%u", line.clientMessage),
                                                 strprintf("-c%u", raw(window)), "-y" + line.file});
        if (!started) {
            DestroyWindow(window);
            return;
        }
        candroseStarted_ = true;
        return;
    }
    if (!discoveryStarted_) {
        auto started = startProgram(
            "kelmira2", {"-n" + formatAddress(representative()), strprintf("-m%u", WM_REP_LIST),
                         strprintf("-c%u", raw(window))});
        if (started) {
            discoveryStarted_ = waitingForList_ = true;
            return;
        }
        waitingForList_ = false;
        discoveryStarted_ = true;
        if (!bGetFNMapData()) vNextRepNMM();
        return;
    }
    if (waitingForList_) return;
    if (!bGetFNMapData()) vNextRepNMM();
}

void Server::onRepList(HWND sender, HGLOBAL list) {
    if (!waitingForList_) {
        PostMessage(sender, WM_CLOSE, 0, 0);
        return;
    }
    {
        BlockLock lock(list);
        if (lock) {
            ByteView v = lock.view();
            for (std::size_t i = 0; i < kHandleListSize; ++i) {
                auto a = v.read<NETADDRESS>(i * sizeof(NETADDRESS));
                if (!a || isNull(*a)) break;
                lpRepNMMList[i] = *a;
                trace().at(4, "Rep Ip " + formatAddress(*a) + " \r\n");
                lpRepNMMList[i + 1] = {};
                auto next = v.read<NETADDRESS>((i + 1) * sizeof(NETADDRESS));
                if (i < kHandleListSize - 1 && next && sameAddress(*next, lpRepNMMList[i])) break;
            }
        }
    }
    PostMessage(sender, WM_CLOSE, 0, 0);
    waitingForList_ = false;
    if (!bGetFNMapData()) vNextRepNMM();
}

OwnedBlock Server::buildRequest(std::uint16_t code, const NETADDRESS& target) const {
    auto request = OwnedBlock::alloc(kShareableFlags, sizeof(stAPPREQUEST));
    BlockLock lock(request);
    auto* r = lock.record<stAPPREQUEST>(0);
    if (!r) return {};
    r->hwndServer = raw(window);
    r->clientId = static_cast<std::uint16_t>(line.clientId);
    r->requestCode = code;
    r->word17 = 1;
    r->word19 = 1;
    r->word21 = 0;
    r->timeout = line.timeoutMs;
    std::memcpy(r->community, line.community.data(),
                std::min(line.community.size(), kMaxCommunityText));
    r->repNMM = representative();
    r->target = target;
    return request;
}

bool Server::bGetFNMapData() {
    if (isNull(representative())) return false;
    const auto key = RequestKey::of(representative());
    OwnedBlock request = buildRequest(TH_REQ_FNMAP, representative());
    if (!request) {
        box(window, "GlobalAlloc() failed");
        return false;
    }
    if (!handlers_.requests().bSaveAPPRequestInAPITable(request.get(), key)) {
        box(window, "bSaveAPPRequestInAPITable() failed");
        return false;
    }
    HWND h = handlers_.hCreateETHWindow(representative());
    if (h == kNoWindow) {
        box(window, "hCreateETHWindow() failed");
        handlers_.requests().bRemoveAPITableEntry(key);
        return false;
    }
    if (!PostBlock(h, WM_TH_REQUEST, 0, request)) {
        box(window, "PostMessage() failed");
        handlers_.requests().bReleaseTHWindowInAPITable(key);
        return false;
    }
    return true;
}

int Server::iGetSegmentData(const NETADDRESS& segment) {
    const auto key = RequestKey::of(representative());
    OwnedBlock request = buildRequest(TH_REQ_SEGMAP, segment);
    if (!request) {
        box(window, "GlobalAlloc() failed in iGetSegmentData()");
        return -1;
    }
    const char* failure = nullptr;
    HWND h = kNoWindow;
    if (!handlers_.requests().bSaveAPPRequestInAPITable(request.get(), key))
        failure = "bSaveAPPRequestInAPITable() failed";
    else if ((h = handlers_.hCreateETHWindow(representative())) == kNoWindow)
        failure = "hCreateETHWindow() failed";
    else if (!std::filesystem::exists(workFilePath(representative()))) {
        messageBox(0, "Failed to open work file", kCaption, MB_ICONSTOP);
        failure = "bCheckETHDiskData() failed";
    } else if (!PostBlock(h, WM_TH_REQUEST, 0, request))
        failure = "PostMessage() failed";
    if (!failure) return 1;
    box(window, failure);
    handlers_.requests().bReleaseTHWindowInAPITable(key);
    return -1;
}

void Server::vProcessTHReply(OwnedBlock h) {
    trace().at(1, strprintf("++ vProcessTHReply(), ETH handle %u\n\r", raw(h.get())));
    std::uint8_t status = 0;
    {
        BlockLock lock(h);
        if (!lock) return;
        // A block too short for its status byte is no answer of a handler: a failed map.
        status = lock.view().u8(offsetof(stAPPREQUEST, status)).value_or(TOPO_ERR_NO_TOPOLOGY);
    }
    if (!replyList_)
        vProcessFNMapReply(std::move(h), status);
    else
        vProcessSegmentMapReply(std::move(h), status);
}

void Server::vProcessFNMapReply(OwnedBlock h, std::uint8_t status) {
    record.close();  // recording covers the FN phase only
    auto& fnHandle = fnHandles_[static_cast<std::size_t>(current_)];
    if (status != 0) {
        fnFailure_ = status;
        fnHandle.reset();
        vNextRepNMM();
        return;
    }
    std::optional<FNMap> map;
    {
        BlockLock lock(h);
        map = readFNMap(lock.view());
        if (trace().level >= 1) trace().write(gdhDumpFNMapResponse(lock.view()));
    }
    if (trace().level > 0) {
        trace().close();
        auto name = traceFileName(representative(), ".ESG", traceByInstance, instance);
        if (!trace().open(name)) {
            box(kNoWindow, "Failed to create SEG log file");
            trace().level = 0;
        }
    }
    std::size_t segments = map ? map->segments.size() : 0;
    replyList_ = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(2 * (segments + 3)));
    if (!replyList_) {
        box(kNoWindow, "GlobalAlloc() failed for FN response buffer");
        {
            BlockLock lock(h);
            if (auto* head = lock.record<stTOPOREPLYLIST>(0)) {
                head->status = -1;
                head->count = 0;
            }
        }
        // The response itself, read as a list with no handles, is the reply; it stays in
        // the handle list, which frees it with the others.
        fnHandle = std::move(h);
        postReply(fnHandle.get());
        return;
    }
    {
        BlockLock list(replyList_);
        auto v = list.bytes();
        // A map that shows modules which never answered is incomplete.
        if (map && !map->unanswered.empty()) replyStatus_ = TOPO_ERR_NMM_NO_RESPONSE;
        if (auto* head = v.record<stTOPOREPLYLIST>(0); head && putListHandle(v, 0, h.get())) {
            head->count = 1;
            head->status = replyStatus_;
        }
    }
    fnResponse_ = h.get();
    fnHandle = std::move(h);
    segmentsLeft_ = static_cast<int>(segments);
    segmentCursor_ = 0;
    if (!startNextSegment()) finishRepresentative();
}

void Server::vProcessSegmentMapReply(OwnedBlock h, std::uint8_t status) {
    {
        BlockLock lock(h);
        if (lock) {
            std::function<bool(const NETADDRESS&, std::uint8_t*)> oids;
            if (chassis.hasLists())
                oids = [this](const NETADDRESS& a, std::uint8_t* oid) {
                    return chassis.chassisOid(a, oid);
                };
            vFillSegmentMapOidTypes(lock.bytes(), oids);
            if (trace().level >= 2) trace().write(gdhDumpSegMapResponse(lock.view()));
        }
    }
    {
        BlockLock list(replyList_);
        if (!list) {
            box(kNoWindow, "Can't unlock handle of topology client response");
            postReply(kNoBlock);
            return;
        }
        auto v = list.bytes();
        auto* head = v.record<stTOPOREPLYLIST>(0);
        if (status == 0) {
            // A response that the list cannot name is freed with h.
            if (head && putListHandle(v, head->count, h.get())) {
                head->count = static_cast<std::uint16_t>(head->count + 1);
                segmentHandles_.push_back(std::move(h));
            }
        } else {
            replyStatus_ = status;
            if (head) head->status = replyStatus_;
        }
    }
    --segmentsLeft_;
    ++segmentCursor_;
    if (!startNextSegment()) finishRepresentative();
}

bool Server::startNextSegment() {
    // The next segment with a name; one that cannot be asked counts as served with
    // the error in the list's status.
    while (segmentsLeft_ > 0) {
        std::optional<FNMap> map;
        {
            BlockLock fn(fnResponse_);
            if (fn) map = readFNMap(fn.view());
        }
        if (!map || segmentCursor_ >= map->segments.size()) {
            segmentsLeft_ = 0;
            break;
        }
        NETADDRESS name = map->segments[segmentCursor_].name;
        if (!isNull(name)) {
            if (iGetSegmentData(name) == 1) return true;
            replyStatus_ = TOPO_ERR_INIT;
            BlockLock list(replyList_);
            if (auto* head = list.record<stTOPOREPLYLIST>(0)) head->status = replyStatus_;
        }
        --segmentsLeft_;
        ++segmentCursor_;
    }
    return false;
}

void Server::finishRepresentative() {
    {
        BlockLock list(replyList_);
        ByteView v = list.view();
        if (auto head = v.read<stTOPOREPLYLIST>(0)) {
            trace().at(1, strprintf("++ vProcessTHReply(), all done, handle to client=%u,\n",
                                    raw(replyList_.get())));
            trace().at(1, strprintf("++   status=%d, %u handles inside,\n", int(head->status.get()),
                                    head->count.get()));
            for (std::size_t i = 0; i < head->count; ++i)
                trace().at(1, strprintf("++   %u\n", listHandle(v, i)));
        }
    }
    removeSegmentWorkFile();
    vNextRepNMM();
}

void Server::removeSegmentWorkFile() {
    if (segmentWorkFile.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(segmentWorkFile, ignored);
    segmentWorkFile.clear();
}

void Server::vNextRepNMM() {
    int count = 0;
    for (const auto& r : lpRepNMMList) count += !isNull(r);
    ++current_;
    if (current_ < int(kHandleListSize) && !isNull(representative())) {
        replyList_.reset();  // its handles stay in the lists
        fnResponse_ = kNoBlock;
        segmentsLeft_ = 0;
        segmentCursor_ = 0;
        chassis.vFreeChassisLists();
        SetWindowText(window, formatAddress(representative()));
        PostMessage(window, line.clientMessage, 0, 0);
        return;
    }
    if (count <= 1) {
        postReply(replyList_ ? replyList_.get() : failureList());
        return;
    }
    // The client always gets its reply, also when no map was made.
    postReply(bMergeFNMapResponses() ? replyList_.get() : failureList());
}

HGLOBAL Server::failureList() {
    if (fnFailure_ == 0) return kNoBlock;
    replyList_ = OwnedBlock::alloc(kShareableFlags, sizeof(stTOPOREPLYLIST));
    BlockLock list(replyList_);
    if (auto* head = list.record<stTOPOREPLYLIST>(0)) {
        head->status = fnFailure_;
        head->count = 0;
    }
    return replyList_.get();
}

bool Server::bMergeFNMapResponses() {
    // A representative whose map failed leaves the merged map incomplete.
    std::int16_t status = replyStatus_ ? replyStatus_ : fnFailure_;
    OwnedBlock accumulated;
    for (auto& h : fnHandles_) {
        if (!h) continue;
        if (!accumulated) {
            accumulated = std::move(h);
            continue;
        }
        std::optional<Bytes> merged;
        {
            BlockLock a(accumulated), b(h);
            if (a && b) merged = mergeFNMaps(a.view(), b.view());
        }
        if (!merged) {
            status = TOPO_ERR_TABLE_OVERFLOW;
            continue;  // the map that does not fit stays out of the merge
        }
        auto next =
            OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(merged->size() + 83));
        {
            BlockLock lock(next);
            if (!lock || !lock.bytes().put(0, ByteView(merged->data(), merged->size()))) {
                status = TOPO_ERR_TABLE_OVERFLOW;
                continue;
            }
        }
        h.reset();
        accumulated = std::move(next);
    }
    if (!accumulated) {
        replyList_.reset();
        return false;
    }
    HGLOBAL merged = accumulated.get();
    fnHandles_[0] = std::move(accumulated);
    if (trace().level > 0) {
        std::size_t last = 0;
        while (last < kRepListSize && !isNull(lpRepNMMList[last])) ++last;
        auto name = traceFileName(lpRepNMMList[std::min(last, kRepListSize - 1)], ".EFN",
                                  traceByInstance, instance);
        if (!trace().open(name)) {
            box(kNoWindow, "Failed to create log file");
            return false;
        }
        BlockLock a(merged);
        trace().write(gdhDumpFNMapResponse(a.view()));
        trace().close();
    }
    replyList_ = OwnedBlock::alloc(kShareableFlags,
                                   static_cast<std::uint32_t>(2 * (segmentHandles_.size() + 3)));
    BlockLock list(replyList_);
    auto v = list.bytes();
    auto* head = v.record<stTOPOREPLYLIST>(0);
    if (!head || !putListHandle(v, 0, merged)) return false;
    head->status = status;
    head->count = static_cast<std::uint16_t>(segmentHandles_.size() + 1);
    for (std::size_t i = 0; i < segmentHandles_.size(); ++i)
        putListHandle(v, i + 1, segmentHandles_[i].get());
    return true;
}

void Server::vFreeReplyList() {
    // Every block that the list names is held by one of the handle lists.
    replyList_.reset();
    for (auto& h : fnHandles_) h.reset();
    segmentHandles_.clear();
}

LRESULT Server::LENETTOPOSERVERPROC(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == shutdownMessage && shutdownMessage != 0) {
        DestroyWindow(h);
        return 0;
    }
    if (message == line.clientMessage) {
        onClientMessage(wParam);
        return 0;
    }
    switch (message) {
        case WM_DESTROY:
            iTimerControl(h, 0, {}, 16, 3);
            if (xltrWindow != kNoWindow) iDeInitTranslator();
            xltrWindow = kNoWindow;
            if (line.mode == ServerMode::Playback && IsWindow(playbackSender))
                PostMessage(playbackSender, WM_CLOSE, 0, 0);
            handlers_.destroyAll();
            vFreeReplyList();
            removeSegmentWorkFile();
            trace().close();
            record.close();
            PostQuitMessage(0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(h);
            return 0;
        case WM_QUERYOPEN:
            return 0;
        case WM_REP_LIST:
            onRepList(toWindow(wParam), toBlock(LOWORD(lParam)));
            return 0;
        case WM_TH_REPLY:
            vProcessTHReply(OwnedBlock(toBlock(LOWORD(lParam))));
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

void Server::onTimer() {
    // A client that is gone can neither take the reply nor close the server: nobody
    // would end it.
    if (!IsWindow(toWindow(line.clientWindow))) {
        DestroyWindow(window);
        return;
    }
    handlers_.E_TIMERPROCESSPROC();
}

void Server::bRegisterClasses() {
    RegisterClass({kServerClass, [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                       return LENETTOPOSERVERPROC(h, m, w, l);
                   }});
    RegisterClass({kHandlerClass, [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                       return handlers_.E_TOPOLOGYHANDLERPROC(h, m, w, l);
                   }});
}

}  // namespace veltrx::topo
