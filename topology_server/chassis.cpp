#include "topology_server/chassis.h"

#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "services/topology_maps/records.h"
#include "topology_server/service_areas.h"
#include "topology_server/trace.h"

namespace veltrx::topo {

namespace {

constexpr std::size_t kChassisResult = 4000;
constexpr std::uint32_t kPhantomBase = 600000;
constexpr std::uint16_t kAttachmentAsked = 0xFFFE;

std::uint16_t key(std::uint16_t slot, std::uint16_t port) {
    return static_cast<std::uint16_t>(port * 256 + slot);
}

std::string macText(const std::uint8_t* m) {
    return strprintf("%02x%02x%02x%02x%02x%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
}

std::array<std::uint8_t, 6> phantomOf(const CNmmIf& a) {
    std::uint32_t v = kPhantomBase + 1000u * a.slot + a.ifSegment;
    return {kPhantomMacPrefix[0],
            kPhantomMacPrefix[1],
            kPhantomMacPrefix[2],
            static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

}  // namespace

bool ChassisState::in(const CNmmIfArray& list, const NETADDRESS& a) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& x) { return sameAddress(x->address, a); });
}

CNmmIf* ChassisState::dce(const NETADDRESS& a) const {
    for (const auto& x : dces_)
        if (sameAddress(x->address, a)) return x.get();
    return nullptr;
}

void ChassisState::vCreateChassisLists() {
    vFreeChassisLists();
    redirect = false;
    listsMade_ = true;
}

void ChassisState::vFreeChassisLists() {
    processing = false;
    redirect = true;
    listsMade_ = false;
    dces_.clear();
    switches_.clear();
    type16_.clear();
    type32_.clear();
    extraneous_ = {};
    chassis_.clear();
    extraneousTable_.clear();
    dceTable_.clear();
    phantomTable_.clear();
    primaryTable_.clear();
    outstanding_ = answered_ = 0;
    representativeAgent_ = nullptr;
}

bool ChassisState::sendRequest(std::uint16_t service, int size, const CNmmIf& agent,
                               std::uint16_t slot, std::uint16_t port) {
    ++outstanding_;
    if (post && post(service, size, agent.address, slot, port)) return true;
    ++answered_;  // not sent: it will not answer
    return false;
}

bool ChassisState::bAddSpecialAgent(std::uint8_t type, const NETADDRESS& a) {
    CNmmIfArray* list = classes && bIsSwitchChassisType(*classes, type) ? &switches_
                        : type == 16                                    ? &type16_
                        : bIsChassisType32To35(type)                    ? &type32_
                                                                        : nullptr;
    if (!list) return false;
    if (!in(*list, a)) list->push_back(std::make_unique<CNmmIf>(a, false));
    return true;
}

int ChassisState::processRepTable(const std::vector<RepEntry>& entries, const NETADDRESS& rep,
                                  bool chassisHubForm, bool multiSegmentForm, bool recreate) {
    if (recreate) vCreateChassisLists();
    processing = true;
    representative_ = rep;
    trace().at(4, chassisHubForm     ? "\r\n--- vProcBexilRepNmmTable(), "
                  : multiSegmentForm ? "\r\n--- iProcBexil Ms RepNmmTable(), "
                                     : "\r\n--- vProcAlvorRepNmmTable() ---\r\n");
    if (chassisHubForm) debugOutput("In vProcBexilRepNmmTable\n");
    int found = 0;
    for (const auto& e : entries) {
        if (multiSegmentForm) askAttachment(representativeAgent_, e);
        std::uint8_t t = e.chassisType;
        if (bAddSpecialAgent(t, e.address)) continue;
        if (!bIsChassisAgentType(t) || dce(e.address)) continue;
        if (chassisHubForm && !sameAddress(e.ifAddress, rep)) continue;
        ++found;
        dces_.push_back(std::make_unique<CNmmIf>(e.address, bIsMsChassisType(t)));
        const CNmmIf& agent = *dces_.back();
        sendRequest(SVC_BEXIL_CHASSIS_SERIAL_TYPE, int(kChassisResult), agent);
        sendRequest(agent.multiSegment ? SVC_MS_BEXIL_MACADDR : SVC_BEXIL_MACADDR, -1, agent);
        if (multiSegmentForm && sameAddress(e.address, rep))
            representativeAgent_ = dces_.back().get();
    }
    trace().at(
        4, strprintf(chassisHubForm     ? "--- vProcBexilRepNmmTable() done, %u DCEs found\r\n"
                     : multiSegmentForm ? "--- vProcBexil Ms RepNmmTable() done, %u DCEs found\r\n"
                                        : "--- vProcAlvorRepNmmTable() done, %u DCEs found\r\n",
                     unsigned(found)));
    // Nothing asked, or nothing that could be sent: processing is complete at once.
    if (answered_ >= outstanding_) finish();
    return found;
}

void ChassisState::askAttachment(CNmmIf* r, const RepEntry& e) {
    // From here on every request takes the device store's community and time-out.
    clearCommunity = true;
    if (!r || !e.slot || !e.port || r->attachments.count(key(e.slot, e.port))) return;
    r->attachments[key(e.slot, e.port)] = kAttachmentAsked;
    sendRequest(SVC_BEXIL_ATTACHMENT_INFO, -1, *r, e.slot, e.port);
}

int ChassisState::iProcMsAttInfo(const std::vector<RepEntry>& entries, const NETADDRESS& agent) {
    int found = 0;
    CNmmIf* r = nullptr;
    for (const auto& e : entries) {
        askAttachment(r, e);
        if (!bIsChassisAgentType(e.chassisType)) continue;
        ++found;
        if (sameAddress(e.address, agent)) r = dce(e.address);
    }
    trace().at(4, strprintf("--- iProcMsAttInfo() done, %u DCEs found\r\n", unsigned(found)));
    return found;
}

bool ChassisState::resends(std::uint16_t service) {
    return service == SVC_BEXIL_CHASSIS_SERIAL_TYPE || service == SVC_MS_BEXIL_MACADDR ||
           service == SVC_BEXIL_MACADDR || service == SVC_BEXIL_ATTACHMENT_INFO;
}

void ChassisState::noAnswer(const NETADDRESS& a) {
    bool known = std::any_of(extraneous_.agents.begin(), extraneous_.agents.end(),
                             [&](const CNmmIf* x) { return sameAddress(x->address, a); });
    if (!known) {
        extraneous_.ownAgents.push_back(std::make_unique<CNmmIf>(a, false));
        extraneous_.agents.push_back(extraneous_.ownAgents.back().get());
    }
}

bool ChassisState::onReply(std::uint16_t service, ByteView reply) {
    if (!listsMade_) return false;  // the lists went with the representative
    auto header = reply.read<stAPPREQUEST>(0);
    if (!header) {
        vCompleteExtraneousDCEList();
        return false;
    }
    CNmmIf* agent = dce(header->agent);
    bool used = agent != nullptr;
    if (!agent && header->status == 0) trace().at(1, "==> Failed to find DCE object !!!\n");
    if (header->status != 0) {
        if (header->status == 58) trace().at(1, "ERR_TABLE_OVERFLOW");
        trace().at(1, strprintf("==> Bad XLTR status %#.2x !!!\r\n", header->status));
        if (header->status == 3) noAnswer(header->agent);
        used = false;
    } else if (agent) {
        switch (service) {
            case SVC_BEXIL_CHASSIS_SERIAL_TYPE:
                used = bProcBexilChassisSerialType(*agent, reply);
                break;
            case SVC_BEXIL_AGENT_TABLE:
                used = bProcBexilAgentTable(reply);
                break;
            case SVC_BEXIL_ATTACHMENT_INFO:
                used = bProcBexilAttachmentInfo(*agent, reply);
                break;
            case SVC_BEXIL_MACADDR:
                used = bProcBexilMacaddr(*agent, reply, ", Bexil Macaddr, ");
                break;
            case SVC_MS_BEXIL_MACADDR:
                used = bProcBexilMacaddr(*agent, reply, ", Ms Bexil Macaddr, ");
                break;
            case SVC_BEXIL_SRC_MACADDR_TABLE:
                used = bProcBexilSrcMacaddrTable(*agent, reply);
                break;
            default:
                used = false;
        }
    }
    vCompleteExtraneousDCEList();
    return used;
}

bool ChassisState::bProcBexilChassisSerialType(CNmmIf& agent, ByteView reply) {
    auto result = reply.read<stCHASSIS_SERIAL_TYPE_RESULT>(kChassisValueOffset);
    std::array<char, 32> serial{};
    static_assert(sizeof(serial) == sizeof(result->serial));
    if (result) std::memcpy(serial.data(), result->serial, serial.size());
    trace().at(
        4, ", Bexil Chassis Serial ChassisType, " +
               printable(std::string_view(serial.data(), strnlen(serial.data(), serial.size()))) +
               "\r\n");
    CChassis* c = nullptr;
    for (const auto& x : chassis_)
        if (x->serial == serial) c = x.get();
    if (!c) {
        chassis_.push_back(std::make_unique<CChassis>());
        c = chassis_.back().get();
        c->serial = serial;
        static_assert(sizeof(c->oid) == sizeof(result->type));
        if (result) std::memcpy(c->oid.data(), result->type, c->oid.size());
        trace().at(4, "CNmmIf::vGetAgentTable(), to " + formatAddress(agent.address) + "\r\n");
        sendRequest(SVC_BEXIL_AGENT_TABLE, int(kChassisResult), agent);
    }
    agent.chassis = c;
    if (std::none_of(c->agents.begin(), c->agents.end(),
                     [&](const CNmmIf* x) { return sameAddress(x->address, agent.address); }))
        c->agents.push_back(&agent);
    return true;
}

bool ChassisState::bProcBexilAgentTable(ByteView reply) {
    std::size_t count = reply.le16(kChassisAgentCountOffset).value_or(0);
    trace().at(4, strprintf(", Bexil Agent Table, %u entries\r\n", unsigned(count)));
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = reply.read<stCHASSIS_AGENT_ENTRY>(kChassisAgentEntriesOffset +
                                                       i * sizeof(stCHASSIS_AGENT_ENTRY));
        if (!entry) break;
        if (CNmmIf* a = dce(entry->agent)) {
            a->slot = entry->slot;
            a->port = entry->port;
            trace().at(4, "CNmmIf::vGetAttInfo() to " + formatAddress(a->address) + "\r\n");
            sendRequest(SVC_BEXIL_ATTACHMENT_INFO, -1, *a, a->slot, a->port);
        } else {
            trace().at(1, "  unknown DCE " + formatAddress(entry->agent));
        }
    }
    return true;
}

