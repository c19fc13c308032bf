// Polling the modules of a flat network: the sysObjectID of the representative, rounds of
// NMM tables, then rounds of bridge tables, each in batches of 16 a tick; and the one
// function through which every translator request is built and sent.
#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/windows.h"
#include "services/devices/karbel.h"
#include "topology_server/bridges.h"
#include "topology_server/fn_map.h"
#include "topology_server/nmm_tables.h"
#include "topology_server/service_areas.h"
#include "topology_server/topology_handler.h"
#include "topology_server/trace.h"
#include "translator/translator.h"

namespace veltrx::topo {

namespace {

// The trace line of an NMM table request, by its service.
std::string nmmTableRequestLine(std::uint16_t service, const NETADDRESS& nmm, unsigned nmmCount,
                                int bufferSize) {
    const char* form = service == SVC_NMM_TABLE         ? ""
                       : service == SVC_BEXIL_NMM_TABLE ? "Bexil "
                                                        : "Bexil Ms ";
    return strprintf("-- Get %sNMM table from ", form) + formatAddress(nmm) +
           strprintf(", wNumOfNmm=%04x, wBufferSize=%04x\r\n", nmmCount, unsigned(bufferSize));
}

// A round is 40 ticks of 100 ms, so 4 seconds; kTickMs serves only to compare such a span with the
// clock.
constexpr std::int16_t kRoundTicks = 40;
constexpr std::uint64_t kTickMs = 100;
constexpr std::size_t kBatch = 16;
constexpr int kBridgeResultSize = 30720;
constexpr std::uint16_t kTableTimeoutMs = 3000;
// Fewer sub-identifiers than this make bProcSysObjectId reject the answer.
constexpr std::size_t kMinSysObjectIdLength = 9;

// The removal comes first because adding a step that a slot already holds leaves the old time in
// place. Without it the new delay would be ignored.
void reschedule(Handler& th, std::uint16_t step, std::int16_t ticks) {
    th.slots.bRemoveTHTimerEvent(step);
    th.slots.iAddTHTimerEvent(ticks, step);
}

// A second try of the representative's table starts only within a round and a half of
// the first sysObjectID request: it then ends within about two and a half rounds, where a
// silent representative's request ends after two.
bool repTriesAreOver(const FlatNetworkData& fn) {
    // 40 * 100 * 3 / 2 is 6000 ms; at exactly 6000 another try may still start. The time is
    // counted from repAskedAtMs, which bGetAllNMMTable sets.
    return currentClock().nowMs() - fn.repAskedAtMs > kRoundTicks * kTickMs * 3 / 2;
}

// The header fields the handlers still need after the block is unlocked and freed.
struct Reply {
    std::uint8_t status = 0;
    NETADDRESS agent{};
};

std::optional<Reply> replyOf(const BlockLock& lock) {
    // Nothing is returned when the view cannot supply a whole request header; each handler decides
    // for itself what that means.
    auto r = lock.view().read<xltr::stXLTR_REQUEST>(0);
    if (!r) return std::nullopt;
    return Reply{r->xr_status, r->xr_agent};
}

// The service's parameters after the long header; false when the block cannot hold them.
template <typename Params, typename Fill>
bool fillParams(const MutableByteView& v, Fill fill) {
    auto* p = v.record<Params>(kParamsOffset);
    if (!p) return false;
    fill(*p);
    return true;
}

// first and second matter only to the attachment and MAC address services; the others ignore them.
// A service without parameters of its own succeeds through the default case.
bool fillServiceParams(const MutableByteView& v, std::uint16_t service, const NETADDRESS& agent,
                       std::uint16_t first, std::uint16_t second) {
    NETADDRESS emptyIp{};
    emptyIp.type = 1;
    auto bothEmpty = [&](auto& p) {
        p.emptyIp = emptyIp;
        p.secondEmptyIp = emptyIp;
    };
    switch (service) {
        case SVC_BEXIL_MS_BRIDGE_TABLE:
        case SVC_BEXIL_MS_RESERVED:
        case SVC_BEXIL_MS_NMM_TABLE:
        case SVC_BEXIL_SRC_MACADDR_TABLE:
            return fillParams<stMS_TABLE_PARAMS>(v, [&](auto& p) { p.emptyIp = emptyIp; });
        case SVC_BEXIL_NMM_TABLE:
            return fillParams<stBEXIL_NMM_TABLE_PARAMS>(v, bothEmpty);
        case SVC_BEXIL_BRIDGE_TABLE:
            return fillParams<stBEXIL_BRIDGE_TABLE_PARAMS>(v, bothEmpty);
        case SVC_BEXIL_ATTACHMENT_INFO:
            return fillParams<stATTACHMENT_INFO_PARAMS>(v, [&](auto& p) {
                p.slot = first;
                p.port = second;
            });
        case SVC_BEXIL_MACADDR:
            return fillParams<stBEXIL_MACADDR_PARAMS>(v, [&](auto& p) {
                p.agent = agent;
                p.first = first;
                p.second = second;
                p.agentAgain = agent;
            });
        case SVC_MS_BEXIL_MACADDR:
            return fillParams<stMS_BEXIL_MACADDR_PARAMS>(v, [&](auto& p) {
                // This form has byte fields, so only the low 8 bits of first and second are sent.
                p.first = static_cast<std::uint8_t>(first);
                p.second = static_cast<std::uint8_t>(second);
                p.agent = agent;
            });
        default:
            return true;
    }
}

}  // namespace

// Picks the community in a fixed order: the one set on the line, then the access data kept for
// this agent, then a fresh lookup. The matching timeout is stored when timeoutMs is given, so
// callers with a timeout of their own pass nullptr.
std::string TopologyHandler::communityFor(const NETADDRESS& agent, std::uint16_t* timeoutMs) {
    if (c_.chassis.clearCommunity) c_.line.community.clear();
    if (!c_.line.community.empty()) {
        if (timeoutMs) *timeoutMs = 10000;
        return c_.line.community;
    }
    // Access data is kept for one agent at a time; asking for another agent replaces it.
    if (!access_ || !sameAddress(access_->agent, agent)) {
        char community[kMaxCommunity + 1] = {};
        std::int16_t seconds = 0;
        if (bGetAccessParams(&agent, 0, kReadAccess, community, &seconds))
            access_ = Access{agent, community, seconds};
        else
            access_.reset();
        if (!access_) {
            if (timeoutMs) *timeoutMs = 2000;
            // What the lookup left in the buffer is used with the shortest timeout; the buffer was
            // zeroed, so an untouched one gives an empty community.
            return community;
        }
    }
    if (timeoutMs)
        *timeoutMs = static_cast<std::uint16_t>(std::max<int>(2000, access_->seconds * 1000));
    return access_->community;
}

// Returns 1 only when the translator accepted the request. Playback also returns 0 although the
// request was posted, so a caller that needs to know must check the mode too, as the post callback
// in redirectToChassis does. A negative resultSize asks for the bridge table size.
int TopologyHandler::iPostXltrMessage(Handler& th, std::uint16_t service, int resultSize,
                                      std::uint16_t timeoutMs, const NETADDRESS& agent,
                                      const std::string& community, std::uint16_t first,
                                      std::uint16_t second) {
    std::uint32_t result =
        resultSize < 0 ? kBridgeResultSize : static_cast<std::uint32_t>(resultSize);
    // The reply comes back in the same block, so it is allocated with room for the result besides
    // the request itself.
    auto h = OwnedBlock::alloc(kShareableFlags, result + kRequestBlockExtra);
    bool filled = false;
    {
        // The inner scope unlocks the block before it is handed on.
        BlockLock lock(h);
        auto v = lock.bytes();
        if (auto* r = v.record<xltr::stXLTR_REQUEST>(0);
            r && fillServiceParams(v, service, agent, first, second)) {
            r->xr_format = 0;
            r->xr_hwndReply = raw(th.window);
            r->xr_reqNo = requestNumber_++;
            r->xr_service = service;
            r->xr_version = 1;
            r->xr_path = 1;
            r->xr_timeout = timeoutMs;
            r->xr_fixedBuf = 1;
            r->xr_bufSize = static_cast<std::uint16_t>(result);
            r->xr_agent = agent;
            // A community longer than the field is cut at the field's width.
            std::memcpy(r->xr_community, community.data(),
                        std::min(community.size(), xltr::kCommunityField));
            filled = true;
        }
    }
    if (!filled) return 0;
    if (c_.line.mode == ServerMode::Playback) {
        PostBlock(c_.playbackSender, xltr::WM_XLTR_REQUEST, 0, h);
        return 0;
    }
    // On failure h has not been released, so the block still belongs to this function and goes
    // when it returns.
    if (iSendXltrRequest(h.get()) != 0) {
        messageBox(raw(th.window), "iPostXltrMessage() failed", "Pluverin", MB_ICONSTOP);
        return 0;
    }
    (void)h.release();  // the translator's from now on
    return 1;
}

void TopologyHandler::vResetNMMPollCounters(Handler& th) {
    auto& fn = th.net.fn;
    // Clearing pollingActive also closes the phase: bProcNMMTable discards tables that arrive
    // afterwards.
    fn.retries = fn.responses = fn.timeouts = fn.pollCursor = fn.pollingActive = 0;
}

void TopologyHandler::vResetBridgePollCounters(Handler& th) {
    auto& fn = th.net.fn;
    // With bridgePhase at 0, late bridge tables are discarded by bProcBridgeTable.
    fn.retries = fn.responses = fn.timeouts = fn.pollCursor = fn.bridgePhase = 0;
}

// The timer step that drives the NMM phase. While nmmCount is 0 it asks the representative for its
// sysObjectID; once the first table has filled the id table it starts rounds over the modules.
// False means the task ends, with the reason in c_.error.
bool TopologyHandler::bGetAllNMMTable(Handler& th) {
    auto& fn = th.net.fn;
    // Timeouts are counted afresh in each round, while responses adds up over the rounds until
    // every module has answered.
    fn.timeouts = 0;
    if (fn.nmmCount == 0) {
        if (c_.chassis.processing) {
            trace().at(4, strprintf("+++ bGetAllNMMTable() IdentifyingExtDce: byNumNMM=%04x, "
                                    "byRetryCount=%04x\n",
                                    unsigned(fn.nmmCount), unsigned(fn.retries)));
            // Waiting for chassis processing leaves retries alone, so it does not use up the
            // representative's tries.
            reschedule(th, TH_STEP_GET_ALL_NMM_TABLE, kRoundTicks);
            return true;
        }
        // Two requests without an answer are the limit. bProcSysObjectId sets retries back to 0 on
        // an answer, so this stops only a silent representative; one that answers but gives no
        // table is stopped by the time test below.
        if (fn.retries >= 2) {
            c_.error = TOPO_ERR_NO_TOPOLOGY;
            vResetNMMPollCounters(th);
            return false;
        }
        // The representative answered its sysObjectID, but its table has not come (or came
        // unusable) while another try could still start: it ends as its table's failure.
        if (fn.pollingActive && repTriesAreOver(fn)) {
            c_.error = fn.repTableError ? int(fn.repTableError) : int(TOPO_ERR_NMM_NO_RESPONSE);
            trace().at(1, strprintf("No NMM table from Rep NMM %s, giving up (%d)\r\n",
                                    formatAddress(th.representative).c_str(), c_.error));
            vResetNMMPollCounters(th);
            return false;
        }
        // The clock starts with the first request. An answered sysObjectID puts retries back to 0,
        // so the failure count is tested as well; otherwise a second try after a bad table would
        // start the clock again.
        if (fn.retries == 0 && fn.repTableFailures == 0) fn.repAskedAtMs = currentClock().nowMs();
        trace().at(2,
                   "-- Get sysObjID from Rep NMM " + formatAddress(th.representative) + " ---\r\n");
        std::uint16_t timeout = 0;
        auto community = communityFor(th.representative, &timeout);
        // The result is not looked at: if the request was not sent, the step scheduled below tries
        // again a round later.
        iPostXltrMessage(th, SVC_SYS_OBJECT_ID, 368, timeout, th.representative, community);
        ++fn.retries;
        reschedule(th, TH_STEP_GET_ALL_NMM_TABLE, kRoundTicks);
        return true;
    }
    // From 0 this allows three rounds, with retries at 0, 1 and 2; the fourth call falls through
    // to the end of the phase.
    if (fn.retries <= 2) {
        trace().at(4, strprintf("+++ bGetAllNMMTable(): byNumNMM=%04x, byRetryCount=%04x\n",
                                fn.nmmCount, fn.retries));
        ++fn.retries;
        // vSendNMMTableRequests schedules this step itself once the last batch is out, so the old
        // timer must not fire between batches.
        th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_NMM_TABLE);
        vSendNMMTableRequests(th);
        return true;
    }
    c_.error = TOPO_ERR_NMM_NO_RESPONSE;
    vResetNMMPollCounters(th);
    // Modules that stayed silent do not stop the map: the root's table is enough to build it from
    // what has arrived. Without that table the task fails.
    if (th.net.bGetNMMIDFlag(fn.root, IdFlag::NMMTableReceived)) {
        th.net.vClearTimedOutFlags();
        return bBuildFNMapTask(th);
    }
    return false;
}

