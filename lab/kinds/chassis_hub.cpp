// An agent of a chassis hub: one management module of a chassis that holds several, each
// on a segment interface of its own. Its module and bridge tables are those of the whole
// chassis, each entry behind the address of the agent that reports it; the chassis
// objects name the chassis, the agents and their segments (lab/kinds/cabling.h).
#include "lab/kinds/cabling.h"

namespace veltrx::lab {
namespace {

using namespace cabling;

constexpr std::size_t kModuleRowsPerChunk = 26;  // 37-byte entries
constexpr std::size_t kBridgeRowsPerChunk = 19;  // 50-byte entries

std::string buildChassisHub(Device& d, const IniFile& ini, const std::string& section,
                            const mib::Catalogue& cat) {
    if (!cat.find("chassisModuleRows") || !cat.find("chassisBridgeRows"))
        return "the catalogue lacks the chassis-hub objects";
    Cabling c = readCabling(ini);
    if (!c.error.empty()) return c.error;
    int q = moduleOfSection(c, section);
    if (q < 0) return "the agent is not in the cabling";
    if (auto e = putSystem(d, cat, "chassis hub", "1.3.6.1.4.1.32473.1.2.1"); !e.empty()) return e;
    if (auto e = putChassis(d, cat, c, q); !e.empty()) return e;
    std::vector<Row> modules, bridges;
    for (int a : c.chassisAgents(q)) {
        for (const Row& r : moduleRows(c, a)) {
            Row e;
            putAddress(e, c.modules[a].address);
            e.insert(e.end(), r.begin(), r.end());
            modules.push_back(e);
        }
        for (const Row& r : bridgeRows(c, a)) {
            // The plain entry rearranged: interface, bridge address, number, MAC, type, a
            // spare byte, status, heard slot and port, the hello port, the two MACs.
            Row e;
            putAddress(e, c.modules[a].address);
            e.insert(e.end(), r.begin(), r.begin() + 19);
            e.insert(e.end(), {r[19], 0, r[20], r[21], r[22], r[24], r[25], r[26]});
            e.insert(e.end(), r.begin() + 27, r.end());
            bridges.push_back(e);
        }
    }
    putRows(d, cat, "chassisModuleRows", modules, kModuleRowsPerChunk);
    putRows(d, cat, "chassisBridgeRows", bridges, kBridgeRowsPerChunk);
    return {};
}

KindRegistration registration{
    {"chassis", "an agent of a chassis hub whose tables follow from the cabling", buildChassisHub}};

}  // namespace
}  // namespace veltrx::lab