bool ChassisState::bProcBexilAttachmentInfo(CNmmIf& agent, ByteView reply) {
    auto asked = reply.read<stATTACHMENT_INFO_PARAMS>(kParamsOffset);
    std::uint16_t slot = asked ? asked->slot.get() : 0;
    std::uint16_t port = asked ? asked->port.get() : 0;
    auto segment = reply.le16(kChassisValueOffset).value_or(0);
    trace().at(4, ", Bexil Attachment info, ");
    debugOutput(" Proc Bexil Attachment info \n");
    if (slot == agent.slot) {
        agent.ifSegment = segment;
        trace().at(4, strprintf("Interface seg# = %u \r\n", segment));
        if (agent.multiSegment) {
            trace().at(4, "CNmmIf::vGetBexilMsSrcMacaddrTable() to " +
                              formatAddress(agent.address) + "\r\n");
            sendRequest(SVC_BEXIL_SRC_MACADDR_TABLE, -1, agent);
        }
    } else if (agent.multiSegment) {
        agent.attachments[key(slot, port)] = segment;
        trace().at(4, strprintf("Att Brd#%u, Att#%u at seg#%u \r\n", slot, port, segment));
    }
    return true;
}

// The MAC of a chassis agent (4338) or of a multi-segment one (4343).
bool ChassisState::bProcBexilMacaddr(CNmmIf& agent, ByteView reply, const char* form) {
    if (auto m = reply.sub(kChassisValueOffset, 6)) {
        std::memcpy(agent.primaryMac.data(), m->data(), 6);
        agent.phantomMac = agent.primaryMac;
        trace().at(4, std::string(form) + macText(agent.primaryMac.data()) + "\r\n");
    }
    return true;
}

