/*
 * Keeps the fixed-size node records of one segment in byte pages, together with the indexes that
 * find them again. Records are reached through at(), which turns an index into a page and an
 * offset. Two kinds of index must follow the records: writers that can change a MAC drop the MAC
 * index, which the next search rebuilds, while noteIds corrects the maps from collection id to
 * record at once. The ids in a statistics block are owned: freeing the table releases them, and
 * vTakeOverState hands them from an old table to its successor.
 */
#include "nodeview/node_table.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "services/nodes/salvekt.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"

namespace veltrx::nodeview {
namespace {

// The addresses lie directly behind the topology record, so a write from here can cover both in
// one piece.
constexpr std::size_t kTopoOffset = offsetof(stNODE_RECORD, topo);

// Packs the six bytes into the low 48 bits, first byte highest, so different MACs never share a
// key. 00 00 00 00 01 02 gives 0x0102, which is 258.
std::uint64_t macKey(const std::uint8_t* m) {
    std::uint64_t k = 0;
    for (int i = 0; i < 6; ++i) k = k << 8 | m[i];
    return k;
}

// nodesOnHub returns a reference, so an unknown hub needs an empty list that outlives the call.
const std::vector<int> kNoRecords;

bool sameMac(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 6) == 0;
}

}  // namespace

// Zeroes the counters first, then sets the ids to -1, because 0 would count as an id. The
// percentage needs NaN for a similar reason: bMeasured would take 0 for a real reading.
void vEmptyStatBlock(stSTAT_BLOCK& s) {
    s = stSTAT_BLOCK{};
    vDisownStatBlock(s);
    s.summary.percent = kNotMeasured;
}

// Only forgets the ids and releases nothing. The caller must have released them or copied them to
// a new owner first.
void vDisownStatBlock(stSTAT_BLOCK& s) {
    s.color.familyId = -1;
    s.color.collectionId = -1;
    s.color.state = kNoData;
    s.summary.first = -1;
    s.summary.familyId = -1;
    s.summary.last = -1;
    for (auto* part :
         {&s.traffic.familyId, &s.traffic.collectionId, &s.rmon.familyId, &s.rmon.collectionId})
        *part = -1;
    s.traffic.state = kNoData;
    s.rmon.state = kNoData;
}

// Gives back each collection before the family it belongs to, and skips a part whose family is -1.
// The block itself is left unchanged, so it must be reset or disowned afterwards, or the same ids
// would be released a second time.
void vReleaseStatBlock(const stSTAT_BLOCK& s) {
    auto release = [](std::int16_t family, std::int16_t collection) {
        if (family == -1) return;
        if (collection != -1) vReleaseCollection(1, collection);
        vReleaseFamily(family);
    };
    release(s.color.familyId, s.color.collectionId);
    release(s.traffic.familyId, s.traffic.collectionId);
    release(s.rmon.familyId, s.rmon.collectionId);
    if (s.summary.familyId != -1) vReleaseFamily(s.summary.familyId);
}

bool bIsNotBox(std::string_view text) {
    return text != "BOX";
}

// A missing pointer counts as a null MAC too, so the searches can pass their argument here before
// reading it.
bool bIsNullMac(const std::uint8_t* mac) {
    if (!mac) return true;
    return std::all_of(mac, mac + 6, [](std::uint8_t b) { return b == 0; });
}

std::string macText(const std::uint8_t* mac) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out(12, '0');
    for (int k = 0; k < 6; ++k) {
        out[2 * k] = kDigits[mac[k] >> 4];
        out[2 * k + 1] = kDigits[mac[k] & 0xF];
    }
    return out;
}

CMvNodeTable::CMvNodeTable() {
    reset();
}

CMvNodeTable::~CMvNodeTable() {
    vFreeNodeTable();
}

// Drops pages and maps without releasing any id, so vFreeNodeTable has to release them beforehand.
// segmentType, speedCode and the two statistics flags keep their values.
void CMvNodeTable::reset() {
    pages_.clear();
    macs_ = {};
    byColor_.clear();
    byTraffic_.clear();
    byRmon_.clear();
    n_ = 1;
    recordSize_ = nodeRecordSize(1);
    perPage_ = lastCount_ = count_ = 0;
    hubFamily = 0;
    selected = target = -1;
    slotByte = 0;
    byte34 = 1;
    interfaceIndex = 1;
    replyByte = 0;
    startCursor = -1;
    nextCursor = 0;
    activeCount = nmmCount = 0;
    rmonSequence = 0;
    vEmptyStatBlock(segment);
}

