/*
 * Registers statistics families for a segment and its nodes, starts collections on them and folds
 * the arriving samples into the table's counters and states. iStartStatistics works in small
 * portions, so it is called again while it returns -1: the first call does the segment, later ones
 * a stretch of nodes marked by the table's startCursor and nextCursor. An id of -1 means not
 * registered or not started, which lets a later round pick up what is missing. The sample handlers
 * find the owner by collection id, change a copy of its block and write it back; owner -1 is the
 * segment itself.
 */
#include "nodeview/statistics.h"

#include <cmath>
#include <cstring>

#include "platform/messaging/windows.h"
#include "services/devices/karbel.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"

namespace veltrx::nodeview {
namespace {

using nodes::SegmentType;
using stats::stCOLLECTION_PARAMS;
using stats::stSAMPLE;

// One call registers at most this much before it lets the program go on.
constexpr int kMostRegistrations = 60;
constexpr int kMostChangedNodes = 3;
constexpr double kTwo32 = 4294967296.0;

bool ethernet(const CMvNodeTable& t) {
    return t.segmentType == static_cast<std::uint16_t>(SegmentType::Ethernet);
}

// The result points into one buffer per thread, so it has to be used before the next call. Family
// 0 gives "AlvorColor", any other "BexilColor".
const char* definitionName(const char* what, int hubFamily) {
    static thread_local char name[40];
    std::snprintf(name, sizeof name, "%s%s", hubFamily == 0 ? "Alvor" : "Bexil", what);
    return name;
}

// A counter reading kept as the records keep it: modulo 2^32, so that differences of two
// readings stay right across the sign bit.
std::int32_t counterOf(double v) {
    // A double too large for the integer type cannot be cast directly, so the value is folded
    // first: 4294967301 becomes 5, and -1 becomes 4294967295, which is stored as -1.
    double m = std::fmod(std::trunc(v), kTwo32);
    if (m < 0) m += kTwo32;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

// Undoes the signed storage for comparisons: a stored -1 counts as 4294967295, not as a value
// below zero.
double unsignedOf(std::int32_t v) {
    return static_cast<double>(static_cast<std::uint32_t>(v));
}

// A node under a hub goes by the hub's family; its own counts when it has no hub or the hub's
// record is not there.
int familyOfNode(const CMvNodeTable& t, const stNODE_RECORD& r) {
    if (r.hubIndex >= 0)
        if (const stNODE_RECORD* hub = t.peek(r.hubIndex)) return hub->hubFamily;
    return r.hubFamily;
}

stCOLLECTION_PARAMS segmentParams(const CMvNodeTable& t) {
    stCOLLECTION_PARAMS p{};
    p.rmonSequence = t.byte34;
    p.slot = t.slotByte;
    p.interfaceByte = t.byte34;
    p.interfaceIndex = t.interfaceIndex;
    p.hubInterfaceByte = t.byte34;
    p.segmentByte = t.replyByte;
    return p;
}

}  // namespace

const CollectionMessages& vRegisterCollectionMessages() {
    static const CollectionMessages m{RegisterWindowMessage("QVRX_MV_COLOR"),
                                      RegisterWindowMessage("QVRX_MV_FRMPROTO"),
                                      RegisterWindowMessage("QVRX_MV_RMONHOST")};
    return m;
}

// Updates the counters one by one from a batch of samples. Samples beyond N are ignored, and
// counters beyond the batch keep their values. From a base of 100, a reading of 90 against a
// threshold of 95 turns a normal counter to warned, and a following 120 against 110 turns it to
// alarm. A reading equal to its threshold leaves the state alone.
template <std::size_t N>
void vApplySamples(CounterArrays<N>& c, bool firstData, std::span<const stSAMPLE> samples) {
    std::size_t count = std::min(samples.size(), N);
    for (std::size_t i = 0; i < count; ++i) {
        double v = samples[i].value;
        // NaN stands for no value. Clearing the state makes the next real reading a new base, so
        // that no difference is taken across the gap.
        if (std::isnan(v)) {
            c.latest[i] = 0;
            c.base[i] = 0;
            c.states[i] = kValueNone;
            continue;
        }
        std::int32_t reading = counterOf(v);
        if (firstData || c.states[i] == kValueNone) {
            c.base[i] = reading;
            c.latest[i] = reading;
            c.states[i] = kValueNormal;
            continue;
        }
        c.latest[i] = reading;
        std::uint8_t& s = c.states[i];
        // Alarm holds through later readings, whatever their value, until a NaN, a first batch or
        // vResetCounters clears it.
        if (s == kValueAlarm) continue;
        double t = samples[i].threshold;
        double b = unsignedOf(c.base[i]);
        if (v > t) {
            s = s == kValueWarned ? (v >= b ? kValueAlarm : kValueWarned) : kValueNormal;
        } else if (v < t) {
            s = v > b || s == kValueWarned ? kValueAlarm : kValueWarned;
        }
    }
}
// The template's body is in this source file, so the sizes that other files link against have to
// be instantiated here.
template void vApplySamples<kColorValues>(CounterArrays<kColorValues>&, bool,
                                          std::span<const stSAMPLE>);
template void vApplySamples<kTrafficValues>(CounterArrays<kTrafficValues>&, bool,
                                            std::span<const stSAMPLE>);
template void vApplySamples<kRmonValues>(CounterArrays<kRmonValues>&, bool,
                                         std::span<const stSAMPLE>);

// A part that has had no data goes to kNeverAnswered and stays there, and the handlers then treat
// its next samples as a first batch with a new base. A part that had data gets a missed state
// instead, which keeps its old base.
std::int16_t missedState(std::int16_t state, bool colorPart) {
    if (state == kNoData || state == kNeverAnswered) return kNeverAnswered;
    if (!colorPart) return kOneMissed;
    if (state == kOneMissed) return kTwoMissed;
    return kOneMissed;
}

// Returns 0 when the round is complete and -1 while there is more to do. Registration has to come
// before the start, since it sets the nextCursor up to which collections are started. After a
// complete round startCursor is -1 again, so another call begins a new round that skips ids
// already set.
int iStartStatistics(const StatisticsContext& c, CMvNodeTable& table) {
    if (table.startCursor == -1) {
        vStartSegmentCollections(c, table);
        table.startCursor = 0;
        return -1;
    }
    iRegisterNodeFamilies(c, table, !bIsNetAddressNull(&c.agent));
    return iStartNodeCollections(c, table);
}

void vStartSegmentCollections(const StatisticsContext& c, CMvNodeTable& t) {
    stSTAT_BLOCK& s = t.segment;
    int family = t.hubFamily;
    auto board = [&](const char* what) {
        return static_cast<std::int16_t>(iAddBoardFamily(
            c.families, c.window, t.segmentType, t.speedCode, definitionName(what, family)));
    };
    if (s.color.familyId == -1) s.color.familyId = board("Color");
    // The summary family gets no collection of its own; iOnColorSamples passes it the colour
    // samples.
    if (s.summary.familyId == -1) s.summary.familyId = board("Traffic");
    if (ethernet(t) && s.traffic.familyId == -1) s.traffic.familyId = board("FrSizeProto");
    stCOLLECTION_PARAMS p = segmentParams(t);
    const auto& m = vRegisterCollectionMessages();
    auto start = [&](std::int16_t familyId, LeInt16& id, unsigned message) {
        if (familyId == -1 || id != -1) return;
        std::int16_t got = -1;
        if (iStartCollection(c.collections, 0, c.window, &c.agent, &p,
                             lGetFamilyHandle(c.families, familyId), c.pollingSeconds / 2, 0, "",
                             message, 0, &got) >= 0)
            id = got;
    };
    start(s.color.familyId, s.color.collectionId, m.color);
    if (ethernet(t)) start(s.traffic.familyId, s.traffic.collectionId, m.frameProto);
}

// Registers the missing families for the nodes from startCursor on and leaves in nextCursor the
// first node it did not reach. Returns the number of registrations tried, failed ones included.
int iRegisterNodeFamilies(const StatisticsContext& c, CMvNodeTable& t, bool rmon) {
    int registrations = 0, changed = 0;
    int i = std::max(t.startCursor, 0);
    for (; i < t.count(); ++i) {
        // Tested before a node is taken up, so a node is not left half registered. With the limit
        // at 3, a pass ends once four nodes have changed.
        if (registrations > kMostRegistrations || changed > kMostChangedNodes) break;
        const stNODE_RECORD* r = t.peek(i);
        if (!r || (r->flags & kFlagHidden)) continue;
        // Inactive nodes are passed over unless the context asks for them; a later round looks at
        // them again.
        if (r->topo.activity == nodes::kInactive && !c.pollInactive) continue;
        stSTAT_BLOCK s = r->stat;
        int family = familyOfNode(t, *r);
        const stTOPO_RECORD& topo = r->topo;
        // Outside Ethernet, a node without a hub is registered by its segment key alone; the
        // others need the box or record key and the port keys.
        bool segmentFamily = !ethernet(t) && r->hubIndex < 0;
        std::uint32_t key = nodes::isBoxRecord(topo) ? topo.boxKey : topo.recordKey;
        auto add = [&](const char* name) {
            ++registrations;
            int id = segmentFamily ? iAddSegmentFamily(c.families, c.window, topo.segmentKey, name)
                                   : iAddPortFamily(c.families, c.window, key, topo.portKey,
                                                    topo.portKey2, topo.segmentKey, name);
            return static_cast<std::int16_t>(id);
        };
        // Blocks are written back, and counted towards the limit, only when something was tried. A
        // failed registration leaves -1, so the next round tries it again.
        bool did = false;
        auto need = [&](LeInt16& id, const char* name) {
            if (id != -1) return;
            id = add(name);
            did = true;
        };
        need(s.color.familyId, definitionName("Color", family));
        need(s.summary.familyId, definitionName("Traffic", family));
        if (ethernet(t)) need(s.traffic.familyId, definitionName("FrSizeProto", family));
        if (rmon) need(s.rmon.familyId, "RMONHostEntry");
        if (did) {
            t.iPutStatBlock(i, s);
            ++changed;
        }
    }
    t.nextCursor = i;
    return registrations;
}

// Creates the missing collections for the stretch of nodes just registered. Once the stretch
// reaches the end of the table, it starts the collections together and returns 0.
int iStartNodeCollections(const StatisticsContext& c, CMvNodeTable& t) {
    const auto& m = vRegisterCollectionMessages();
    int cached = -2;  // the hub whose access was read last
    char community[kMaxCommunity + 1] = {};
    std::int16_t timeout = 0;
    int sequence = -1;
    for (int i = std::max(t.startCursor, 0); i < t.nextCursor && i < t.count(); ++i) {
        const stNODE_RECORD* r = t.peek(i);
        if (!r || (ethernet(t) && (r->flags & kFlagHidden))) continue;
        stSTAT_BLOCK s = r->stat;
        // Nodes with nothing left to start are passed over before the hub and access lookups
        // below.
        bool waiting = (s.color.familyId != -1 && s.color.collectionId == -1) ||
                       (s.traffic.familyId != -1 && s.traffic.collectionId == -1) ||
                       (s.rmon.familyId != -1 && s.rmon.collectionId == -1);
        if (!waiting) continue;
        const stTOPO_RECORD& topo = r->topo;
        NETADDRESS agent = c.agent;
        std::uint8_t hubSlot = t.slotByte, hubByte34 = t.byte34;
        int hubFamily = t.hubFamily;
        if (r->hubIndex >= 0) {
            const stNODE_RECORD* hub = t.peek(r->hubIndex);
            auto list = t.addresses(r->hubIndex);
            // A hub without an address cannot be asked. Its nodes keep their -1 ids and come up
            // again in a later round.
            if (!hub || list.empty() || bIsNetAddressNull(&list[0])) continue;
            agent = list[0];
            hubSlot = hub->topo.slot;
            hubByte34 = hub->topo.interfaceByte;
            hubFamily = hub->hubFamily;
        }
        // Neighbouring nodes under one hub share a lookup: hub indexes 5, 5, 7 read the access
        // data twice. Nodes without a hub read it each time, since their index names no hub to
        // compare.
        if (cached != r->hubIndex || r->hubIndex < 0) {
            bGetAccessParams(&agent, 0, kReadAccess, community, &timeout);
            cached = r->hubIndex;
        }
        stCOLLECTION_PARAMS p{};
        // Outside Ethernet, a node under a hub of nonzero family that is not an agent is reached
        // through the hub's slot and interface byte; in other cases its own are used.
        bool ringHubCase = !ethernet(t) && topo.nodeKind != nodes::kKindAgent && hubFamily != 0 &&
                           r->hubIndex >= 0;
        p.slot = ringHubCase ? hubSlot : topo.slot;
        p.port = topo.port;
        std::memcpy(p.mac, topo.nodeMac, 6);
        p.interfaceByte2 = topo.interfaceByte2;
        p.interfaceByte = topo.interfaceByte;
        p.interfaceIndex = topo.interfaceIndex;
        p.interfaceByte2b = topo.interfaceByte2;
        p.hubInterfaceByte = ringHubCase ? hubByte34 : topo.interfaceByte;
        auto start = [&](std::int16_t familyId, LeInt16& id, unsigned message, const NETADDRESS& at,
                         const stCOLLECTION_PARAMS& params) {
            if (familyId == -1 || id != -1) return;
            std::int16_t got = -1;
            if (iStartCollection(c.collections, static_cast<std::int32_t>(topo.recordKey), c.window,
                                 &at, &params, lGetFamilyHandle(c.families, familyId),
                                 c.pollingSeconds, timeout, community, message, 0, &got) >= 0)
                id = got;
        };
        start(s.color.familyId, s.color.collectionId, m.color, agent, p);
        if (ethernet(t)) start(s.traffic.familyId, s.traffic.collectionId, m.frameProto, agent, p);
        if (s.rmon.familyId != -1) {
            // 0 means that the sequence has not been asked for yet. The answer is kept in the
            // table for the nodes that follow, and without a callback it is 1.
            if (t.rmonSequence == 0)
                t.rmonSequence =
                    static_cast<std::int16_t>(c.rmonSequence ? c.rmonSequence(c.agent) : 1);
            sequence = t.rmonSequence;
            stCOLLECTION_PARAMS rp = p;
            rp.rmonSequence = static_cast<std::uint16_t>(sequence);
            // This collection asks the context's agent, not the node's hub, unlike the two above.
            start(s.rmon.familyId, s.rmon.collectionId, m.rmonHost, c.agent, rp);
        }
        t.iPutStatBlock(i, s);
    }
    t.startCursor = t.nextCursor;
    // Resetting the cursors before the return lets the next call to iStartStatistics begin again
    // with the segment.
    if (t.startCursor >= t.count()) {
        t.startCursor = -1;
        t.nextCursor = 0;
        vStartAllCollections(t);
        return 0;
    }
    return -1;
}

void vStartAllCollections(const CMvNodeTable& t) {
    vStartCollections({t.segment.color.collectionId, t.segment.traffic.collectionId});
    for (int i = 0; i < t.count(); ++i) {
        const stSTAT_BLOCK& s = t.peek(i)->stat;
        vStartCollections({s.color.collectionId, s.traffic.collectionId, s.rmon.collectionId});
    }
}

// Covers the same ids as vStartAllCollections, so that vResetCounters can stop and restart the
// same set.
void vStopAllCollections(const CMvNodeTable& t) {
    vStopCollections({t.segment.color.collectionId, t.segment.traffic.collectionId});
    for (int i = 0; i < t.count(); ++i) {
        const stSTAT_BLOCK& s = t.peek(i)->stat;
        vStopCollections({s.color.collectionId, s.traffic.collectionId, s.rmon.collectionId});
    }
}

// Returns the owner's index, with -1 for the segment, or nothing when the id belongs to no record
// or its samples cannot be locked. An unknown event returns the owner without writing to the
// table, while onPart returns nothing for it.
std::optional<int> iOnColorSamples(int id, std::uint16_t event, CMvNodeTable& t) {
    int owner = id == t.segment.color.collectionId ? -1 : t.iFindNodeByColorId(id);
    if (owner == -1 && id != t.segment.color.collectionId) return std::nullopt;
    const stSTAT_BLOCK* block = t.statOf(owner);
    if (!block) return std::nullopt;
    stCOLOR_PART color = block->color;
    stSUMMARY_PART summary = block->summary;
    if (event == stats::kEventEnded) {
        if (color.collectionId != -1) vReleaseCollection(1, color.collectionId);
        // With the id cleared, a later round of iStartStatistics sees the collection as missing
        // and starts a new one.
        color.collectionId = -1;
    } else if (event == stats::kEventNoAnswer) {
        color.state = missedState(color.state, true);
    } else if (event == stats::kEventSamples) {
        int count = 0;
        const stSAMPLE* samples = lpLockSamples(id, &count);
        if (!samples) return std::nullopt;
        std::span<const stSAMPLE> batch(samples, static_cast<std::size_t>(std::max(count, 0)));
        bool first = color.state == kNoData || color.state == kNeverAnswered;
        vApplySamples(color.counters, first, batch);
        color.state = kData;
        if (summary.familyId != -1) {
            // The old percentage is the fallback: it stays when iFamilyQueryA reports failure.
            double percent = summary.percent;
            iFamilyQueryB(summary.familyId, std::min(count, static_cast<int>(kColorValues)),
                          samples);
            if (iFamilyQueryA(summary.familyId, &percent) == 0) summary.percent = percent;
        }
        // The samples are read in place, also by the summary query, so the lock is held until both
        // uses are done.
        vUnlockSamples(id);
    } else {
        return owner;
    }
    t.iPutColorPart(owner, color);
    t.iPutSummaryPart(owner, summary);
    return owner;
}

namespace {

// Shared handler for the traffic and RMON parts: the member pointer picks the part, and N picks
// the matching lookup by id.
template <std::size_t N>
std::optional<int> onPart(int id, std::uint16_t event, CMvNodeTable& t,
                          stSAMPLED_PART<N> stSTAT_BLOCK::*part, bool releaseOnEnd) {
    // -1 is also the value of a part without a collection, so without this test such an id would
    // match an idle segment.
    if (id == -1) return std::nullopt;
    int owner = id == (t.segment.*part).collectionId ? -1
                : N == kTrafficValues                ? t.iFindNodeByTrafficId(id)
                                                     : t.iFindNodeByRmonId(id);
    if (owner == -1 && id != (t.segment.*part).collectionId) return std::nullopt;
    stSTAT_BLOCK s;
    if (t.iReadStat(owner, s) != 0) return std::nullopt;
    stSAMPLED_PART<N>& p = s.*part;
    if (event == stats::kEventEnded) {
        // Traffic releases its collection at the end and can be started anew. RMON keeps its id
        // and goes back to no data, so that samples arriving later under the same id set new
        // bases.
        if (releaseOnEnd) {
            if (p.collectionId != -1) vReleaseCollection(1, p.collectionId);
            p.collectionId = -1;
        } else {
            p.state = kNoData;
            std::memset(p.counters.states, 0, N);
        }
    } else if (event == stats::kEventNoAnswer) {
        p.state = missedState(p.state, false);
    } else if (event == stats::kEventSamples) {
        int count = 0;
        const stSAMPLE* samples = lpLockSamples(id, &count);
        if (!samples) return std::nullopt;
        bool first = p.state == kNoData || p.state == kNeverAnswered;
        vApplySamples(
            p.counters, first,
            std::span<const stSAMPLE>(samples, static_cast<std::size_t>(std::max(count, 0))));
        p.state = kData;
        vUnlockSamples(id);
    } else {
        return std::nullopt;
    }
    t.iPutStatBlock(owner, s);
    return owner;
}

}  // namespace

std::optional<int> iOnTrafficSamples(int id, std::uint16_t event, CMvNodeTable& t) {
    return onPart(id, event, t, &stSTAT_BLOCK::traffic, true);
}

std::optional<int> iOnRmonHostSamples(int id, std::uint16_t event, CMvNodeTable& t) {
    return onPart(id, event, t, &stSTAT_BLOCK::rmon, false);
}

void vResetCounters(CMvNodeTable& t) {
    vStopAllCollections(t);
    // Values and their states start again; a counter in state 0 takes its next reading
    // as its new base, so that the node keeps its colour meanwhile.
    for (int i = -1; i < t.count(); ++i) {
        stSTAT_BLOCK s;
        if (t.iReadStat(i, s) != 0) continue;
        // The part's own state is left alone, so the next batch does not count as a first one; it
        // is the cleared state of the single counters that makes vApplySamples take new bases.
        if (s.color.collectionId != -1) s.color.counters = {};
        if (s.traffic.collectionId != -1) s.traffic.counters = {};
        if (s.rmon.collectionId != -1) s.rmon.counters = {};
        t.iPutStatBlock(i, s);
    }
    vStartAllCollections(t);
}

// Changes the interval of collections that already exist; ids of -1 are passed over. The segment
// gets half the time, rounded down: 15 seconds gives 7 for the segment and 15 for the nodes.
void vSetPollingTime(int seconds, CMvNodeTable& t) {
    auto half = static_cast<int>(static_cast<unsigned>(seconds) / 2);
    for (int id : {static_cast<int>(t.segment.color.collectionId),
                   static_cast<int>(t.segment.traffic.collectionId)})
        if (id != -1) vSetPollInterval(id, half);
    for (int i = 0; i < t.count(); ++i) {
        const stSTAT_BLOCK& s = t.peek(i)->stat;
        for (int id :
             {static_cast<int>(s.color.collectionId), static_cast<int>(s.traffic.collectionId),
              static_cast<int>(s.rmon.collectionId)})
            if (id != -1) vSetPollInterval(id, seconds);
    }
}

}  // namespace veltrx::nodeview
