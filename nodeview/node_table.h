// CMvNodeTable: the nodes of one segment or ring as fixed-size records in pages, with the
// segment's own statistics, the selection and the monitor target. Everything else reads
// and writes records by index through the operations below; index -1 names the segment
// where an operation takes its statistics.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "nodeview/node_record.h"

namespace veltrx::nodeview {

// Property codes of iGetNodeProperty and iCompareNodes.
enum Property : int {
    kPropName = 1,
    kPropAddress = 2,
    kPropMac = 3,
    kPropLocation = 4,
    kPropHubLocation = 5,
    kPropHubLabel = 6,
    kPropTraffic = 7,
    kPropErrors = 8,
    kPropHealth = 9,
    kPropAlias = 10,
    kPropBestLabel = 18,
    kPropUpstream = 19,
    kPropRingOrder = 20,
    kPropPercent = 22,
    kPropIpAddress = 25,
    kPropIpxAddress = 26,
};

constexpr int kMostPages = 40;
constexpr std::size_t kPageBytes = 61280;

// Who owns a statistics block's ids: the table gives them back when it is freed.
void vReleaseStatBlock(const stSTAT_BLOCK& s);

class CMvNodeTable {
  public:
    CMvNodeTable();
    ~CMvNodeTable();
    CMvNodeTable(const CMvNodeTable&) = delete;
    CMvNodeTable& operator=(const CMvNodeTable&) = delete;

    // Pages for count records of n addresses; 0, or -1 (nothing kept) when the count
    // needs more than 40 pages, n is above 5 or memory fails.
    int iAllocNodePages(std::uint16_t segmentType, std::uint16_t speedCode, int count, int n);
    void vFreeNodeTable();

    int count() const { return count_; }
    int addressCount() const { return n_; }
    std::size_t recordSize() const { return recordSize_; }
    int recordsPerPage() const { return perPage_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    bool valid(int i) const { return i >= 0 && i < count_; }

    // The record in place, for readers that must not copy (sorting, painting); null for a
    // bad index. Valid until the table changes.
    const stNODE_RECORD* peek(int i) const;
    std::span<const NETADDRESS> addresses(int i) const;
    // Whole records (recordSize bytes), and parts.
    int iReadNode(int i, std::span<std::uint8_t> buffer) const;
    int iWriteNode(int i, std::span<const std::uint8_t> buffer);
    int iPutTopoRecord(int i, std::span<const std::uint8_t> topo);  // 308 + 11n bytes
    int iClearNodeRecord(int i);
    int iSetHubIndex(int i, std::int16_t hub);
    int iSetName(int i, std::string_view name);
    int iSetAddress(int i, const NETADDRESS& a);
    int iSetRecordKey(int i, std::uint32_t key);
    void vSetViewState(int first, int last, std::uint8_t state);
    // Statistics, i = -1 for the segment.
    int iReadStat(int i, stSTAT_BLOCK& out) const;
    int iPutStatBlock(int i, const stSTAT_BLOCK& s);
    int iPutColorPart(int i, const stCOLOR_PART& p);
    int iPutSummaryPart(int i, const stSUMMARY_PART& p);
    const stSTAT_BLOCK* statOf(int i) const;

    // Properties (node_properties.cpp).
    int iGetNodeProperty(int i, int code, std::string& out) const;
    int iCompareNodes(int i, int j, int code) const;

    // Searches: an index or -1; hidden records are never found.
    int iFindNodeByMac(const std::uint8_t* mac) const;
    int iFindNodeAtPort(const std::uint8_t* hubMac, std::uint8_t slot, std::uint8_t port) const;
    int iFirstNodeOnHub(int h) const;
    int iNextNodeOnHub(int i) const;
    // The records whose hub MAC is hubMac, in table order.
    const std::vector<int>& nodesOnHub(const std::uint8_t* hubMac) const;
    int lFindNodeByRecordKey(std::uint32_t key) const;
    // The first record whose first address is a.
    int iFindNodeByAddress(const NETADDRESS& a) const;
    int iFindNodeByColorId(int id) const;
    int iFindNodeByTrafficId(int id) const;
    int iFindNodeByRmonId(int id) const;
    int iFindNodeInState(int start, std::uint8_t state) const;
    int iFindUnplacedNode(int start) const { return iFindNodeInState(start, kNotPlaced); }

    // The colour index 0 to 6 of a node's (or, -1, the segment's) colour part.
    int iGetColorState(int i) const;
    // Whether a node that the topology calls active has no statistics yet because they are
    // still to start or their first batch is still to come: its colour index would call it
    // inactive, which nobody knows yet.
    bool bNotYetRead(int i) const;

    void vLinkNodesToHubs();
    void vMarkSharedPorts();
    // Run before fresh replaces old: selection, target and running statistics of nodes
    // that stay are taken over.
    static void vTakeOverState(CMvNodeTable& old, CMvNodeTable& fresh, bool pollInactive);

    // Table fields.
    stSTAT_BLOCK segment{};
    std::int16_t hubFamily = 0;
    std::int16_t selected = -1;
    std::int16_t target = -1;
    std::uint8_t slotByte = 0;
    std::uint8_t byte34 = 1;
    std::uint32_t interfaceIndex = 1;  // the whole index of which byte34 is the byte
    std::uint8_t replyByte = 0;
    std::uint16_t segmentType = 0;
    std::uint16_t speedCode = 0;
    int startCursor = -1;
    int nextCursor = 0;
    bool statisticsStarted = false;  // every collection of the table has been started
    bool statisticsToStart = true;   // collections not yet started will still be
    int activeCount = 0;
    int nmmCount = 0;
    std::int16_t rmonSequence = 0;

  private:
    void reset();
    // The bytes of record i (recordSize bytes), or none for a bad index.
    std::optional<MutableByteView> at(int i);
    std::optional<ByteView> at(int i) const;
    stNODE_RECORD* node(int i);
    // The first shown record from start on that match(index, record) takes.
    template <typename Match>
    int find(int start, Match match) const;

    // The records of each running collection, so that a sample finds its node at once.
    void noteIds(int i, const stSTAT_BLOCK& before, const stSTAT_BLOCK& after);
    std::unordered_map<int, int> byColor_, byTraffic_, byRmon_;
    // Records by their node MAC and by the MAC of their hub, in table order; made when
    // first asked after the records changed.
    struct MacIndex {
        bool valid = false;
        std::unordered_map<std::uint64_t, std::vector<int>> byNode, byHub;
    };
    const MacIndex& macIndex() const;
    mutable MacIndex macs_;

    std::vector<std::vector<std::uint8_t>> pages_;
    int n_ = 1;
    std::size_t recordSize_ = nodeRecordSize(1);
    int perPage_ = 0;
    int lastCount_ = 0;
    int count_ = 0;
};

bool bIsNotBox(std::string_view text);
bool bIsNullMac(const std::uint8_t* mac);
// "%02x..." in upper case, 12 digits.
std::string macText(const std::uint8_t* mac);

}  // namespace veltrx::nodeview