// The old contents are freed before the arguments are checked, so a refused call also leaves the
// table empty.
int CMvNodeTable::iAllocNodePages(std::uint16_t type, std::uint16_t speed, int count, int n) {
    vFreeNodeTable();
    if (count <= 0 || n < 0 || n > static_cast<int>(kMostAddresses)) return -1;
    std::size_t size = nodeRecordSize(static_cast<std::size_t>(n));
    // With n = 1 a record takes 786 + 11 = 797 bytes and a page holds 76 of them. 200 records then
    // need (200 + 75) / 76 = 3 pages, the last one holding 200 - 152 = 48.
    int perPage = static_cast<int>(kPageBytes / size);
    int pages = (count + perPage - 1) / perPage;
    // A table holds 40 pages: a larger count is refused rather than cut.
    if (pages > kMostPages) return -1;
    segmentType = type;
    speedCode = speed;
    n_ = n;
    recordSize_ = size;
    perPage_ = perPage;
    count_ = count;
    lastCount_ = count - perPage * (pages - 1);
    try {
        pages_.resize(static_cast<std::size_t>(pages));
        for (int p = 0; p < pages; ++p)
            pages_[static_cast<std::size_t>(p)].assign(
                (p + 1 < pages ? perPage : lastCount_) * size, 0);
    } catch (const std::bad_alloc&) {
        vFreeNodeTable();
        return -1;
    }
    return 0;
}

// The ids and formatters are read from the records, so they must be released before reset drops
// the pages. reset also empties the segment block and the count, so a second call finds nothing to
// release.
void CMvNodeTable::vFreeNodeTable() {
    for (int i = 0; i < count_; ++i) {
        const stNODE_RECORD* r = peek(i);
        if (!r) continue;
        vReleaseStatBlock(r->stat);
        if (r->topo.formatter != 0) nodes::vFreeFieldFormatter(r->topo.formatter);
    }
    vReleaseStatBlock(segment);
    reset();
}

// With 76 records of 797 bytes to a page, index 100 is record 24 of page 1, at offset 24 * 797 =
// 19128. A bad index gives no view, and the accessors built on this turn that into null, an empty
// span or -1.
std::optional<MutableByteView> CMvNodeTable::at(int i) {
    if (!valid(i) || perPage_ == 0) return std::nullopt;
    auto page = static_cast<std::size_t>(i / perPage_);
    if (page >= pages_.size()) return std::nullopt;
    std::size_t offset = static_cast<std::size_t>(i % perPage_) * recordSize_;
    return MutableByteView(pages_[page]).sub(offset, recordSize_);
}

// Shares the arithmetic of the other overload. The cast changes nothing in the table, and only a
// read-only view leaves this method.
std::optional<ByteView> CMvNodeTable::at(int i) const {
    auto r = const_cast<CMvNodeTable&>(*this).at(i);
    if (!r) return std::nullopt;
    return r->view();
}

// Gives writable access that bypasses the indexes. Whoever changes a MAC through it must clear
// macs_.valid, and whoever changes a collection id must call noteIds.
stNODE_RECORD* CMvNodeTable::node(int i) {
    auto r = at(i);
    return r ? r->record<stNODE_RECORD>(0) : nullptr;
}

const stNODE_RECORD* CMvNodeTable::peek(int i) const {
    auto r = at(i);
    return r ? r->record<stNODE_RECORD>(0) : nullptr;
}

// Empty for a bad index and for a table whose records carry no addresses. The span points into the
// page and lasts no longer than the page does.
std::span<const NETADDRESS> CMvNodeTable::addresses(int i) const {
    auto r = at(i);
    auto n = static_cast<std::size_t>(n_);
    const NETADDRESS* first = r && n > 0 && r->fits(sizeof(stNODE_RECORD), n * sizeof(NETADDRESS))
                                  ? r->record<NETADDRESS>(sizeof(stNODE_RECORD))
                                  : nullptr;
    if (!first) return {};
    return {first, n};
}

int CMvNodeTable::iReadNode(int i, std::span<std::uint8_t> buffer) const {
    auto r = at(i);
    if (!r || buffer.size() < recordSize_) return -1;
    std::memcpy(buffer.data(), r->data(), recordSize_);
    return 0;
}