int TopologyHandler::iRequestNMMTable(Handler& th, const NETADDRESS& nmm, std::uint16_t service) {
    unsigned known = th.net.fn.nmmCount;
    // The chassis sizes are room for 255 entries, 255 * 37 = 9435 and 255 * 26 = 6630. The plain
    // form also asks for 255 entries while the number of modules is unknown, and later for four
    // more than are known: 10 modules give 14 * 26 = 364 bytes.
    int size = service == SVC_BEXIL_NMM_TABLE      ? 9435
               : service == SVC_BEXIL_MS_NMM_TABLE ? 6630
               : known == 0                        ? 255 * 26
                                                   : int(known + 4) * 26;
    trace().at(2, nmmTableRequestLine(service, nmm, known, size));
    // Every module is asked with the representative's community, and the fixed table timeout
    // replaces the one from the access data.
    return iPostXltrMessage(th, service, size, kTableTimeoutMs, nmm,
                            communityFor(th.representative, nullptr));
}

int TopologyHandler::iRequestBridgeTable(Handler& th, const NETADDRESS& nmm,
                                         std::uint16_t service) {
    trace().at(2, std::string(service == SVC_BRIDGE_TABLE ? "--  Get Bridge table from "
                              : service == SVC_BEXIL_BRIDGE_TABLE
                                  ? "--  Get Bexil Bridge table from "
                                  : "--  Get Bexil Ms Bridge table from ") +
                      formatAddress(nmm) + " --\r\n");
    // The size of -1 makes iPostXltrMessage reserve kBridgeResultSize.
    return iPostXltrMessage(th, service, -1, kTableTimeoutMs, nmm,
                            communityFor(th.representative, nullptr));
}

