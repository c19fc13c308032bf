/*
 * Keeps the counter families of the statistics: which MIB object stands at which position of a
 * collection, and how it is indexed. A caller opens a set, then adds families by definition name;
 * add parses the name, picks or builds the shared position table and returns the family's number.
 * A Traffic family has no positions of its own: iFamilyQueryB works out its utilisation from the
 * samples of a colour collection, and iFamilyQueryA reads the result back. Sets and families live
 * in one registry, each under its own numbering.
 */
#include "services/statistics/jaspile.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "services/nodes/topo_records.h"

namespace veltrx::stats {
namespace {

constexpr std::size_t kSpeedPosition = 15;    // the colour part's unused last counter
constexpr std::size_t kOctetsPosition = 7;    // Ethernet colour: Bytes
constexpr std::size_t kFramesPosition = 6;    // Ethernet colour: Frames
constexpr double kRepeaterSpeed = 10e6;       // a repeater's port has no speed object
constexpr double kLineBitsPerFrame = 20 * 8;  // preamble and gap around every frame

// The window is kept so that vCloseFamilyView can find the sets opened for it.
struct Set {
    HWND window = kNoWindow;
};

// Both numberings start at 1, so neither gives 0, and -1 is free to mean failure.
struct Registry {
    std::map<long, Set> sets;
    std::unordered_map<int, Family> families;
    long nextSet = 1;
    int nextFamily = 1;
};
Registry& registry() {
    static Registry r;
    return r;
}

using P = std::vector<Position>;

// An empty name becomes an empty Position instead of being left out. Samples are read by position,
// so dropping one would move each later counter down a place.
P positionsOf(std::initializer_list<const char*> names, InstanceFrom from) {
    P out;
    for (const char* n : names) out.push_back(n && *n ? Position{n, from} : Position{});
    return out;
}

// Growing to 16 places fills the gap with empty positions: the Segment table has 10 names, so 10
// to 14 stay empty and ifSpeed lands at 15.
void putSpeed(P& p, InstanceFrom from) {
    p.resize(kSpeedPosition + 1);
    p[kSpeedPosition] = {"ifSpeed", from};
}

// Frames stand at position 6 and octets at 7 in each of these tables, and iFamilyQueryB relies on
// it. A new counter must not move them. The interface table has only unicast frames at 6; the
// others go to 8.
P ethernetColor(Source s) {
    switch (s) {
        case Source::RepeaterPort:
            // No speed is put here, so this table ends at position 7 and iFamilyQueryB falls back
            // on kRepeaterSpeed.
            return positionsOf({"rptrMonitorPortFrameTooLongs", "rptrMonitorPortRunts",
                                "rptrMonitorPortAlignmentErrors", "rptrMonitorPortFCSErrors",
                                "rptrMonitorPortLateEvents", "rptrMonitorPortCollisions",
                                "rptrMonitorPortReadableFrames", "rptrMonitorPortReadableOctets"},
                               InstanceFrom::SlotPort);
        case Source::Segment: {
            P p = positionsOf(
                {"etherStatsOversizePkts", "etherStatsUndersizePkts", "etherStatsCRCAlignErrors",
                 "", "", "etherStatsCollisions", "etherStatsPkts", "etherStatsOctets",
                 "etherStatsMulticastPkts", "etherStatsBroadcastPkts"},
                InstanceFrom::Interface);
            putSpeed(p, InstanceFrom::Interface);
            return p;
        }
        default: {
            P p = positionsOf(
                {"dot3StatsFrameTooLongs", "", "dot3StatsAlignmentErrors", "dot3StatsFCSErrors",
                 "dot3StatsLateCollisions", "dot3StatsSingleCollisionFrames", "ifInUcastPkts",
                 "ifInOctets", "ifInNUcastPkts"},
                InstanceFrom::Interface);
            putSpeed(p, InstanceFrom::Interface);
            return p;
        }
    }
}

// The wide layout exists for ring stations only, as those tables count line, burst and beacon
// errors apart for in and out. An interface source gets the narrow layout whatever wide says.
P ringColor(Source s, bool wide) {
    bool station = s == Source::RingStation;
    InstanceFrom from = station ? InstanceFrom::InterfaceMac : InstanceFrom::Interface;
    if (!station || !wide) {
        if (station)
            return positionsOf(
                {"ringStationInLineErrors", "ringStationInternalErrors", "ringStationInBurstErrors",
                 "ringStationACErrors", "ringStationAbortErrors", "ringStationLostFrameErrors",
                 "ringStationCongestionErrors", "ringStationFrameCopiedErrors",
                 "ringStationFrequencyErrors", "ringStationTokenErrors",
                 "ringStationInBeaconErrors"},
                from);
        P p = positionsOf({"tokenRingMLStatsLineErrors", "tokenRingMLStatsInternalErrors",
                           "tokenRingMLStatsBurstErrors", "tokenRingMLStatsACErrors",
                           "tokenRingMLStatsAbortErrors", "tokenRingMLStatsLostFrameErrors",
                           "tokenRingMLStatsCongestionErrors", "tokenRingMLStatsFrameCopiedErrors",
                           "tokenRingMLStatsFrequencyErrors", "tokenRingMLStatsTokenErrors",
                           "tokenRingMLStatsBeaconEvents"},
                          from);
        return p;
    }
    // 16 places, with 6 and 13 empty. The order is not just the narrow one with more entries:
    // congestion and frame-copied errors also change places.
    return positionsOf(
        {"ringStationInLineErrors", "ringStationOutLineErrors", "ringStationInternalErrors",
         "ringStationInBurstErrors", "ringStationOutBurstErrors", "ringStationACErrors", "",
         "ringStationAbortErrors", "ringStationLostFrameErrors", "ringStationFrameCopiedErrors",
         "ringStationCongestionErrors", "ringStationFrequencyErrors", "ringStationTokenErrors", "",
         "ringStationInBeaconErrors", "ringStationOutBeaconErrors"},
        from);
}

// The narrow layout has sizes at 0 to 4 and the error counters from 20; the wide one moves those
// counters to the front. A repeater port's short events are thus at 21 when narrow and at 1 when
// wide. Sources other than Segment and RepeaterPort get 25 empty places.
P frameSizes(Source s, bool wide) {
    P p(25);
    auto at = [&](std::size_t k, const char* name, InstanceFrom from) { p[k] = {name, from}; };
    std::size_t advanced = wide ? 0 : 20;
    if (s == Source::Segment) {
        if (!wide) {
            const char* sizes[] = {"etherStatsPkts65to127Octets", "etherStatsPkts128to255Octets",
                                   "etherStatsPkts256to511Octets", "etherStatsPkts512to1023Octets",
                                   "etherStatsPkts1024to1518Octets"};
            for (std::size_t k = 0; k < 5; ++k) at(k, sizes[k], InstanceFrom::Interface);
            at(24, "etherStatsJabbers", InstanceFrom::Interface);
        }
        at(advanced, "etherStatsFragments", InstanceFrom::Interface);
    } else if (s == Source::RepeaterPort) {
        at(advanced + 1, "rptrMonitorPortShortEvents", InstanceFrom::SlotPort);
        at(advanced + 2, "rptrMonitorPortAutoPartitions", InstanceFrom::SlotPort);
        at(advanced + 3, "rptrMonitorPortDataRateMismatches", InstanceFrom::SlotPort);
        if (!wide) at(24, "rptrMonitorPortVeryLongEvents", InstanceFrom::SlotPort);
    }
    return p;
}

// These counters are kept for each station address, so an instance needs both the host table's
// index and the MAC.
P rmonHost() {
    return positionsOf({"hostInPkts", "hostOutPkts", "hostInOctets", "hostOutOctets",
                        "hostOutErrors", "hostOutBroadcastPkts", "hostOutMulticastPkts"},
                       InstanceFrom::SequenceMac);
}

// The definition of a name: its kind and whether it is of the second family.
bool parseDefinition(std::string_view name, Definition& d, bool& bexil) {
    // Tested first and whole, as this name has neither of the prefixes below.
    if (name == "RMONHostEntry") {
        d = Definition::RmonHost;
        bexil = false;
        return true;
    }
    if (name.starts_with("Alvor"))
        bexil = false;
    else if (name.starts_with("Bexil"))
        bexil = true;
    else
        return false;
    // Both prefixes have five letters, so one cut serves them: BexilColor leaves Color, with bexil
    // true. The match is exact, so a longer or shorter rest is refused.
    std::string_view what = name.substr(5);
    if (what == "Color")
        d = Definition::Color;
    else if (what == "Traffic")
        d = Definition::Traffic;
    else if (what == "FrSizeProto")
        d = Definition::FrameSizeProto;
    else
        return false;
    return true;
}

// Returns the new family's number, or -1 for an unknown set, a null or unknown name, or frame
// sizes on a ring. Nothing is registered on failure.
int add(long set, const char* name, Source source, std::uint16_t segmentType,
        std::uint16_t speedCode) {
    Registry& r = registry();
    if (!r.sets.count(set) || !name) return -1;
    Family f;
    if (!parseDefinition(name, f.definition, f.bexil)) return -1;
    f.source = source;
    f.segmentType = segmentType;
    f.speedCode = speedCode;
    bool ring = segmentType == static_cast<std::uint16_t>(nodes::SegmentType::TokenRing);
    // The segment's counters always take the first family's places.
    bool wide = f.bexil && source != Source::Segment;
    if (f.definition == Definition::FrameSizeProto && ring) return -1;
    // One table a kind of family, shared by all of that kind.
    static std::map<std::tuple<int, int, bool, bool>, std::shared_ptr<const P>> tables;
    // The key holds wide, not bexil, so AlvorColor and BexilColor on a Segment source share one
    // table. Whatever changes a table's contents must be part of this key, or the first family
    // added would decide for the others.
    auto key =
        std::make_tuple(static_cast<int>(f.definition), static_cast<int>(source), ring, wide);
    auto& table = tables[key];
    // The reference is to the map's own entry, empty on first use, so filling it here keeps the
    // table for later families.
    if (!table) {
        switch (f.definition) {
            case Definition::Color:
                table = std::make_shared<const P>(ring ? ringColor(source, wide)
                                                       : ethernetColor(source));
                break;
            case Definition::FrameSizeProto:
                table = std::make_shared<const P>(frameSizes(source, wide));
                break;
            case Definition::RmonHost:
                table = std::make_shared<const P>(rmonHost());
                break;
            case Definition::Traffic:
                table = std::make_shared<const P>();  // reads a colour collection's samples
                break;
        }
    }
    f.positions = table;
    int id = r.nextFamily;
    // Numbers run from 1 to 32767 and then start at 1 again.
    r.nextFamily = r.nextFamily == 0x7FFF ? 1 : r.nextFamily + 1;
    r.families[id] = std::move(f);
    return id;
}

// A source code not listed here counts as a plain interface. Segment never comes from a key;
// iAddBoardFamily passes it directly.
Source sourceOfKey(std::uint32_t key2) {
    switch (static_cast<nodes::CounterSource>(key2)) {
        case nodes::CounterSource::RepeaterPort:
            return Source::RepeaterPort;
        case nodes::CounterSource::BridgePort:
            return Source::BridgePort;
        case nodes::CounterSource::RingStation:
            return Source::RingStation;
        default:
            return Source::Interface;
    }
}

}  // namespace

// The pointer stays good while other families are added, and ends when this one is released.
const Family* findFamily(int familyId) {
    auto& f = registry().families;
    auto it = f.find(familyId);
    return it == f.end() ? nullptr : &it->second;
}

// Percent of the line's capacity used, counting 160 extra bits a frame. With 1000000 octets in
// 1000 frames over 1 s at 10 Mbit/s: 8000000 + 160000 bits, or 81.6. Capped at 100; a time or
// speed of zero or less gives 0.
double utilisation(double octets, double frames, double seconds, double bitsPerSecond) {
    if (seconds <= 0 || bitsPerSecond <= 0 || octets < 0) return 0;
    double bits = octets * 8 + std::max(frames, 0.0) * kLineBitsPerFrame;
    return std::min(100.0, 100.0 * bits / (seconds * bitsPerSecond));
}

}  // namespace veltrx::stats