bool ChassisState::bProcBexilSrcMacaddrTable(CNmmIf& agent, ByteView reply) {
    std::size_t count = reply.le16(kSrcMacCountOffset).value_or(0);
    trace().at(4, ", Bexil SrcMacaddr Table\r\n");
    for (std::size_t i = 0; i < count; ++i) {
        auto entry =
            reply.read<stSRC_MACADDR_ENTRY>(kSrcMacEntriesOffset + i * sizeof(stSRC_MACADDR_ENTRY));
        if (!entry) break;
        std::uint32_t id = entry->segmentId;
        trace().at(1, strprintf("  Seg Id = %lu ", static_cast<unsigned long>(id)) +
                          " Phantom mac Addr " + macText(entry->mac) + "\r\n");
        if (id % 1000 == agent.ifSegment && id / kPhantomBase == 1) {
            trace().at(1, "**Primary Phantom mac Addr\r\n");
            static_assert(sizeof(entry->mac) == 6);
            std::memcpy(agent.phantomMac.data(), entry->mac, 6);
            break;
        }
    }
    return true;
}

void ChassisState::vCompleteExtraneousDCEList() {
    ++answered_;
    if (answered_ >= outstanding_) finish();
}

void ChassisState::finish() {
    for (const auto& c : chassis_)
        for (std::size_t i = 0; i < c->agents.size(); ++i)
            for (std::size_t j = i + 1; j < c->agents.size(); ++j) {
                CNmmIf* a = c->agents[i];
                CNmmIf* b = c->agents[j];
                if (a->ifSegment != b->ifSegment || bIsExtraneousDCE(b->address)) continue;
                extraneous_.agents.push_back(sameAddress(b->address, representative_) ? a : b);
            }
    extraneousTable_.clear();
    for (const auto* x : extraneous_.agents) extraneousTable_.push_back(x->address);
    dceTable_.clear();
    phantomTable_.clear();
    primaryTable_.clear();
    for (const auto& d : dces_) {
        dceTable_.push_back(d->address);
        phantomTable_.push_back(phantomOf(*d));
        primaryTable_.push_back(d->primaryMac);
    }
    outstanding_ = answered_ = 0;
    trace().at(4, "\r\n--- completed Extraneous DCE list ---\r\n");
    processing = false;
}