// Sends one batch and remembers in pollCursor where to go on at the next tick. With 40 modules to
// ask, three calls send 16, 16 and 8. Only the call that reaches the end of the id table schedules
// the next round.
void TopologyHandler::vSendNMMTableRequests(Handler& th) {
    auto& fn = th.net.fn;
    std::size_t sent = 0, i = fn.pollCursor;
    for (; i < fn.nmmCount && sent < kBatch; ++i) {
        const auto& id = th.net.idTable[i];
        // Skipped modules do not count towards the batch, so one call may pass over many of them
        // and still send 16 requests.
        if (id.byHasSentNMMTable) continue;
        std::uint16_t service =
            id.IsBexil ? (id.MultiSegment ? SVC_BEXIL_MS_NMM_TABLE : SVC_BEXIL_NMM_TABLE)
                       : SVC_NMM_TABLE;
        iRequestNMMTable(th, id.lpIPAddress, service);
        ++sent;
    }
    // Tests the position rather than sent, so a table of exactly 16 modules is finished in its
    // first call, without an extra empty tick.
    if (i >= fn.nmmCount) {
        fn.pollCursor = 0;
        vScheduleNMMTablePoll(th);
    } else {
        fn.pollCursor = static_cast<std::uint8_t>(i);
        th.slots.iAddTHTimerEvent(1, TH_STEP_SEND_NMM_TABLES);
    }
}

