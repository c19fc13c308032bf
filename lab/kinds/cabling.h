// The cabling of a flat network as the lab's network file describes it: which module is
// cabled to which port of which, where each bridge sits, which agents share a chassis.
// The hub, chassis-hub and multi-segment chassis kinds derive their tables from it, as a
// real module learns them: each other module is listed behind the port through which
// this one reaches it, and each bridge on the ports through which its hellos arrive.
// Layout of the rows: docs/hub-objects.md.
//
//     [Device hub-2]               [Bridge br-1]
//     Kind=hub                     Address=127.0.29.1
//     Address=127.0.20.2           On=hub-1 2/5      ; the port it sits on
//     Parent=hub-1                 FarSegment=2      ; what lies behind that port
//     ParentPort=2/5               Status=active     ; or standby
//     OwnPort=1/1
//     Segment=2                    [Chassis ch-1]
//                                  Serial=CH-0001
//     [Device ch-1a]               Type=1.3.6.1.4.1.32473.4.12
//     Kind=chassis                 ; (or mschassis)
//     Chassis=ch-1
//     Slot=1                       ; the slot of its management module in the chassis
//     ... and the keys of a hub
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lab/device.h"
#include "platform/core/ini.h"
#include "services/mib/catalogue.h"

namespace veltrx::lab::cabling {

constexpr std::size_t kModuleEntry = 26;
constexpr std::size_t kBridgeEntry = 39;
constexpr std::uint8_t kHubChassisType = 5;
constexpr std::uint8_t kChassisHubType = 12;
constexpr std::uint8_t kMsChassisType = 24;
constexpr std::uint8_t kHubSlotType = 5;
// What the chassis agents put in front of the 24-bit value of their phantom MACs.
constexpr std::array<std::uint8_t, 3> kPhantomMacPrefix = {0x00, 0x00, 0x81};
constexpr std::uint32_t kPhantomBase = 600000;

using Row = std::vector<std::uint8_t>;
using Address4 = std::array<std::uint8_t, 4>;

struct Port {
    std::uint8_t slot = 0, port = 0;
    auto operator<=>(const Port&) const = default;
};

enum class ModuleKind { Hub, ChassisHub, MsChassis };

struct Module {
    std::string name;
    ModuleKind kind = ModuleKind::Hub;
    Address4 address{};
    int parent = -1;
    Port parentPort, ownPort{1, 1};
    int segment = 1;
    int chassis = -1;            // chassis agents: index into Cabling::chassis
    std::uint8_t agentSlot = 1;  // chassis agents: the slot of the agent's own module

    std::uint8_t chassisType() const {
        return kind == ModuleKind::Hub          ? kHubChassisType
               : kind == ModuleKind::ChassisHub ? kChassisHubType
                                                : kMsChassisType;
    }
    std::array<std::uint8_t, 6> mac() const {
        return {0x02, 0, address[1], address[2], address[3], 0};
    }
};

struct Bridge {
    Address4 address{};
    int hub = -1;
    Port port;
    int farSegment = 0;
    std::uint8_t status = 2;
};

struct Chassis {
    std::string name, serial, type;
};

struct Cabling {
    std::vector<Module> modules;
    std::vector<Bridge> bridges;
    std::vector<Chassis> chassis;
    std::string error;

    int find(std::string_view name) const;
    // The port of q through which it reaches m.
    Port toward(int q, int m) const;
    // q lies behind the port that bridge b sits on.
    bool behind(int q, const Bridge& b) const;
    // The modules of m's chassis (m alone when it is in none), in file order.
    std::vector<int> chassisAgents(int m) const;
};

Cabling readCabling(const IniFile& ini);

// The plain module table of q (26-byte entries), entry 0 describing q itself.
std::vector<Row> moduleRows(const Cabling& c, int q);
// The plain bridge table of q (39-byte entries); one ignored entry when q hears none.
std::vector<Row> bridgeRows(const Cabling& c, int q);
// The phantom MAC of a multi-segment agent on segment in slot.
std::array<std::uint8_t, 6> phantomMac(std::uint8_t slot, int segment);

void putAddress(Row& e, const Address4& a);
// Writes rows as a packed table object: values .1, .2 ... each holding perChunk rows of a
// 2-byte chunk number and the row.
void putRows(Device& d, const mib::Catalogue& cat, const char* object, const std::vector<Row>& rows,
             std::size_t perChunk);
// The objects every module answers: the system group.
std::string putSystem(Device& d, const mib::Catalogue& cat, const std::string& what,
                      const std::string& sysObjectId);
// The chassis objects of a chassis agent q: serial and type, its MAC, the chassis's agent
// table and the segment of each of its attachments.
std::string putChassis(Device& d, const mib::Catalogue& cat, const Cabling& c, int q);

// The module of a [Device NAME] section.
int moduleOfSection(const Cabling& c, const std::string& section);

}  // namespace veltrx::lab::cabling