int CMvNodeTable::iWriteNode(int i, std::span<const std::uint8_t> buffer) {
    auto bytes = at(i);
    stNODE_RECORD* r = bytes ? bytes->record<stNODE_RECORD>(0) : nullptr;
    if (!r || buffer.size() < recordSize_) return -1;
    // r points into the bytes that put overwrites, so the old ids have to be copied first for
    // noteIds to compare. Ids that the new bytes replace are not released here.
    stSTAT_BLOCK before = r->stat;
    macs_.valid = false;
    bytes->put(0, ByteView(buffer.data(), recordSize_));
    noteIds(i, before, r->stat);
    return 0;
}

// Hidden records are indexed as well, and the searches test the flag on each hit. Setting
// kFlagHidden therefore needs no rebuild.
const CMvNodeTable::MacIndex& CMvNodeTable::macIndex() const {
    if (macs_.valid) return macs_;
    macs_ = {};
    // Ascending order keeps each list sorted, which the binary search in iNextNodeOnHub depends
    // on.
    for (int i = 0; i < count_; ++i) {
        const stNODE_RECORD* r = peek(i);
        if (!r) continue;
        macs_.byNode[macKey(r->topo.nodeMac)].push_back(i);
        macs_.byHub[macKey(r->topo.hubMac)].push_back(i);
    }
    macs_.valid = true;
    return macs_;
}

// Replaces the topology record and all addresses together: with n = 2 that is 308 + 22 = 330
// bytes, up to the end of the record. The statistics in front stay, so the collection maps need no
// update.
int CMvNodeTable::iPutTopoRecord(int i, std::span<const std::uint8_t> topo) {
    macs_.valid = false;
    auto r = at(i);
    std::size_t size = nodes::topoRecordSize(static_cast<std::size_t>(n_));
    if (!r || topo.size() < size || !r->put(kTopoOffset, ByteView(topo.data(), size))) return -1;
    return 0;
}

int CMvNodeTable::iClearNodeRecord(int i) {
    auto bytes = at(i);
    stNODE_RECORD* rec = bytes ? bytes->record<stNODE_RECORD>(0) : nullptr;
    if (!rec) return -1;
    // Saved before the zeroing so that noteIds can take the old collection ids out of the maps.
    // The ids are not released here.
    stSTAT_BLOCK before = rec->stat;
    macs_.valid = false;
    bytes->zero(0, recordSize_);
    // 0 is a valid record index, so the zeroed field has to become -1 to mean no hub.
    rec->hubIndex = -1;
    vDisownStatBlock(rec->stat);
    rec->stat.summary.percent = kNotMeasured;
    noteIds(i, before, rec->stat);
    return 0;
}

int CMvNodeTable::iSetHubIndex(int i, std::int16_t hub) {
    stNODE_RECORD* r = node(i);
    if (!r) return -1;
    r->hubIndex = hub;
    return 0;
}

int CMvNodeTable::iSetName(int i, std::string_view name) {
    stNODE_RECORD* r = node(i);
    if (!r) return -1;
    // The mark is tested before the name is overwritten and set again afterwards, so a renamed hub
    // is still recognised as one.
    bool box = nodes::isBoxRecord(r->topo);
    // A hub's name stops short of its "BOX" mark.
    r->topo.name.assign(box ? name.substr(0, nodes::kBoxNameLimit) : name);
    if (box) nodes::markBox(r->topo);
    return 0;
}

// Sets the first address only, the one iFindNodeByAddress compares. A table without addresses
// refuses it.
int CMvNodeTable::iSetAddress(int i, const NETADDRESS& a) {
    auto r = at(i);
    if (!r || n_ < 1 || !r->put(sizeof(stNODE_RECORD), ByteView(&a, sizeof a))) return -1;
    return 0;
}

int CMvNodeTable::iSetRecordKey(int i, std::uint32_t key) {
    stNODE_RECORD* r = node(i);
    if (!r) return -1;
    r->topo.recordKey = key;
    return 0;
}

// A range that leaves the table is ignored as a whole, not clipped, and last below first changes
// nothing.
void CMvNodeTable::vSetViewState(int first, int last, std::uint8_t state) {
    if (first < 0 || first >= count_ || last >= count_) return;
    for (int i = first; i <= last; ++i)
        if (stNODE_RECORD* r = node(i)) r->viewState = state;
}

