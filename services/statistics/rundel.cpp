/*
 * Polls SNMP counters for the open collections and turns the answers into batches of samples. A
 * timer drives tick(), which starts the due polls; each asks its objects grouped by instance, and
 * answered() gathers readings until finishPoll() stores the batch and posts the reply message. All
 * state sits in one Service with no lock around it. A caller opens a set, adds a collection,
 * starts it, and fetches the samples by id when the message arrives.
 */
#include "services/statistics/rundel.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "agent_server/mib_query.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/timers.h"
#include "platform/messaging/windows.h"
#include "services/devices/karbel.h"
#include "services/statistics/agent_descriptions.h"
#include "services/statistics/jaspile.h"

namespace veltrx::stats {
namespace {

constexpr const char* kClass = "RundelCollections";
constexpr UINT kTickTimer = 1;
constexpr UINT kTickMs = 100;
// noSuchName: a get that names an object the agent lacks fails as a whole in SNMPv1.
constexpr std::uint16_t kNoSuchName = (52 << 8) | 107;
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// One session, shared by collections with the same address, community and timeout. query is built
// on *server, so it is declared second and destroyed first.
struct Agent {
    std::unique_ptr<CAgentSrv> server;
    std::unique_ptr<agent::MibQuery> query;
};

struct Collection {
    long set = 0;
    HWND window = kNoWindow;
    NETADDRESS agent{};
    std::string community;
    int timeout = 0;
    stCOLLECTION_PARAMS params{};
    std::shared_ptr<const std::vector<Position>> positions;
    int intervalMs = 20000;
    UINT message = 0;
    bool running = false;
    bool inFlight = false;
    std::uint64_t dueMs = 0;
    std::uint64_t lastReadMs = 0;
    std::vector<double> previous;  // NaN: no reading yet
    std::vector<stSAMPLE> samples;
    std::vector<stSAMPLE> locked;       // what a lock hands out, stable until the unlock
    std::map<std::string, bool> lacks;  // objects the agent does not have at this instance
};

struct Service {
    HWND window = kNoWindow;
    std::map<long, HWND> sets;
    std::unordered_map<int, Collection> collections;
    std::map<std::string, Agent> agents;  // by address and community
    long nextSet = 1;
    int nextId = 1;
    int inFlight = 0;
    std::uint64_t started = 0;
};
Service& service() {
    static Service s;
    return s;
}

void tick();

bool ensureWindow() {
    Service& s = service();
    if (s.window != kNoWindow && IsWindow(s.window)) return true;
    RegisterClass(
        {kClass, [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }});
    s.window = CreateWindow(kClass, "Node data collections");
    if (s.window == kNoWindow) return false;
    SetTimer(s.window, kTickTimer, kTickMs, [](HWND, UINT, UINT, std::uint32_t) { tick(); });
    return true;
}

// A failed open is not remembered, so the next poll tries again. The pointer stays good while
// other agents are added, since std::map does not move its entries; the callbacks in ask() rely on
// that.
Agent* agentFor(const Collection& c) {
    Service& s = service();
    std::string key = formatAddress(c.agent) + "|" + c.community + "|" + std::to_string(c.timeout);
    auto it = s.agents.find(key);
    if (it != s.agents.end()) return &it->second;
    Agent a;
    a.server =
        std::make_unique<CAgentSrv>(s.window, &c.agent, c.community.c_str(), "",
                                    static_cast<std::int16_t>(c.timeout), 0, 0, 0, 0, nullptr);
    if (a.server->window() == kNoWindow) return nullptr;
    a.query = std::make_unique<agent::MibQuery>(*a.server, true);
    return &s.agents.emplace(key, std::move(a)).first->second;
}

INSTANCEBLOCK instanceOf(InstanceFrom from, const stCOLLECTION_PARAMS& p) {
    INSTANCEBLOCK b{};
    switch (from) {
        case InstanceFrom::SlotPort:
            b.slot = p.slot;
            b.port = p.port;
            break;
        case InstanceFrom::Interface:
            b.integer = p.interfaceIndex;
            break;
        case InstanceFrom::InterfaceMac:
            b.integer = p.interfaceIndex;
            std::memcpy(b.mac, p.mac, 6);
            break;
        case InstanceFrom::SequenceMac:
            b.integer = p.rmonSequence;
            std::memcpy(b.mac, p.mac, 6);
            break;
        case InstanceFrom::One:
            b.integer = 1;
            break;
        default:
            break;
    }
    return b;
}

void deliver(int id, std::uint16_t event) {
    Service& s = service();
    auto it = s.collections.find(id);
    if (it == s.collections.end()) return;
    PostMessage(it->second.window, it->second.message, static_cast<WPARAM>(id),
                static_cast<LPARAM>(event));
}

// One poll's state: the gets still open and the readings gathered.
struct Poll {
    int id;
    int open = 0;
    bool failed = false;
    bool noAnswer = false;
    std::map<std::string, double> readings;
};

// The slot is given back before the lookup, since the collection may be gone. A missed answer
// leaves previous and lastReadMs alone, so the next batch spans the gap: with reads at 20 and 60 s
// and the one at 40 s lost, elapsedMs is 40000.
void finishPoll(const std::shared_ptr<Poll>& poll) {
    Service& s = service();
    --s.inFlight;
    auto it = s.collections.find(poll->id);
    if (it == s.collections.end()) return;  // released meanwhile
    Collection& c = it->second;
    c.inFlight = false;
    if (poll->noAnswer || poll->failed) {
        deliver(poll->id, kEventNoAnswer);
        return;
    }
    std::uint64_t now = currentClock().nowMs();
    auto elapsed = static_cast<std::uint32_t>(c.lastReadMs ? now - c.lastReadMs : 0);
    c.lastReadMs = now;
    c.samples.assign(c.positions->size(), stSAMPLE{});
    c.previous.resize(c.positions->size(), kMissing);
    for (std::size_t k = 0; k < c.positions->size(); ++k) {
        auto r = poll->readings.find((*c.positions)[k].object);
        double v = r == poll->readings.end() ? kMissing : r->second;
        // threshold carries the reading before this one. Readings of 100 and then 160 give value
        // 100, threshold 100, then 160 and 100, so the first difference is 0 and not the counter's
        // whole total. After a missing reading the next one starts over in the same way.
        double before = std::isnan(c.previous[k]) ? v : c.previous[k];
        c.samples[k].elapsedMs = elapsed;
        c.samples[k].value = v;
        c.samples[k].threshold = before;
        c.previous[k] = v;
    }
    deliver(poll->id, kEventSamples);
}

void ask(const std::shared_ptr<Poll>& poll, Agent& a, const std::vector<std::string>& names,
         const INSTANCEBLOCK& at);

// A get's answer; noSuchName from a get of several objects asks each alone, so that one
// object the device lacks costs only its own place.
void answered(const std::shared_ptr<Poll>& poll, Agent* a, std::vector<std::string> names,
              INSTANCEBLOCK at, const agent::MibResult& r) {
    auto c = service().collections.find(poll->id);
    if (r.status == 0) {
        if (!r.rows.empty())
            for (const auto& [name, v] : r.rows[0].values)
                if (v.number) poll->readings[name] = static_cast<double>(*v.number);
    } else if (r.status == kNoSuchName) {
        if (names.size() == 1) {
            // Kept for the collection's life: later polls leave the object out and its position
            // reads NaN.
            if (c != service().collections.end()) c->second.lacks[names[0]] = true;
        } else {
            // Each single get raises open before this answer's own count comes off below: with
            // three names open goes 1, 4, 3, so the poll cannot end early.
            for (const auto& n : names) ask(poll, *a, {n}, at);
        }
    } else if (isNoAnswer(r.status)) {
        poll->noAnswer = true;
    } else {
        poll->failed = true;
    }
    if (--poll->open == 0) finishPoll(poll);
}

// Counts the get before sending it, so that an answer arriving inside get() finds open above 0.
// The callback shares ownership of the poll, which may outlive its collection.
void ask(const std::shared_ptr<Poll>& poll, Agent& a, const std::vector<std::string>& names,
         const INSTANCEBLOCK& at) {
    ++poll->open;
    Agent* agent = &a;
    int rc = a.query->get(names, &at, [poll, agent, names, at](const agent::MibResult& r) {
        answered(poll, agent, names, at, r);
    });
    // A refused get takes its count back and fails the poll but does not finish it: the caller
    // still holds a count and does that.
    if (rc != 0) {
        --poll->open;
        poll->failed = true;
    }
}

void startPoll(int id, Collection& c) {
    Agent* a = agentFor(c);
    if (!a) return;
    // The objects the agent has, grouped by their instance.
    std::map<InstanceFrom, std::vector<std::string>> groups;
    for (const auto& p : *c.positions)
        if (!p.object.empty() && !c.lacks.count(p.object)) {
            // Two positions may name one object; it is asked once and finishPoll gives both the
            // reading by name.
            auto& g = groups[p.instance];
            if (std::find(g.begin(), g.end(), p.object) == g.end()) g.push_back(p.object);
        }
    auto poll = std::make_shared<Poll>();
    poll->id = id;
    c.inFlight = true;
    ++service().inFlight;
    ++poll->open;  // held while the gets are asked
    for (const auto& [from, names] : groups) {
        // Without an interface there is nothing to ask for: those counters read nothing.
        bool byInterface = from == InstanceFrom::Interface || from == InstanceFrom::InterfaceMac;
        if (byInterface && c.params.interfaceIndex.get() == 0) continue;
        ask(poll, *a, names, instanceOf(from, c.params));
    }
    // Ends the poll here when no get is left open. If all were skipped, the batch is still posted,
    // with NaN for each value.
    if (--poll->open == 0) finishPoll(poll);
}

// At the cap the remaining due collections wait for a later tick. dueMs counts from now and not
// from the old due time, so a late poll brings on no burst to catch up.
void tick() {
    Service& s = service();
    std::uint64_t now = currentClock().nowMs();
    for (auto& [id, c] : s.collections) {
        if (s.inFlight >= kMostPollsInFlight) break;
        if (!c.running || c.inFlight || c.dueMs > now) continue;
        c.dueMs = now + static_cast<std::uint64_t>(c.intervalMs);
        startPoll(id, c);
    }
}

}  // namespace

}  // namespace veltrx::stats