// Sets when the next round may start, from the number of modules that have neither answered nor
// timed out. It is called again after replies and timeouts, so the wait shrinks as they come in.
void TopologyHandler::vScheduleNMMTablePoll(Handler& th) {
    auto& fn = th.net.fn;
    if (fn.nmmCount == 0) {
        th.slots.iAddTHTimerEvent(1, TH_STEP_GET_ALL_NMM_TABLE);  // a slot already holding it stays
        return;
    }
    int unanswered = int(fn.nmmCount) - (fn.responses + fn.timeouts);
    th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_NMM_TABLE);
    if (unanswered > 0) {
        th.slots.iAddTHTimerEvent(
            static_cast<std::int16_t>(std::max(int(kRoundTicks), 2 * unanswered)),
            TH_STEP_GET_ALL_NMM_TABLE);
    } else {
        // Nobody is left to wait for, so the next round starts at the next tick. The flags must go
        // first, or countTimeout would not count the same module again in that round.
        th.net.vClearTimedOutFlags();
        th.slots.iAddTHTimerEvent(1, TH_STEP_GET_ALL_NMM_TABLE);
    }
}

// The bridge phase runs at most two rounds and then completes the topology with whatever tables
// arrived; missing ones are no error here.
bool TopologyHandler::bGetAllBridgeTable(Handler& th) {
    auto& fn = th.net.fn;
    fn.timeouts = 0;
    if (fn.retries >= 2) {
        vResetBridgePollCounters(th);
        return bCompleteTopologyTask(th);
    }
    // Must be set before requests go out, because bProcBridgeTable throws away replies while it is
    // 0.
    fn.bridgePhase = 1;
    th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_BRIDGE_TABLE);
    ++fn.retries;
    vSendBridgeTableRequests(th);
    return true;
}

// Works like vSendNMMTableRequests, with the same batches and the same cursor field. The two
// phases can share the cursor because each one sets it back to 0 at its end.
void TopologyHandler::vSendBridgeTableRequests(Handler& th) {
    auto& fn = th.net.fn;
    std::size_t sent = 0, i = fn.pollCursor;
    for (; i < fn.nmmCount && sent < kBatch; ++i) {
        const auto& id = th.net.idTable[i];
        if (id.HasSentBridgeTabl) continue;
        std::uint16_t service =
            id.IsBexil ? (id.MultiSegment ? SVC_BEXIL_MS_BRIDGE_TABLE : SVC_BEXIL_BRIDGE_TABLE)
                       : SVC_BRIDGE_TABLE;
        iRequestBridgeTable(th, id.lpIPAddress, service);
        ++sent;
    }
    if (i >= fn.nmmCount) {
        fn.pollCursor = 0;
        vScheduleBridgeTablePoll(th);
    } else {
        fn.pollCursor = static_cast<std::uint8_t>(i);
        th.slots.iAddTHTimerEvent(1, TH_STEP_SEND_BRIDGE_TABLES);
    }
}

void TopologyHandler::vScheduleBridgeTablePoll(Handler& th) {
    auto& fn = th.net.fn;
    int unanswered = int(fn.nmmCount) - (fn.responses + fn.timeouts);
    th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_BRIDGE_TABLE);
    if (unanswered > 0) {
        // One tick per open module here, again at least a round: 50 open modules wait 50 ticks, 30
        // wait 40.
        th.slots.iAddTHTimerEvent(static_cast<std::int16_t>(std::max(int(kRoundTicks), unanswered)),
                                  TH_STEP_GET_ALL_BRIDGE_TABLE);
    } else {
        th.net.vClearTimedOutFlags();
        th.slots.iAddTHTimerEvent(1, TH_STEP_GET_ALL_BRIDGE_TABLE);
    }
}

void TopologyHandler::countTimeout(Handler& th, const NETADDRESS& agent, IdFlag mark) {
    // The flag is tested before it is set, so a module that times out twice before the flags are
    // cleared is counted once. Otherwise responses and timeouts could reach nmmCount while another
    // module is still open.
    if (!th.net.bGetNMMIDFlag(agent, mark)) ++th.net.fn.timeouts;
    th.net.bSetNMMIDFlag(agent, mark, true);
}