// Brings the three maps from a record's old collection ids to its new ones. The segment, index -1,
// is never entered in them.
void CMvNodeTable::noteIds(int i, const stSTAT_BLOCK& before, const stSTAT_BLOCK& after) {
    if (i < 0) return;
    auto move = [i](std::unordered_map<int, int>& index, int was, int now) {
        if (was == now) return;
        if (was != -1) {
            // The entry goes only if it still names this record. If an id has already been noted
            // for record 7, clearing it from record 3 later must not remove the entry of record 7.
            auto it = index.find(was);
            if (it != index.end() && it->second == i) index.erase(it);
        }
        if (now != -1) index[now] = i;
    };
    move(byColor_, before.color.collectionId, after.color.collectionId);
    move(byTraffic_, before.traffic.collectionId, after.traffic.collectionId);
    move(byRmon_, before.rmon.collectionId, after.rmon.collectionId);
}

// Index -1 gives the segment's block, and any other index outside the table gives null. The put
// methods cast the const away, which is sound because they run on a non-const table.
const stSTAT_BLOCK* CMvNodeTable::statOf(int i) const {
    if (i == -1) return &segment;
    const stNODE_RECORD* r = peek(i);
    return r ? &r->stat : nullptr;
}

int CMvNodeTable::iReadStat(int i, stSTAT_BLOCK& out) const {
    const stSTAT_BLOCK* s = statOf(i);
    if (!s) return -1;
    out = *s;
    return 0;
}

int CMvNodeTable::iPutStatBlock(int i, const stSTAT_BLOCK& s) {
    auto* target = const_cast<stSTAT_BLOCK*>(statOf(i));
    if (!target) return -1;
    // Has to precede the assignment, since the target still holds the old ids that are compared
    // here.
    noteIds(i, *target, s);
    *target = s;
    return 0;
}

int CMvNodeTable::iPutColorPart(int i, const stCOLOR_PART& p) {
    auto* s = const_cast<stSTAT_BLOCK*>(statOf(i));
    if (!s) return -1;
    // The whole block is copied and the map updated only when the collection id changes. A new
    // reading of the same collection goes straight to the assignment.
    if (s->color.collectionId != p.collectionId) {
        stSTAT_BLOCK after = *s;
        after.color = p;
        noteIds(i, *s, after);
    }
    s->color = p;
    return 0;
}

// The summary has no collection id, so no map has to follow.
int CMvNodeTable::iPutSummaryPart(int i, const stSUMMARY_PART& p) {
    auto* s = const_cast<stSTAT_BLOCK*>(statOf(i));
    if (!s) return -1;
    s->summary = p;
    return 0;
}

template <typename Match>
int CMvNodeTable::find(int start, Match match) const {
    // A negative start begins at record 0, and a start past the end finds nothing.
    for (int i = std::max(start, 0); i < count_; ++i) {
        const stNODE_RECORD* r = peek(i);
        if (r && !(r->flags & kFlagHidden) && match(i, *r)) return i;
    }
    return -1;
}

// Cleared records all have the key 0, so a null MAC is refused instead of matching one of them.
// Among records with the same MAC the first one that is not hidden wins.
int CMvNodeTable::iFindNodeByMac(const std::uint8_t* mac) const {
    if (bIsNullMac(mac)) return -1;
    const auto& index = macIndex().byNode;
    auto it = index.find(macKey(mac));
    if (it == index.end()) return -1;
    for (int i : it->second)
        if (!(peek(i)->flags & kFlagHidden)) return i;
    return -1;
}

// Placed records are passed over as well. vMarkSharedPorts relies on this to keep a record from
// finding itself.
int CMvNodeTable::iFindNodeAtPort(const std::uint8_t* hubMac, std::uint8_t slot,
                                  std::uint8_t port) const {
    if (bIsNullMac(hubMac)) return -1;
    const auto& index = macIndex().byHub;
    auto it = index.find(macKey(hubMac));
    if (it == index.end()) return -1;
    for (int i : it->second) {
        const stNODE_RECORD* r = peek(i);
        if (!(r->flags & kFlagHidden) && r->viewState != kPlaced && r->topo.slot == slot &&
            r->topo.port == port)
            return i;
    }
    return -1;
}

int CMvNodeTable::iFirstNodeOnHub(int h) const {
    const stNODE_RECORD* hub = peek(h);
    if (!hub) return -1;
    for (int i : nodesOnHub(hub->topo.nodeMac)) {
        const stNODE_RECORD* r = peek(i);
        // A hub may carry its own MAC as its hub MAC and so stand in its own list, hence the test
        // against h.
        if (i != h && !(r->flags & kFlagHidden) && r->viewState != kPlaced) return i;
    }
    return -1;
}