using namespace veltrx::stats;

long lOpenFamilySet(veltrx::HWND window) {
    Registry& r = registry();
    long id = r.nextSet++;
    r.sets[id] = Set{window};
    return id;
}

// Removes the set alone. Its families stay in the registry until vReleaseFamily is called for
// each.
void vCloseFamilySet(long familySet) {
    registry().sets.erase(familySet);
}

// key2 is where the node's counters are and key3 the segment type (the topology record's
// words at +24 and +28).
int iAddPortFamily(long set, veltrx::HWND, std::uint32_t, std::uint32_t key2, std::uint32_t key3,
                   std::uint32_t, const char* definition) {
    // A key3 of 3 is kept and any other value becomes 2, so a 0 is treated as 2.
    auto type = static_cast<std::uint16_t>(key3 == 3 ? 3 : 2);
    return add(set, definition, sourceOfKey(key2), type, 0);
}

// Reads the ring station counters, not the Segment source, which belongs to iAddBoardFamily.
int iAddSegmentFamily(long set, veltrx::HWND, std::uint32_t, const char* definition) {
    return add(set, definition, Source::RingStation, 3, 0);
}

int iAddBoardFamily(long set, veltrx::HWND, std::uint16_t segmentType, std::uint16_t speedCode,
                    const char* definition) {
    return add(set, definition, Source::Segment, segmentType, speedCode);
}

