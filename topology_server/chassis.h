// Chassis processing: the agents (DCEs) of chassis hubs found in the representative's
// table are asked for their chassis, MAC, agent table and attachments; agents of one
// chassis on one segment are extraneous but one, and so is an agent that does not answer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/bytes.h"
#include "topology_server/agent_oids.h"
#include "topology_server/flat_network.h"

namespace veltrx::topo {

class CChassis;

class CNmmIf {
  public:
    CNmmIf(const NETADDRESS& a, bool multiSegment) : address(a), multiSegment(multiSegment) {}
    NETADDRESS address;
    CChassis* chassis = nullptr;
    std::uint16_t slot = 0, port = 0, ifSegment = 0;
    bool multiSegment;
    std::array<std::uint8_t, 6> primaryMac{}, phantomMac{};
    std::map<std::uint16_t, std::uint16_t> attachments;  // port x 256 + slot -> segment
};

class CChassis {
  public:
    std::array<std::uint8_t, 80> oid{};
    std::array<char, 32> serial{};
    std::vector<CNmmIf*> agents;  // not owned
};

// The agent lists: CNmmIfArray owns its agents; CNmmIfRefArray names agents of the DCE
// list and owns only those it made itself, for agents that did not answer; CChassisList
// owns its chassis.
using CNmmIfArray = std::vector<std::unique_ptr<CNmmIf>>;
struct CNmmIfRefArray {
    std::vector<const CNmmIf*> agents;
    CNmmIfArray ownAgents;
};
using CChassisList = std::vector<std::unique_ptr<CChassis>>;

// The phantom MAC prefix: the organisation identifier the chassis agents put in front of
// the 24-bit value in their phantom MACs.
constexpr std::array<std::uint8_t, 3> kPhantomMacPrefix = {0x00, 0x00, 0x81};

class ChassisState : public ChassisLookups {
  public:
    // Posts a chassis request (service, result size, agent, slot, port); true when sent.
    using Post = std::function<bool(std::uint16_t service, int resultSize, const NETADDRESS& agent,
                                    std::uint16_t slot, std::uint16_t port)>;
    Post post;
    const AgentClasses* classes = nullptr;
    int filter = 0;
    bool processing = false;
    bool redirect = true;         // the next representative table goes to chassis processing
    bool clearCommunity = false;  // set by a multi-segment table: take communities from the store

    void vCreateChassisLists();
    void vFreeChassisLists();
    bool hasLists() const { return listsMade_; }

    // The representative's table in its three forms: the number of DCEs found.
    using RepEntry = ChassisRepEntry;
    int processRepTable(const std::vector<RepEntry>& entries, const NETADDRESS& rep,
                        bool chassisHubForm, bool multiSegmentForm, bool recreate = true);

    // iProcMsAttInfo: a later multi-segment table of agent, whose attachments are not
    // known yet: the segment of each attachment it lists is asked of it. The number of
    // chassis agents in the table.
    int iProcMsAttInfo(const std::vector<RepEntry>& entries, const NETADDRESS& agent);
    // A chassis reply (block bytes); false when it was not used. Completion follows.
    bool onReply(std::uint16_t service, ByteView reply);
    // Status 3 on these services is resent up to three times (the caller resends).
    static bool resends(std::uint16_t service);

    // ChassisLookups.
    bool bIsExtraneousDCE(const NETADDRESS& a) const override;
    bool bIsSwitchAgent(const NETADDRESS& a) const override { return in(switches_, a); }
    bool bIsType16Agent(const NETADDRESS& a) const override { return in(type16_, a); }
    bool bIsType32To35Agent(const NETADDRESS& a) const override { return in(type32_, a); }
    bool bIsMsDCE(const NETADDRESS& a) const override;
    bool bIsPhantomMacEntry(const NETADDRESS& a, std::uint8_t* mac) const override;
    bool bHasAttachmentMap(const NETADDRESS& a) const;
    bool bIsDefaultSegmentAttachment(const NETADDRESS& a, std::uint8_t slot,
                                     std::uint8_t port) const;
    // The chassis identifier of a chassis agent, for the segment map.
    bool chassisOid(const NETADDRESS& a, std::uint8_t* oid80) const;
    // A reply that did not come (status 3 after the resends): the agent is extraneous.
    void noAnswer(const NETADDRESS& a);
    // One more chassis reply has been handled: when it was the last one outstanding, the
    // extraneous DCE list and the tables are made.
    void vCompleteExtraneousDCEList();
    void finish();
    CNmmIf* dce(const NETADDRESS& a) const;

  private:
    static bool in(const CNmmIfArray& list, const NETADDRESS& a);
    // A switch, type-16 or type 32-35 agent joins its list once: false for any other type.
    bool bAddSpecialAgent(std::uint8_t type, const NETADDRESS& a);
    // The good reply of each service from the DCE asked; true when it was used.
    bool bProcBexilChassisSerialType(CNmmIf& agent, ByteView reply);
    bool bProcBexilAgentTable(ByteView reply);
    bool bProcBexilAttachmentInfo(CNmmIf& agent, ByteView reply);
    bool bProcBexilMacaddr(CNmmIf& agent, ByteView reply, const char* form);
    bool bProcBexilSrcMacaddrTable(CNmmIf& agent, ByteView reply);
    // Step 4 of a multi-segment table: each attachment of agent r not yet in its map is
    // marked asked and asked.
    void askAttachment(CNmmIf* r, const RepEntry& e);
    bool sendRequest(std::uint16_t service, int size, const CNmmIf& agent, std::uint16_t slot = 0,
                     std::uint16_t port = 0);
    bool listsMade_ = false;
    CNmmIfArray dces_, switches_, type16_, type32_;
    CNmmIfRefArray extraneous_;
    CChassisList chassis_;
    std::vector<NETADDRESS> extraneousTable_, dceTable_;
    std::vector<std::array<std::uint8_t, 6>> phantomTable_, primaryTable_;
    int outstanding_ = 0, answered_ = 0;
    CNmmIf* representativeAgent_ = nullptr;
    NETADDRESS representative_{};
};

}  // namespace veltrx::topo