int CMvNodeTable::iNextNodeOnHub(int i) const {
    const stNODE_RECORD* from = peek(i);
    if (!from) return -1;
    const std::vector<int>& on = nodesOnHub(from->topo.hubMac);
    // Finds the first entry greater than i: in the list 2, 5, 9 with i = 5 the walk goes on at 9.
    // It keeps no position between calls, so view states may change during a walk.
    for (auto it = std::upper_bound(on.begin(), on.end(), i); it != on.end(); ++it) {
        const stNODE_RECORD* r = peek(*it);
        if (!(r->flags & kFlagHidden) && r->viewState != kPlaced) return *it;
    }
    return -1;
}

// Unlike the searches, this list includes hidden and placed records. The reference is good only
// until the MAC index is rebuilt.
const std::vector<int>& CMvNodeTable::nodesOnHub(const std::uint8_t* hubMac) const {
    const auto& index = macIndex().byHub;
    auto it = index.find(macKey(hubMac));
    return it == index.end() ? kNoRecords : it->second;
}

int CMvNodeTable::lFindNodeByRecordKey(std::uint32_t key) const {
    return find(0, [key](int, const stNODE_RECORD& r) { return r.topo.recordKey == key; });
}

int CMvNodeTable::iFindNodeByAddress(const NETADDRESS& a) const {
    return find(0, [this, &a](int i, const stNODE_RECORD&) {
        auto list = addresses(i);
        return !list.empty() && bIsSameNetAddress(&list[0], &a) != 0;
    });
}

int CMvNodeTable::iFindNodeByColorId(int id) const {
    if (id == -1) return -1;
    auto it = byColor_.find(id);
    if (it == byColor_.end()) return -1;
    const stNODE_RECORD* r = peek(it->second);
    // The map entry is checked against the record itself before it is trusted, and a hidden record
    // counts as not found.
    return r && r->stat.color.collectionId == id && !(r->flags & kFlagHidden) ? it->second : -1;
}

int CMvNodeTable::iFindNodeByTrafficId(int id) const {
    if (id == -1) return -1;
    auto it = byTraffic_.find(id);
    if (it == byTraffic_.end()) return -1;
    const stNODE_RECORD* r = peek(it->second);
    return r && r->stat.traffic.collectionId == id && !(r->flags & kFlagHidden) ? it->second : -1;
}

int CMvNodeTable::iFindNodeByRmonId(int id) const {
    if (id == -1) return -1;
    auto it = byRmon_.find(id);
    if (it == byRmon_.end()) return -1;
    const stNODE_RECORD* r = peek(it->second);
    return r && r->stat.rmon.collectionId == id && !(r->flags & kFlagHidden) ? it->second : -1;
}

int CMvNodeTable::iFindNodeInState(int start, std::uint8_t state) const {
    return find(start, [state](int, const stNODE_RECORD& r) { return r.viewState == state; });
}

// The missed states decide first, whatever the ids are: one missed gives 4, two missed or never
// answered gives 6. Otherwise the part needs both ids and a state other than kNoData to give 0, so
// kData with a family of -1 still gives 5.
int CMvNodeTable::iGetColorState(int i) const {
    const stSTAT_BLOCK* s = statOf(i);
    if (!s) return 5;
    switch (s->color.state) {
        case kOneMissed:
            return 4;
        case kNeverAnswered:
        case kTwoMissed:
            return 6;
        default:
            break;
    }
    bool set = s->color.familyId != -1 && s->color.collectionId != -1 && s->color.state != kNoData;
    return set ? 0 : 5;
}

bool CMvNodeTable::bNotYetRead(int i) const {
    const stNODE_RECORD* r = peek(i);
    if (!r || r->topo.activity == nodes::kInactive || r->stat.color.state != kNoData) return false;
    // With a collection id the first batch is still to come. Without one, the node counts as
    // unread only while the table's collections have yet to start.
    return r->stat.color.collectionId != -1 || (!statisticsStarted && statisticsToStart);
}

// Remembers the last hub found, so a run of nodes on one hub needs a single search. Failed
// searches are not remembered, and a null hub MAC never enters the cache. Hidden records are not
// found as hubs.
void CMvNodeTable::vLinkNodesToHubs() {
    std::uint8_t cachedMac[6] = {};
    int cachedIndex = -1;
    bool cached = false;
    for (int i = 0; i < count_; ++i) {
        const stNODE_RECORD* r = peek(i);
        if (!r) continue;
        const std::uint8_t* hubMac = r->topo.hubMac;
        int hub = -1;
        if (cached && sameMac(hubMac, cachedMac)) {
            hub = cachedIndex;
        } else if (!bIsNullMac(hubMac)) {
            hub = iFindNodeByMac(hubMac);
            if (hub != -1) {
                std::memcpy(cachedMac, hubMac, 6);
                cachedIndex = hub;
                cached = true;
            }
        }
        // The cast cannot cut the index: 40 pages of at most 77 records make 3080.
        iSetHubIndex(i, static_cast<std::int16_t>(hub));
    }
}