// The handle is the family's number itself, given back when both the set and the family exist.
long lGetFamilyHandle(long set, int familyId) {
    if (!registry().sets.count(set) || !findFamily(familyId)) return -1;
    return familyId;
}

// Takes the samples of an Ethernet colour collection in position order and stores the percent in
// the Traffic family for iFamilyQueryA. Returns -1 for a family of another definition.
int iFamilyQueryB(int summaryFamily, int count, const stSAMPLE* samples) {
    auto& all = registry().families;
    auto it = all.find(summaryFamily);
    if (it == all.end() || it->second.definition != Definition::Traffic) return -1;
    Family& f = it->second;
    // Cleared before the checks, so a failed query leaves no figure from an earlier poll.
    f.percent.reset();
    if (!samples || count <= static_cast<int>(kOctetsPosition)) return -1;
    const stSAMPLE& octets = samples[kOctetsPosition];
    const stSAMPLE& frames = samples[kFramesPosition];
    // NaN has to stop here: it passes the comparisons in utilisation, and std::min(100.0, NaN)
    // would give 100.
    if (std::isnan(octets.value.get()) || octets.elapsedMs == 0) return -1;
    // The speed is used as read, not as a difference. A missing, NaN or zero speed falls back to
    // 10 Mbit/s.
    double speed = count > static_cast<int>(kSpeedPosition) &&
                           !std::isnan(samples[kSpeedPosition].value.get()) &&
                           samples[kSpeedPosition].value > 0
                       ? samples[kSpeedPosition].value.get()
                       : kRepeaterSpeed;
    auto delta = [](const stSAMPLE& s) {
        // The threshold is the reading before, so a first reading gives 0. From 4294967000 to 704
        // the difference is -4294966296, which becomes 1000.
        double d = s.value - s.threshold;
        return d < 0 ? d + 4294967296.0 : d;  // a counter that went round
    };
    // A device without a frame count still gets a figure, from its octets alone.
    double frameDelta = std::isnan(frames.value.get()) ? 0 : delta(frames);
    f.percent = utilisation(delta(octets), frameDelta, octets.elapsedMs / 1000.0, speed);
    return 0;
}

int iFamilyQueryA(int summaryFamily, double* percent) {
    // Fails until an iFamilyQueryB has succeeded, and leaves the caller's percent untouched then.
    const Family* f = findFamily(summaryFamily);
    if (!f || !f->percent || !percent) return -1;
    *percent = *f->percent;
    return 0;
}

// An unknown number is ignored. The position table stays for other families of its kind.
void vReleaseFamily(int familyId) {
    registry().families.erase(familyId);
}

void vCloseFamilyView(veltrx::HWND frame) {
    Registry& r = registry();
    // erase returns the next entry; stepping on from an erased one would be invalid. A frame may
    // have several sets, so the loop runs to the end.
    for (auto it = r.sets.begin(); it != r.sets.end();)
        it = it->second.window == frame ? r.sets.erase(it) : std::next(it);
}