// Decides from the representative's sysObjectID which table service to use, requests the table and
// opens the NMM phase. The identifier is copied out first, so the block can be freed before
// anything else is sent.
bool TopologyHandler::bProcSysObjectId(Handler& th, OwnedBlock reply) {
    std::optional<Reply> r;
    std::vector<std::uint32_t> oid;
    {
        BlockLock lock(reply);
        r = replyOf(lock);
        ByteView v = lock.view();
        auto head = v.read<stSYS_OBJECT_ID_RESULT>(kSysObjectIdOffset);
        std::size_t count = head ? head->count.get() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto id = v.le16(kSysObjectIdSubIdsOffset + 2 * i);
            // A count larger than the block stops at the last sub-identifier that is really there;
            // the length test below then judges what was read.
            if (!id) break;
            oid.push_back(*id);
        }
    }
    reply.reset();
    // An unreadable reply is passed over; a step that is already scheduled asks again.
    if (!r) return true;
    if (r->status != 0) {
        if (trace().level > 0)
            trace().write(strprintf(", bad XLTR status %#.2x !!!\r\n", r->status));
        countTimeout(th, r->agent, IdFlag::NMMTimedOut);
        vScheduleNMMTablePoll(th);
        return true;
    }
    // The representative is alive, so its tries are given back and the rounds over the modules
    // start from 0.
    th.net.fn.retries = 0;
    if (oid.size() < kMinSysObjectIdLength) {
        c_.error = TOPO_ERR_BAD_SYSOBJID;
        vResetNMMPollCounters(th);
        return false;
    }
    std::uint16_t service = SVC_NMM_TABLE;
    // The multi-segment classes are tested first, so an identifier that matches both lists gets
    // the multi-segment service.
    if (c_.agents.sorix.matches(oid))
        service = SVC_BEXIL_MS_NMM_TABLE;
    else if (c_.agents.bexil.matches(oid))
        service = SVC_BEXIL_NMM_TABLE;
    // Remembered until the first table has been stored; bProcNMMTable then marks the
    // representative as IsBexil.
    if (service != SVC_NMM_TABLE) th.net.fn.kind = 1;
    iRequestNMMTable(th, th.representative, service);
    th.net.fn.pollingActive = 1;
    // Serves as the deadline for the table: if it has not come after a round, bGetAllNMMTable
    // decides between another try and giving up.
    reschedule(th, TH_STEP_GET_ALL_NMM_TABLE, kRoundTicks);
    return true;
}

TopologyHandler::NMMTableForm TopologyHandler::iProcBexilNMMTable(ByteView v,
                                                                  const NETADDRESS& agent) {
    NMMTableForm form;
    // form.all takes the entries of every interface for chassis processing, while form.table keeps
    // those of agent. The trace lines are collected and written later by bProcNMMTable, once it is
    // clear that the table is used here.
    form.table = readBexilNMMTable(v, agent, nullptr, &form.all, &form.keptLines);
    if (trace().level >= 4) form.dump = gdhDumpBexilNMMTable(v);
    return form;
}

TopologyHandler::NMMTableForm TopologyHandler::iProcBexilMsNMMTable(ByteView v,
                                                                    const NETADDRESS& agent,
                                                                    bool redirect) {
    NMMTableForm form;
    auto ms = readBexilMsNMMTable(v);
    // Without a table in the form, bProcNMMTable handles the reply as a bad table.
    if (!ms) return form;
    if (trace().level >= 4) form.dump = gdhDumpBexilMsNMMTable(v);
    // The multi-segment entry names no interface, so that field stays empty.
    for (const auto& e : *ms) form.all.push_back({e.address, {}, e.chassisType, e.slot, e.port});
    std::uint8_t first = ms->empty() ? 0 : (*ms)[0].chassisType;
    // Choosing the entries below depends on the agent's segment attachments. For a chassis table
    // that is not the first one, has more than one entry and has no attachment map yet, the
    // entries go to chassis processing instead; taken then tells the caller to leave the reply
    // uncounted.
    if (!redirect && ms->size() > 1 && !c_.chassis.bHasAttachmentMap(agent) &&
        (bIsChassisAgentType(first) || bIsMsChassisType(first) ||
         bIsSwitchChassisType(c_.agents, first))) {
        trace().at(2, ", Sorix 2nd NMM Table, redirect for c_.chassis processing\r\n");
        trace().write(form.dump);
        c_.chassis.iProcMsAttInfo(form.all, agent);
        form.taken = true;
        return form;
    }
    std::vector<bool> keep;
    // One flag is pushed per entry, in order, because convertBexilMsTable matches them by index.
    for (const auto& e : *ms)
        keep.push_back(c_.chassis.bIsDefaultSegmentAttachment(agent, e.slot, e.port));
    form.table = convertBexilMsTable(*ms, keep, &form.keptLines);
    return form;
}