// Lets an agent's record stand for the other nodes on its port. With an agent and two more records
// at slot 2, port 3 of one hub, both others become hidden and the agent gets kFlagSharedPort. Slot
// 0 with port 0 is left out.
void CMvNodeTable::vMarkSharedPorts() {
    for (int i = 0; i < count_; ++i) {
        stNODE_RECORD* r = node(i);
        if (!r || (r->flags & kFlagHidden) || (r->topo.slot == 0 && r->topo.port == 0) ||
            r->topo.nodeKind != nodes::kKindAgent)
            continue;
        // Marked as placed for the moment so that iFindNodeAtPort passes over this record and
        // finds only the others.
        r->viewState = kPlaced;
        int found = iFindNodeAtPort(r->topo.hubMac, r->topo.slot, r->topo.port);
        if (found != -1) {
            r->flags |= kFlagSharedPort;
            bool anyActive = false;
            while (found != -1) {
                stNODE_RECORD* other = node(found);
                if (!other) break;
                // Hiding the record is also what moves the loop on, because the next search no
                // longer finds it.
                other->flags |= kFlagHidden;
                anyActive = anyActive || other->topo.activity == nodes::kActive;
                found = iFindNodeAtPort(r->topo.hubMac, r->topo.slot, r->topo.port);
            }
            // An inactive agent becomes active if a record it hides is active, since that record
            // is no longer shown itself.
            if (r->topo.activity == nodes::kInactive && anyActive)
                r->topo.activity = nodes::kActive;
        }
        r->viewState = kNotPlaced;
    }
}

// Each statistics block has one owner throughout: it is copied to the new table, then disowned in
// the old one. Blocks that are not taken over stay with the old table, which releases them when it
// is freed.
void CMvNodeTable::vTakeOverState(CMvNodeTable& old, CMvNodeTable& fresh, bool pollInactive) {
    auto byMac = [&](int oldIndex) {
        const stNODE_RECORD* r = old.peek(oldIndex);
        return r ? fresh.iFindNodeByMac(r->topo.nodeMac) : -1;
    };
    // The indexes of the two tables need not agree, so selection and target are carried over by
    // MAC. Either becomes -1 if it was unset or its node is gone.
    fresh.selected = static_cast<std::int16_t>(byMac(old.selected));
    fresh.target = static_cast<std::int16_t>(byMac(old.target));
    // The collections stop while they change hands; the next start stage starts them.
    for (int i = -1; i < old.count_; ++i) {
        const stSTAT_BLOCK* s = old.statOf(i);
        if (s)
            vStopCollections(
                {s->color.collectionId, s->traffic.collectionId, s->rmon.collectionId});
    }
    for (int i = 0; i < fresh.count_; ++i) {
        stNODE_RECORD* r = fresh.node(i);
        if (!r || (r->topo.activity == nodes::kInactive && !pollInactive)) continue;
        int o = old.iFindNodeByMac(r->topo.nodeMac);
        if (o == -1) continue;
        stNODE_RECORD* was = old.node(o);
        // The node must still be on the same hub, slot and port. One that has moved does not take
        // its old statistics along.
        if (!was || !sameMac(was->topo.hubMac, r->topo.hubMac) || was->topo.slot != r->topo.slot ||
            was->topo.port != r->topo.port)
            continue;
        // Must come before the copy, while r->stat still holds the new record's previous ids.
        fresh.noteIds(i, r->stat, was->stat);
        r->stat = was->stat;
        stSTAT_BLOCK kept = was->stat;
        // Without this, freeing the old table would release ids that the new one now owns. It also
        // means that a second new record with the same MAC takes over no ids.
        vDisownStatBlock(was->stat);
        old.noteIds(o, kept, was->stat);
    }
    // The segment's statistics move without any comparison. fresh.segment must own nothing at this
    // point, because its ids are overwritten, not released.
    fresh.segment = old.segment;
    vDisownStatBlock(old.segment);
    fresh.rmonSequence = 0;
}

}  // namespace veltrx::nodeview