bool ChassisState::bIsExtraneousDCE(const NETADDRESS& a) const {
    if (listsMade_)
        return std::any_of(extraneous_.agents.begin(), extraneous_.agents.end(),
                           [&](const CNmmIf* x) { return sameAddress(x->address, a); });
    return std::any_of(extraneousTable_.begin(), extraneousTable_.end(),
                       [&](const NETADDRESS& x) { return sameAddress(x, a); });
}

bool ChassisState::bIsMsDCE(const NETADDRESS& a) const {
    const CNmmIf* d = dce(a);
    return d && d->multiSegment;
}

bool ChassisState::bHasAttachmentMap(const NETADDRESS& a) const {
    const CNmmIf* d = dce(a);
    return d && !d->attachments.empty();
}

bool ChassisState::bIsDefaultSegmentAttachment(const NETADDRESS& a, std::uint8_t slot,
                                               std::uint8_t port) const {
    if (filter == 0) return true;
    const CNmmIf* d = dce(a);
    if (!d) return false;
    if (slot || port) {
        auto it = d->attachments.find(key(slot, port));
        return it != d->attachments.end() && it->second == d->ifSegment;
    }
    return true;
}

bool ChassisState::bIsPhantomMacEntry(const NETADDRESS& a, std::uint8_t* mac) const {
    if (const CNmmIf* d = dce(a); d && d->multiSegment) {
        bool phantomSet =
            std::any_of(d->phantomMac.begin(), d->phantomMac.end(), [](auto b) { return b != 0; });
        if (phantomSet && std::memcmp(d->phantomMac.data(), mac, 6) != 0)
            return std::memcmp(d->primaryMac.data(), mac, 6) != 0;
        trace().at(4, "Sorix PRIMARY PHANTOM MAC found " + macText(d->phantomMac.data()) +
                          " \r\nCopied Sorix PRIMARY PHANTOM MAC instead: " +
                          macText(d->primaryMac.data()) + " \r\n" + formatAddress(a) + "\r\n");
        std::memcpy(mac, d->primaryMac.data(), 6);
        return false;
    }
    for (std::size_t i = 0; i < dceTable_.size(); ++i) {
        if (!sameAddress(dceTable_[i], a)) continue;
        const auto& primary = primaryTable_[i];
        if (primary[3] == 0 && primary[4] == 0 && primary[5] == 0) return true;
        if (std::memcmp(mac + 3, phantomTable_[i].data() + 3, 3) != 0)
            return std::memcmp(mac, primary.data(), 6) != 0;
        trace().at(4, "PRIMARY SRCINDX: " + macText(phantomTable_[i].data()) +
                          " found \r\n Use PRIMARY MAC instead: " + macText(primary.data()) +
                          " \r\n" + formatAddress(a) + "\r\n");
        std::memcpy(mac, primary.data(), 6);
        return false;
    }
    return false;
}

bool ChassisState::chassisOid(const NETADDRESS& a, std::uint8_t* oid80) const {
    const CNmmIf* d = dce(a);
    if (!d || !d->chassis) return false;
    std::memcpy(oid80, d->chassis->oid.data(), d->chassis->oid.size());
    return true;
}

}  // namespace veltrx::topo