// Takes the first table, which creates the id table, and every later one, which is merged into it.
// A reply ends as a response, as a timeout or uncounted, and these counts decide when the phase is
// over. False ends the task, in most cases with c_.error set.
bool TopologyHandler::bProcNMMTable(Handler& th, OwnedBlock reply, std::uint16_t service) {
    auto& fn = th.net.fn;
    std::optional<Reply> r;
    {
        BlockLock lock(reply);
        r = replyOf(lock);
    }
    // A chassis form that cannot be locked fails the request.
    if (!r) return service == SVC_NMM_TABLE;
    if (fn.pollingActive == 0) {
        trace().at(2, ", discarded !!!\r\n");
        return true;
    }
    // A representative whose own table comes back bad, empty or not at all will not give
    // one: asking its sysObjectID and its table again would go on for ever. It gets one more
    // try, and only while that can still end about when a silent representative's request
    // does.
    auto repTableFailed = [&](int id) {
        // Applies only to the representative and only before the id table exists; later failures
        // are ordinary timeouts. A first failure within the time limit returns false and lets the
        // caller schedule another try, while a second one, or one after the limit, ends the phase.
        if (fn.nmmCount != 0 || !sameAddress(r->agent, th.representative)) return false;
        fn.repTableError = static_cast<std::uint8_t>(id);
        if (++fn.repTableFailures < 2 && !repTriesAreOver(fn)) return false;
        trace().at(1, strprintf("No NMM table from Rep NMM %s, giving up (%d)\r\n",
                                formatAddress(r->agent).c_str(), id));
        c_.error = id;
        vResetNMMPollCounters(th);
        th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_NMM_TABLE);
        return true;
    };
    if (r->status != 0) {
        trace().at(2, strprintf(", bad XLTR status %#.2x !!!\r\n", r->status));
        reply.reset();
        // No answer is a module that does not respond; an answer that gives no table (an
        // error, a value without whole rows) is a bad table.
        bool silent = r->status == xltr::XS_TIMEOUT || r->status == xltr::XS_SEND;
        if (repTableFailed(silent ? TOPO_ERR_NMM_NO_RESPONSE : TOPO_ERR_BAD_NMM_TABLE))
            return false;
        countTimeout(th, r->agent, IdFlag::NMMTimedOut);
        vScheduleNMMTablePoll(th);
        return true;
    }
    // Only the first table can be redirected as a whole; once modules are known, later tables go
    // on to the merge.
    bool redirect = c_.chassis.redirect && fn.nmmCount == 0;
    // The form holds copies of the entries, so it outlives the view and the reply can be freed
    // right after this scope.
    NMMTableForm form;
    {
        BlockLock lock(reply);
        ByteView v = lock.view();
        if (service == SVC_BEXIL_NMM_TABLE)
            form = iProcBexilNMMTable(v, r->agent);
        else if (service == SVC_BEXIL_MS_NMM_TABLE)
            form = iProcBexilMsNMMTable(v, r->agent, redirect);
        else
            form.table = readNMMTable(v);
    }
    reply.reset();
    if (form.taken) return true;
    bool chassisForm = service != SVC_NMM_TABLE;
    auto& table = form.table;
    const auto& all = form.all;
    if (!table) {
        // A count that does not fit the reply: the module stays unanswered this round.
        if (repTableFailed(TOPO_ERR_BAD_NMM_TABLE)) return false;
        countTimeout(th, r->agent, IdFlag::NMMTimedOut);
        vScheduleNMMTablePoll(th);
        return true;
    }
    if (chassisForm && redirect && !all.empty()) {
        // The table is chassis processing's; when it holds no chassis agent, the lists are
        // made all the same and the next round asks the sysObjectID again.
        trace().write(form.dump);
        redirectToChassis(th, all, service == SVC_BEXIL_NMM_TABLE,
                          service == SVC_BEXIL_MS_NMM_TABLE);
        return true;
    }
    // Such a module is left out without being counted as a response or a timeout.
    if (chassisForm && c_.chassis.bIsExtraneousDCE(r->agent)) {
        trace().at(2, "\r\nAlready identified as extra DCE, drop it !\r\n");
        return true;
    }
    for (const char* text : form.keptLines) trace().at(2, text);
    // An empty table is treated as the sign of a chassis module that was asked in the wrong form.
    // The flags set here change the service that vSendNMMTableRequests picks, and since nothing is
    // counted, the module stays open for the next round.
    if (table->empty()) {
        if (repTableFailed(TOPO_ERR_BAD_NMM_TABLE)) return false;
        th.net.bSetNMMIDFlag(r->agent, IdFlag::IsBexil, true);
        bool ms = th.net.chassis->bIsMsDCE(r->agent);
        if (ms) th.net.bSetNMMIDFlag(r->agent, IdFlag::MultiSegment, true);
        trace().at(2, ms ? ", null NMM Table, marked as Bexil Ms !!!\r\n"
                         : ", null NMM Table, marked as Bexil !!!\r\n");
        vScheduleNMMTablePoll(th);
        return true;
    }
    if (!chassisForm && redirect) {
        std::vector<ChassisState::RepEntry> entries;
        for (const auto& e : *table)
            entries.push_back({e.lpNMMIPAddress, {}, e.byChassisType, e.bySlot, e.byPort});
        // A plain table is still usable when no chassis is found in it, so processing goes on
        // below in that case.
        if (redirectToChassis(th, entries, false, false)) return true;
    }
    trace().at(2, ", NMM Table ---\r\n");
    std::vector<const char*> filtered;
    vFilterNMMTableEntries(*table, *th.net.chassis, trace().level >= 2 ? &filtered : nullptr);
    for (const char* text : filtered) trace().at(2, text);
    if (trace().level >= 4) trace().write(gdhDumpNMMTable(*table));
    if (fn.nmmCount > 0) {
        // A table from a module that is not in the id table, or a second one from the same module,
        // must not raise responses, or the phase would end before all have answered.
        if (!th.net.byFindNMMIndex(r->agent) ||
            th.net.bGetNMMIDFlag(r->agent, IdFlag::NMMTableReceived))
            return true;
        // The merge returns nothing; its overflow shows only in net.error, which is therefore
        // tested together with the result of the links.
        vMergeNMMTable(th.net, r->agent, *table);
        if (!vAddNMMTableLinks(th.net, r->agent, *table) ||
            th.net.error == TOPO_ERR_TABLE_OVERFLOW) {
            c_.error = TOPO_ERR_TABLE_OVERFLOW;
            return false;
        }
        ++fn.responses;
        th.net.bSetNMMIDFlag(r->agent, IdFlag::NMMTableReceived, true);
        // With the last table in, the map is built at once instead of waiting for the round to run
        // out.
        if (fn.responses == fn.nmmCount) {
            vResetNMMPollCounters(th);
            th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_NMM_TABLE);
            return bBuildFNMapTask(th);
        }
        vScheduleNMMTablePoll(th);
        return true;
    }
    // This also fails when the filter has left no entries, so the counters and the timer are
    // cleared before the task ends.
    if (!bCreateNMMIDTable(th.net, *table)) {
        c_.error = th.net.error;
        vResetNMMPollCounters(th);
        th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_NMM_TABLE);
        return false;
    }
    ++fn.responses;
    th.net.bSetNMMIDFlag(th.representative, IdFlag::NMMTableReceived, true);
    if (fn.kind == 1) th.net.bSetNMMIDFlag(th.representative, IdFlag::IsBexil, true);
    // A single module has no links to record and nobody else to ask, so the map follows directly.
    if (fn.nmmCount < 2) {
        vResetNMMPollCounters(th);
        th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_NMM_TABLE);
        th.net.vClearTimedOutFlags();
        return bBuildFNMapTask(th);
    }
    // The ancestor table has to exist before vAddNMMTableLinks adds to it.
    th.net.bCreateAncestorTable();
    if (!vAddNMMTableLinks(th.net, th.representative, *table)) {
        c_.error = TOPO_ERR_TABLE_OVERFLOW;
        return false;
    }
    // Replaces the deadline set for this table by the next tick, so the round over the other
    // modules starts without waiting.
    reschedule(th, TH_STEP_GET_ALL_NMM_TABLE, 1);
    return true;
}