using namespace veltrx;
using namespace veltrx::stats;

long lOpenCollectionSet(HWND window) {
    if (!ensureWindow()) return 0;
    Service& s = service();
    long id = s.nextSet++;
    s.sets[id] = window;
    return id;
}

// Releases the set's collections too. The agent sessions were created on the service window, so
// when the last set goes they are destroyed before the window is.
void vCloseCollectionSet(long set) {
    Service& s = service();
    s.sets.erase(set);
    for (auto it = s.collections.begin(); it != s.collections.end();)
        it = it->second.set == set ? s.collections.erase(it) : std::next(it);
    if (s.sets.empty()) {
        s.agents.clear();
        if (s.window != kNoWindow && IsWindow(s.window)) {
            KillTimer(s.window, kTickTimer);
            DestroyWindow(s.window);
        }
        s.window = kNoWindow;
        s.inFlight = 0;
    }
}

// Arguments are checked first, so on -1 *collectionId is unchanged. The position table is shared
// with the family, not copied.
int iStartCollection(long set, std::int32_t, HWND window, const NETADDRESS* agent,
                     const stCOLLECTION_PARAMS* params, long familyHandle, int intervalSeconds,
                     int timeoutSeconds, const char* community, unsigned replyMessage, int,
                     std::int16_t* collectionId) {
    Service& s = service();
    const Family* f = findFamily(static_cast<int>(familyHandle));
    if (!s.sets.count(set) || !agent || !params || !f || !collectionId || bIsNetAddressNull(agent))
        return -1;
    bool any = f->positions && std::any_of(f->positions->begin(), f->positions->end(),
                                           [](const Position& p) { return !p.object.empty(); });
    if (!any) return -1;  // the device has none of this family's counters
    Collection c;
    c.set = set;
    c.window = window;
    c.agent = *agent;
    c.params = *params;
    c.positions = f->positions;
    // At least one second: 0 becomes 1000 ms, which also keeps the modulo in vStartCollections
    // from dividing by 0.
    c.intervalMs = std::max(intervalSeconds, 1) * 1000;
    c.message = replyMessage;
    char stored[kMaxCommunity + 1] = {};
    std::int16_t timeout = 0;
    if (!community || !*community) {
        bGetAccessParams(agent, 0, kReadAccess, stored, &timeout);
        c.community = stored;
    } else {
        c.community = community;
        bGetAccessParams(agent, 0, kTimeoutOnly, nullptr, &timeout);
    }
    // The caller's timeout wins if positive; otherwise the stored one, at least 1.
    c.timeout = timeoutSeconds > 0 ? timeoutSeconds : std::max<int>(timeout, 1);
    int id = 0;
    // Ids run from 1 to 32767, to fit the signed 16-bit result, then start again at 1, passing
    // over those in use. A released id is thus not reused at once, while a late answer may still
    // carry it.
    for (int tries = 0; tries < 0x7FFF; ++tries) {
        id = s.nextId;
        s.nextId = s.nextId == 0x7FFF ? 1 : s.nextId + 1;
        if (!s.collections.count(id)) break;
    }
    s.collections[id] = std::move(c);
    *collectionId = static_cast<std::int16_t>(id);
    return 0;
}

