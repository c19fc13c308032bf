// The flow of one request through the translator: prepared and sent, answered or timed
// out, and completed back to its requester.
#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/core/requestid.h"
#include "platform/core/text.h"
#include "translator/engine.h"
#include "translator/pdu_builder.h"

namespace veltrx::xltr {

int Engine::send(HGLOBAL block) {
    BlockLock lock(block);
    const auto* header = lock.record<stXLTR_REQUEST>();
    if (!header || header->xr_version != 1) return -1;
    return PostMessage(window_, WM_XLTR_REQUEST, 0, raw(block)) ? 0 : -1;
}

void Engine::onRequest(HGLOBAL h) {
    if (h == kNoBlock) return;
    if (work_.busy != Busy::Idle) {
        HWND reply = kNoWindow;
        bool answerable = false;
        {
            BlockLock lock(h);
            if (auto* header = lock.record<stXLTR_REQUEST>()) {
                header->xr_status = XS_BUSY;
                reply = toWindow(header->xr_hwndReply);
                answerable = true;
            }
        }
        OwnedBlock busy(h);  // ours since its post; one without its header names nobody
        if (!answerable) return;
        ++work_.counters.skippedWhileBusy;
        PostBlock(reply, WM_XLTR_REPLY, 0, busy);  // freed when nobody is there to own it
        return;
    }
    work_.busy = Busy::Request;
    iProcessRequest(h);
    work_.busy = Busy::Idle;
}

int Engine::lockRequest(HGLOBAL h, LockedRequest& r, bool reply) {
    r.handle = h;
    r.block = std::make_unique<BlockLock>(h);
    auto* header = r.block->record<stXLTR_REQUEST>();
    if (!header) {
        r.block.reset();
        return -XS_LOCK;
    }
    RequestContext& c = r.ctx;
    c = RequestContext{};
    c.options = &options_;
    c.block = r.block->bytes();
    c.header = header;
    c.headerSize = headerSize(*c.header);
    if (c.block.size() < c.headerSize) return -XS_LOCK;
    std::uint16_t service = c.header->xr_service;
    // The template: inline, the requester's template block, else the template library.
    if (service & kInlineTemplateBit) {
        auto steps = *c.block.sub(c.headerSize, c.block.size() - c.headerSize);
        c.tmpl = ServiceTemplate(steps, steps.view(), true);
        c.inlineTemplate = true;
    } else if (c.headerSize == kShortHeaderSize && c.header->xr_template != 0) {
        r.templateBlock = std::make_unique<BlockLock>(toBlock(c.header->xr_template));
        if (!*r.templateBlock) return -XS_LOCK;
        MutableByteView t = r.templateBlock->bytes();
        c.tmpl = ServiceTemplate(t, t.view(), true);
    } else {
        if (!getTemplate_) return -1;
        const std::uint8_t* steps = nullptr;
        const std::uint8_t* pool = nullptr;
        std::uint32_t stepsSize = 0, poolSize = 0;
        int rc = getTemplate_(1, service, &steps, &stepsSize, &pool, &poolSize);
        if (rc < 0) return rc;
        if (!steps || !pool) return -1;
        c.tmpl = ServiceTemplate(MutableByteView(const_cast<std::uint8_t*>(steps), stepsSize),
                                 ByteView(pool, poolSize), false);
    }
    if (int rc = readTemplateHeader(c, reply); rc < 0) return rc;
    if (c.headerSize == kShortHeaderSize) c.header->xr_paramSize = c.paramSize;
    return locateValues(r);
}

int Engine::locateValues(LockedRequest& r) {
    RequestContext& c = r.ctx;
    r.data.reset();
    bool fixed = c.header->xr_fixedBuf != 0;
    HGLOBAL data = toBlock(c.header->xr_hData);
    bool useData = false;
    switch (c.operation) {
        case XOP_SET:
            if (!fixed) return -XS_NO_VALUE_AREA;
            useData = data != kNoBlock;
            break;
        case XOP_TRAP:
            if (!fixed) return -XS_NO_VALUE_AREA;
            break;
        case XOP_GETNEXT:
            return 0;  // its values go to a block of their own
        default:
            // Gets and walks: an unfixed block is re-allocated when it needs its area; a
            // walk's re-allocated block holds its area inline from then on.
            if (!fixed) {
                if (auto area = inlineValueArea(c); area && isWalk(c.operation)) c.values = *area;
                return 0;
            }
            useData = data != kNoBlock;
    }
    if (useData) {
        r.data = std::make_unique<BlockLock>(data);
        if (!*r.data) return -XS_LOCK;
        auto area = r.data->bytes().sub(0, c.header->xr_bufSize);
        c.values = area ? *area : r.data->bytes();
        return 0;
    }
    auto area = inlineValueArea(c);
    if (!area) return -XS_AREA_FULL;  // the block is smaller than its header says
    c.values = *area;
    return 0;
}

int Engine::reallocate(LockedRequest& r) {
    RequestContext& c = r.ctx;
    std::size_t keep = c.headerSize + c.paramSize;
    std::size_t size = keep + c.header->xr_bufSize;
    OwnedBlock block = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
    if (!block) return -XS_NO_MEMORY;
    {
        BlockLock to(block);
        if (!to) return -XS_LOCK;
        std::memcpy(to.data(), r.block->data(), std::min(keep, r.block->size()));
    }
    OwnedBlock previous(r.handle);
    HGLOBAL old = previous.get();
    r = LockedRequest{};
    previous.reset();
    HGLOBAL fresh = block.release();  // the request's block from now on, wherever it goes
    for (stXLTR_PENDING& e : work_.pending)
        if (e.block == old) e.block = fresh;
    int rc = lockRequest(fresh, r, false);
    if (rc == 0 && !r.ctx.values.data()) {
        auto area = inlineValueArea(r.ctx);
        if (!area) return -XS_AREA_FULL;
        r.ctx.values = *area;
    }
    return rc;
}

int Engine::sendPdu(LockedRequest& r, stXLTR_PENDING& e, WalkStep step, bool advance) {
    std::uint32_t id = dwNextRequestId();
    snmp::Message m;
    if (int rc = iBuildPdu(r.ctx, work_.current, id, step, m); rc < 0) return rc;
    if (advance && e.walk &&
        std::equal(m.pdu.varbinds.begin(), m.pdu.varbinds.end(), e.walk->asked.begin(),
                   e.walk->asked.end(),
                   [](const snmp::VarBind& vb, const ObjectId& name) { return vb.name == name; }))
        return -XS_INSTANCE;  // the reply's instance gives the same request again: no progress
    auto bytes = snmp::encode(m);
    if (!bytes) return -XS_ENCODE;
    bool outOfBand = false;
    const NETADDRESS& target = r.ctx.header->xr_agent;
    if (stacks_.send(raw(window_), id, target, *bytes, outOfBand) < 0) return -XS_SEND;
    if (outOfBand) r.ctx.header->xr_path = 2;
    if (e.walk) {
        e.walk->asked.clear();
        for (const auto& vb : m.pdu.varbinds) e.walk->asked.push_back(vb.name);
    }
    e.requestId = id;
    e.outOfBand = outOfBand;
    e.target = target;
    std::uint16_t defaults = outOfBand ? asyncTicks_ : networkTicks_;
    e.ticks = std::max<std::uint16_t>(defaults,
                                      static_cast<std::uint16_t>(r.ctx.header->xr_timeout / 400));
    return 0;
}

int Engine::sendTrap(LockedRequest& r) {
    HGLOBAL data = toBlock(r.ctx.header->xr_hData);
    if (data == kNoBlock) return -XS_CREATE_PDU;
    BlockLock description(data);
    if (!description) return -XS_CREATE_PDU;
    snmp::Message m;
    if (int rc = buildTrap(r.ctx, description.view(), m); rc < 0) return rc;
    auto bytes = snmp::encode(m);
    if (!bytes) return -XS_ENCODE;
    if (stacks_.sendTrap(r.ctx.header->xr_agent, *bytes) < 0) return -XS_SEND;
    return 0;
}

// A request's block locked with its template and value area, and, unless it is a trap, a
// free entry of the pending table for it.
int Engine::iPrepareRequest(HGLOBAL h, LockedRequest& r, stXLTR_PENDING*& entry) {
    entry = nullptr;
    if (int rc = lockRequest(h, r, false); rc != 0 || r.ctx.operation == XOP_TRAP) return rc;
    HWND reply = toWindow(r.ctx.header->xr_hwndReply);
    for (stXLTR_PENDING& e : work_.pending)
        if (!e.free() && e.replyWindow == reply && e.reqNo == r.ctx.header->xr_reqNo)
            return -XS_DUPLICATE;
    auto it = std::find_if(work_.pending.begin(), work_.pending.end(),
                           [](const stXLTR_PENDING& e) { return e.free(); });
    if (it == work_.pending.end()) return -XS_TABLE_FULL;
    entry = &*it;
    return 0;
}

int Engine::iProcessRequest(HGLOBAL h) {
    LockedRequest r;
    stXLTR_PENDING* entry = nullptr;
    int rc = iPrepareRequest(h, r, entry);
    if (!r.ctx.header) {
        // Nothing can be told to a block without its header: ours since its post, it goes.
        r = LockedRequest{};
        OwnedBlock unanswerable(h);
        return rc;
    }
    stXLTR_REQUEST& header = *r.ctx.header;
    bool trap = r.ctx.operation == XOP_TRAP;
    if (rc == 0 && trap) {
        rc = sendTrap(r);
        complete(r, rc, WM_XLTR_TRAPSENT);
        return rc;
    }
    WalkStep step = WalkStep::None;
    if (rc == 0 && isWalk(r.ctx.operation)) {
        entry->walk.emplace();
        rc = startWalk(r.ctx, *entry->walk);
        if (rc == 0 && header.xr_fixedBuf == 0) rc = reallocate(r);
        if (rc == 0) {
            entry->walk->areaSize = r.ctx.header->xr_bufSize;
            step = WalkStep::First;
        }
    }
    if (rc == 0) {
        entry->replyWindow = toWindow(r.ctx.header->xr_hwndReply);
        entry->reqNo = r.ctx.header->xr_reqNo;
        entry->block = r.handle;
        rc = sendPdu(r, *entry, step);
        if (rc == 0) return 0;  // pending until its reply or time-out
        freeEntry(*entry);
    } else if (entry) {
        freeEntry(*entry);
    }
    complete(r, rc, trap ? WM_XLTR_TRAPSENT : WM_XLTR_REPLY);
    return rc;
}

void Engine::complete(LockedRequest& r, int code, UINT message) {
    OwnedBlock block(r.handle);
    HWND reply = kNoWindow;
    if (r.ctx.header) {
        r.ctx.header->xr_status = static_cast<std::uint8_t>(code < 0 ? -code : code);
        reply = toWindow(r.ctx.header->xr_hwndReply);
    }
    r = LockedRequest{};                  // released before it travels
    PostBlock(reply, message, 0, block);  // freed when nobody is there to own it
}

void Engine::completeEntry(stXLTR_PENDING& e, LockedRequest& r, int code) {
    freeEntry(e);
    complete(r, code, WM_XLTR_REPLY);
}

void Engine::vReadStackPacket(int protocol) {
    PacketSender sender;
    int n =
        stacks_.read(raw(window_), protocol, work_.receive.data(), work_.receive.size(), sender);
    if (n < 0) return;
    vProcessPacket(static_cast<std::size_t>(n), sender);
}

HGLOBAL Engine::putPacket(std::size_t length, const PacketSender& sender) {
    work_.matched = kNoBlock;
    vProcessPacket(length, sender);
    return work_.matched;
}

void Engine::vProcessPacket(std::size_t length, const PacketSender& sender) {
    work_.matched = kNoBlock;
    auto message =
        snmp::decode(ByteView(work_.receive.data(), std::min(length, work_.receive.size())));
    if (!message) {
        ++work_.counters.undecodable;
        return;
    }
    std::uint8_t addressType = sender.address.type == 2 ? 2 : 1;
    if (message->pdu.type == snmp::PduType::GetResponse)
        iProcessResponse(message->pdu, sender);
    else if (message->pdu.type == snmp::PduType::Trap)
        iProcessTrapPdu(*message, addressType, addressType == 2 ? sender.address.value : nullptr);
    else
        ++work_.counters.unexpectedPdus;
}

// A response is the asked agent's only when it comes from the address (and, over IP, the
// port) that the request went to; the out-of-band line carries only its own requests.
bool Engine::askedAgent(const stXLTR_PENDING& e, const PacketSender& sender) const {
    if (e.outOfBand || sender.address.type == 0) return e.outOfBand && sender.address.type == 0;
    if (sender.address.type != e.target.type) return false;
    std::size_t width = e.target.type == 2 ? 10 : 4;
    if (!std::equal(e.target.value, e.target.value + width, sender.address.value)) return false;
    return e.target.type != 1 || !sender.port || *sender.port == agentPort_;
}

// The pending entry that a response answers, its block locked into r and lockRequest's
// result in rc; null when the response is dropped.
stXLTR_PENDING* Engine::hMatchPending(const snmp::Pdu& pdu, const PacketSender& sender,
                                      LockedRequest& r, int& rc) {
    auto it =
        std::find_if(work_.pending.begin(), work_.pending.end(), [&](const stXLTR_PENDING& e) {
            return !e.free() && e.requestId == static_cast<std::uint32_t>(pdu.requestId);
        });
    if (it == work_.pending.end()) {
        ++work_.counters.unmatchedResponses;
        return nullptr;
    }
    stXLTR_PENDING& e = *it;
    if (!askedAgent(e, sender)) {
        // Someone else answers with a live request id: the request waits for its agent.
        ++work_.counters.foreignResponses;
        std::string from = sender.address.type == 0 ? std::string("the out-of-band line")
                                                    : formatAddress(sender.address);
        if (sender.port) from += strprintf(":%u", *sender.port);
        debugOutput(strprintf("XLTR: response %u from %s dropped: the request went to %s\n",
                              static_cast<std::uint32_t>(pdu.requestId), from.c_str(),
                              formatAddress(e.target).c_str()));
        return nullptr;
    }
    rc = lockRequest(e.block, r, true);
    if (!r.ctx.header) return nullptr;  // dropped; the entry stays
    if (toWindow(r.ctx.header->xr_hwndReply) != e.replyWindow ||
        r.ctx.header->xr_reqNo != e.reqNo) {
        freeEntry(e);  // the block now carries another request
        return nullptr;
    }
    e.ticks = 0;
    return &e;
}

void Engine::iProcessResponse(const snmp::Pdu& pdu, const PacketSender& sender) {
    LockedRequest r;
    int rc = 0;
    stXLTR_PENDING* matched = hMatchPending(pdu, sender, r, rc);
    if (!matched) return;
    stXLTR_PENDING& e = *matched;
    if (rc < 0) {
        work_.matched = e.block;
        if (e.walk) storeRowCount(r.ctx, *e.walk);
        completeEntry(e, r, rc);
        return;
    }
    rc = storeResponse(e, r, pdu);
    work_.matched = r.handle;  // an unfixed get now lies in a block of its own
    if (rc == 1) return;       // a walk goes on
    completeEntry(e, r, rc);
}

int Engine::storeResponse(stXLTR_PENDING& e, LockedRequest& r, const snmp::Pdu& pdu) {
    RequestContext& c = r.ctx;
    if (pdu.errorStatus != 0) {
        if (c.headerSize == kShortHeaderSize)
            c.header->xr_errIndex = static_cast<std::uint8_t>(std::clamp(pdu.errorIndex, 0, 255));
        int status = agentErrorStatus(pdu.errorStatus);
        if (e.walk) {
            int stored = storeRowCount(c, *e.walk);
            if (pdu.errorStatus == 2 && e.walk->rowCount >= 1) return stored;
        }
        return -status;
    }
    switch (c.operation) {
        case XOP_SET: {
            std::vector<std::size_t> objects;
            if (int rc = objectStepList(c, objects); rc < 0) return rc;
            return objects.size() == pdu.varbinds.size() ? 0 : -XS_STEP_KIND;
        }
        case XOP_GET:
            if (c.header->xr_fixedBuf == 0)
                if (int rc = reallocate(r); rc < 0) return rc;
            e.block = r.handle;
            return storeGetResponse(r.ctx, pdu);
        case XOP_GETNEXT:
            return iStoreNextResponse(c, pdu);
        default: {
            if (!e.walk) return -XS_OPERATION;
            int rc = storeWalkResponse(c, pdu, *e.walk);
            if (rc != 1) return rc;
            rc = sendPdu(r, e, WalkStep::Next, true);
            if (rc == 0) return 1;
            storeRowCount(c, *e.walk);
            return rc;
        }
    }
}

// A get-next's values go to a block of their own, which replaces the request's xr_hData.
int Engine::iStoreNextResponse(RequestContext& c, const snmp::Pdu& pdu) {
    std::vector<std::uint8_t> values;
    if (int rc = describeNextResponse(c, pdu, values); rc < 0) return rc;
    OwnedBlock fresh = OwnedBlock::alloc(
        kShareableFlags, static_cast<std::uint32_t>(std::max<std::size_t>(values.size(), 1)));
    if (!fresh) return -XS_NO_MEMORY;
    {
        BlockLock to(fresh);
        if (!to) return -XS_LOCK;
        std::copy(values.begin(), values.end(), to.data());
    }
    OwnedBlock previous(toBlock(c.header->xr_hData));  // replaced by the fresh values
    c.header->xr_hData = raw(fresh.release());
    return 0;
}

}  // namespace veltrx::xltr