// Follows the pattern of bProcNMMTable, with its own flags and counters: chassis forms are
// converted to the plain bridge table first, and every accepted table goes into the segment data.
bool TopologyHandler::bProcBridgeTable(Handler& th, OwnedBlock reply, std::uint16_t service) {
    auto& fn = th.net.fn;
    std::optional<Reply> r;
    {
        BlockLock lock(reply);
        r = replyOf(lock);
    }
    if (!r) return service == SVC_BRIDGE_TABLE;
    if (fn.bridgePhase == 0) {
        trace().at(2, ", discarded !!!\r\n");
        return true;
    }
    if (r->status != 0) {
        trace().at(2, strprintf(", bad status%#.2x !!!\r\n", r->status));
        reply.reset();
        countTimeout(th, r->agent, IdFlag::BridgeTimedOut);
        vScheduleBridgeTablePoll(th);
        return true;
    }
    std::optional<BridgeTable> table;
    std::uint16_t count = 0;
    std::string dump;
    {
        BlockLock lock(reply);
        ByteView v = lock.view();
        if (service == SVC_BRIDGE_TABLE) {
            // The plain form takes its count from the block itself; the converted forms use the
            // number of entries left after conversion, so a table can be empty there although the
            // reply had entries.
            count = v.le16(kBridgeCountOffset).value_or(0);
            table = readBridgeTable(v);
            if (trace().level > 3) dump = gdhDumpLocBridgeTable(v, r->agent.value[3]);
        } else if (service == SVC_BEXIL_BRIDGE_TABLE) {
            table = iConvertBexilBridgeTable(v, r->agent);
            count = table ? static_cast<std::uint16_t>(table->size()) : 0;
        } else {
            table = iConvertBexilMsBridgeTable(v);
            count = table ? static_cast<std::uint16_t>(table->size()) : 0;
        }
        if (service != SVC_BRIDGE_TABLE && table && trace().level > 3)
            dump = gdhDumpLocBridgeTable(*table, r->agent.value[3]);
    }
    reply.reset();
    // A second table from one module is not counted again; nor is one from a stranger.
    if (!th.net.byFindNMMIndex(r->agent) ||
        th.net.bGetNMMIDFlag(r->agent, IdFlag::BridgeTableReceived))
        return true;
    // Tested only after the stranger and duplicate check, so a bad second table from a module that
    // has already answered does not count as a timeout.
    if (!table) {
        countTimeout(th, r->agent, IdFlag::BridgeTimedOut);
        vScheduleBridgeTablePoll(th);
        return true;
    }
    // As with an empty NMM table, the module is marked as a chassis and neither counter grows, so
    // it remains open and the next round asks it with the service its flags select.
    if (count == 0) {
        th.net.bSetNMMIDFlag(r->agent, IdFlag::IsBexil, true);
        if (th.net.chassis->bIsMsDCE(r->agent)) {
            th.net.bSetNMMIDFlag(r->agent, IdFlag::MultiSegment, true);
            trace().at(2, ", null Br Table, marked as Bexil Ms !!!\r\n");
        } else {
            th.net.bSetNMMIDFlag(r->agent, IdFlag::BridgeTimedOut, true);
            trace().at(2, ", null Br Table, marked as Bexil !!!\r\n");
        }
        vScheduleBridgeTablePoll(th);
        return true;
    }
    trace().at(2, ", Bridge Table ---\r\n");
    trace().write(dump);
    std::uint8_t segment = th.net.byGetAutoSegmentNumber(r->agent);
    // Set together with the count, because this flag is what keeps a repeated table out.
    th.net.bSetNMMIDFlag(r->agent, IdFlag::BridgeTableReceived, true);
    ++fn.responses;
    vUpdateBridgeData(th.net, *table, segment, r->agent);
    if (trace().level > 3)
        trace().write("vUpdateBridgeData() - processed bridge tables -\r\n" +
                      gdhDumpSegmentLink(th.net));
    if (fn.responses >= fn.nmmCount) {
        vResetBridgePollCounters(th);
        th.net.vClearTimedOutFlags();
        th.slots.bRemoveTHTimerEvent(TH_STEP_GET_ALL_BRIDGE_TABLE);
        // The topology is completed in a step of its own at the next tick, not inside the handling
        // of this reply.
        th.slots.iAddTHTimerEvent(1, TH_STEP_COMPLETE_TOPOLOGY);
        if (trace().level > 1)
            trace().write("----- bProcBridgeTable()/e_brproc - all done -\r\n" +
                          gdhDumpSegmentLink(th.net));
    } else {
        vScheduleBridgeTablePoll(th);
    }
    return true;
}