// The pointer goes into the collection itself, so vStoreSamples or a release also ends its use. On
// null, count is not written.
const stSAMPLE* lpLockSamples(int id, int* count) {
    auto& all = service().collections;
    auto it = all.find(id);
    if (it == all.end() || it->second.samples.empty()) return nullptr;
    // The batch stays as it is until the collection's next poll ends.
    if (count) *count = static_cast<int>(it->second.samples.size());
    return it->second.samples.data();
}

void vUnlockSamples(int) {}

// Replaces the samples only: previous and lastReadMs stay, and no message is posted. A count of 0
// empties the batch.
void vStoreSamples(int id, const stSAMPLE* samples, int count) {
    auto it = service().collections.find(id);
    if (it == service().collections.end() || !samples || count < 0) return;
    it->second.samples.assign(samples, samples + count);
}

void vStartCollections(std::initializer_list<int> ids) {
    Service& s = service();
    std::uint64_t now = currentClock().nowMs();
    for (int id : ids) {
        auto it = s.collections.find(id);
        if (it == s.collections.end() || it->second.running) continue;
        Collection& c = it->second;
        c.running = true;
        // Spread over the interval, so that a large table does not poll all at once.
        c.dueMs = now + static_cast<std::uint64_t>((id * 7919) % c.intervalMs);
    }
}

