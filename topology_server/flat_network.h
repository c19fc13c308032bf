// The data of one handler window's request: the flat network as its NMM tables, bridge
// tables and the steps from them to the maps build it up. An ordinary object; the steps
// are plain functions on it (nmm_tables.h, hierarchy.h, bridges.h, fn_map.h, seg_map.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "services/topology_maps/records.h"

namespace veltrx::topo {

// An entry of a representative's table as chassis processing reads it, in any form.
struct ChassisRepEntry {
    NETADDRESS address;
    NETADDRESS ifAddress;  // chassis-hub form only
    std::uint8_t chassisType, slot, port;
};

// What chassis processing knows about the agents of the current representative.
class ChassisLookups {
  public:
    virtual ~ChassisLookups() = default;
    virtual bool bIsExtraneousDCE(const NETADDRESS&) const { return false; }
    virtual bool bIsSwitchAgent(const NETADDRESS&) const { return false; }
    virtual bool bIsType16Agent(const NETADDRESS&) const { return false; }
    virtual bool bIsType32To35Agent(const NETADDRESS&) const { return false; }
    virtual bool bIsMsDCE(const NETADDRESS&) const { return false; }
    // True: drop the entry; may replace mac by the primary one.
    virtual bool bIsPhantomMacEntry(const NETADDRESS&, std::uint8_t* /*mac6*/) const {
        return false;
    }
};
const ChassisLookups& noChassis();

// Module types whose slot bridges.
bool isBridgingModuleType(std::uint8_t type);

enum class IdFlag : int {
    NMMTableReceived = 1,
    BridgeTableReceived = 2,
    Checked = 3,
    NMMTimedOut = 4,
    BridgeTimedOut = 5,
    IsBexil = 6,
    MultiSegment = 7,
};

struct FoundNMM {
    std::size_t entry;   // place in the ID table
    std::uint8_t index;  // its topology record
    unsigned probes;     // comparisons made
};

// stTH_FNDATA, as an object.
struct FlatNetworkData {
    std::uint8_t kind = 0;  // 1: the representative is a chassis hub
    std::uint32_t creationTime = 0;
    NETADDRESS reference{};
    std::uint8_t nmmCount = 0;
    std::uint8_t segmentCount = 1;
    std::uint16_t segmentLinkEnds = 0;
    std::uint16_t bridges = 0;
    std::uint8_t retries = 0;
    std::uint8_t responses = 0;
    std::uint8_t timeouts = 0;
    NETADDRESS root{};
    std::uint8_t capacity = 0;
    std::uint8_t pollCursor = 0;
    std::uint8_t pollingActive = 0;
    std::uint8_t bridgePhase = 0;
    std::uint8_t repTableFailures = 0;  // the representative's first table came back empty or bad
    std::uint8_t repTableError = 0;     // the error id of its last failure
    std::uint64_t repAskedAtMs = 0;     // when its sysObjectID was first asked
    std::uint8_t nextTempSegment = 0;
    std::uint16_t segmentRecords = 0;  // records of the segment table, for its dump
};

class FlatNetwork {
  public:
    static constexpr std::size_t kSegmentRecordsPerNMM = 7;
    // One ancestor per hub level above: a chain never holds more.
    static constexpr std::size_t kAncestorsPerNMM = kHubLevels;
    static constexpr std::size_t kMaxLinkedNMMs = 224;  // link indices are bytes

    explicit FlatNetwork(std::uint8_t capacity, const NETADDRESS& reference,
                         const ChassisLookups& chassis = noChassis());

    FlatNetworkData fn;
    std::vector<stTH_NMM_IDTABLE> idTable;
    std::vector<stTH_NMM_TOPDATA> topology;
    std::vector<stTH_NMM_LINKLIST> linkList;
    stTH_LINKHEAD linkHead{};
    std::vector<stTH_SEGMENTTABLE> segmentTable;
    std::vector<stTH_SEGMENTLINK> segmentLinks;
    std::vector<stTHNMMANCESTOR> ancestors;  // empty: no ancestor table
    std::size_t ancestorsUsed = 0;
    int error = 0;  // the error id of the last failed step
    const ChassisLookups* chassis;

    // vInitTHTables: the tables cleared for a new request.
    void vInitTHTables();

    // The ID table's binary search over the entries in use.
    std::optional<FoundNMM> byFindNMMIndex(const NETADDRESS& address) const;
    stTH_NMM_TOPDATA* record(const NETADDRESS& address);
    const stTH_NMM_TOPDATA* record(const NETADDRESS& address) const;
    // The ID table of the first count topology records, sorted; the NMM count is count.
    void bBuildNMMIDTable(std::size_t count);
    void vSortNMMIDTable();
    bool bGetNMMIDFlag(const NETADDRESS& address, IdFlag f) const;
    bool bSetNMMIDFlag(const NETADDRESS& address, IdFlag f, bool value);
    // Kind PollMarks clears the received and timed-out marks of both tables, for a new
    // request; kind Checked clears the checked marks, once a table's pass is over.
    enum class ResetKind { PollMarks = 1, Checked = 2 };
    void vResetNMMIDFlags(ResetKind kind);
    // The time-out marks of both tables, once a round has every answer it will get.
    void vClearTimedOutFlags() { clearFlags({IdFlag::NMMTimedOut, IdFlag::BridgeTimedOut}); }
    std::uint8_t byGetAutoSegmentNumber(const NETADDRESS& address) const;

    // The ancestor table.
    bool bCreateAncestorTable();
    void bDestroyAncestorTable();
    // Appends an ancestor after entry previous (none: a new chain); its index, or nullopt
    // (error 219) when the table is full.
    std::optional<std::uint16_t> bAddAncestor(const stTHNMMANCESTOR& a,
                                              std::optional<std::uint16_t> previous);

  private:
    void clearFlags(std::initializer_list<IdFlag> flags);
};

std::uint8_t& idFlagByte(stTH_NMM_IDTABLE& e, IdFlag f);
std::uint8_t idFlagByte(const stTH_NMM_IDTABLE& e, IdFlag f);

}  // namespace veltrx::topo