// Hands the first table's entries to chassis processing and tells whether a chassis was found in
// them. The class list, the filter and the post callback are set before processRepTable is called,
// so they are in place when it needs them.
bool TopologyHandler::redirectToChassis(Handler& th,
                                        const std::vector<ChassisState::RepEntry>& entries,
                                        bool hubForm, bool msForm) {
    trace().at(2, hubForm  ? ", Bexil Rep NMM Table, redirect for c_.chassis processing\r\n"
                  : msForm ? ", Sorix Rep NMM Table, redirect for c_.chassis processing\r\n"
                           : ", Alvor Rep NMM Table, redirect for c_.chassis processing\r\n");
    HWND w = th.window;
    c_.chassis.classes = &c_.agents;
    c_.chassis.filter = c_.filter;
    // The callback keeps the window and looks the handler up on each call, because it may run
    // after this handler has gone; it then reports failure. It must not capture th.
    c_.chassis.post = [this, w](std::uint16_t service, int size, const NETADDRESS& agent,
                                std::uint16_t slot, std::uint16_t port) {
        Handler* h = handler(w);
        if (!h) return false;
        std::uint16_t timeout = 0;
        auto community = communityFor(h->representative, &timeout);
        return iPostXltrMessage(*h, service, size, timeout, agent, community, slot, port) == 1 ||
               c_.line.mode == ServerMode::Playback;
    };
    int found = c_.chassis.processRepTable(entries, th.representative, hubForm, msForm);
    if (found > 0) {
        trace().at(2, "Getting c_.chassis info ...\r\n");
        // The wait for chassis data starts with fresh tries. While chassis.processing is set,
        // bGetAllNMMTable only schedules itself again.
        th.net.fn.retries = 0;
        reschedule(th, TH_STEP_GET_ALL_NMM_TABLE, kRoundTicks);
        return true;
    }
    trace().at(2, "No Bexil c_.chassis found ...\r\n");
    return false;
}

// Passes a chassis reply on, or sends a timed out request again. The retry count travels in the
// request's own xr_userData, so no list of open requests is needed: values 0, 1 and 2 are sent
// again, and at 3 the timeout itself is delivered.
void TopologyHandler::procChassisReply(OwnedBlock reply, std::uint16_t service) {
    bool resent = false;
    std::optional<Bytes> bytes;
    {
        BlockLock lock(reply);
        if (lock) {
            auto* r = lock.record<xltr::stXLTR_REQUEST>(0);
            if (r && r->xr_status == xltr::XS_TIMEOUT && ChassisState::resends(service) &&
                r->xr_userData < 3 && c_.chassis.hasLists()) {
                r->xr_userData = static_cast<std::uint16_t>(r->xr_userData + 1);
                // The old status must go, since the block is sent out again as a new request.
                r->xr_status = 0;
                resent = true;
            } else {
                // A copy is taken so that the reply can be unlocked and freed before onReply runs,
                // which may send further requests.
                bytes = Bytes(lock.data(), lock.data() + lock.size());
            }
        }
    }
    if (resent) {
        bool sent = c_.line.mode == ServerMode::Playback
                        ? PostBlock(c_.playbackSender, xltr::WM_XLTR_REQUEST, 0, reply)
                        : iSendXltrRequest(reply.get()) == 0;
        if (sent) {
            (void)reply.release();  // the same block, asked again
            return;
        }
        // An empty buffer is not the same as none: onReply still hears that this request is
        // finished, with no data, while a missing buffer means the block could not be locked.
        bytes = Bytes{};
    }
    reply.reset();
    if (!bytes) {
        trace().at(1, "==> Failed to lock response HPD !!!\r\n");
        // The failed reply cannot be matched to a request any more, so the list is completed with
        // what is known.
        if (c_.chassis.hasLists()) c_.chassis.vCompleteExtraneousDCEList();
        return;
    }
    if (!c_.chassis.hasLists()) return;  // replies after the lists went are freed unread
    c_.chassis.onReply(service, ByteView(bytes->data(), bytes->size()));
}

}  // namespace veltrx::topo