void vStopCollections(std::initializer_list<int> ids) {
    for (int id : ids) {
        auto it = service().collections.find(id);
        if (it != service().collections.end()) it->second.running = false;
    }
}

void vSetPollInterval(int id, int seconds) {
    auto it = service().collections.find(id);
    if (it == service().collections.end()) return;
    Collection& c = it->second;
    c.intervalMs = std::max(seconds, 1) * 1000;
    // Can only bring the next poll forward: due in 50 s and set to 10 s, it comes in 10; due in 5
    // s, it stays.
    c.dueMs = std::min(c.dueMs, currentClock().nowMs() + static_cast<std::uint64_t>(c.intervalMs));
}

// A poll still open for it ends in finishPoll, which frees the slot and posts nothing.
void vReleaseCollection(int, int id) {
    service().collections.erase(id);
}

int iCollectionQuery(long set, std::uint32_t key, std::uint8_t* out) {
    if (!service().sets.count(set) || !out) return -1;
    auto d = findAgentDescription(key);
    if (!d) return -1;
    // Zeroed, and each copy stops a byte short, so longer texts are cut to 79 and 33 characters
    // and stay NUL-terminated.
    stAGENT_QUERY answer{};
    std::strncpy(answer.version, d->version.c_str(), sizeof answer.version - 1);
    std::strncpy(answer.family, d->family.c_str(), sizeof answer.family - 1);
    std::memcpy(out, &answer, sizeof answer);
    return 0;
}

void vCloseCollectionView(HWND frame) {
    Service& s = service();
    // Collected first, since vCloseCollectionSet erases from the map being walked.
    std::vector<long> sets;
    for (const auto& [id, w] : s.sets)
        if (w == frame) sets.push_back(id);
    for (long id : sets) vCloseCollectionSet(id);
}
