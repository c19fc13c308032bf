// The agent of a multi-segment chassis: its module table carries the segment of each
// entry's attachment, its bridge table the heard port first; both follow from the cabling
// (lab/kinds/cabling.h). It answers no plain module table, as such a chassis does not: the
// server learns from the empty answer to ask the multi-segment one.
#include "lab/kinds/cabling.h"

namespace veltrx::lab {
namespace {

using namespace cabling;

constexpr std::size_t kModuleRowsPerChunk = 36;  // 26-byte entries
constexpr std::size_t kBridgeRowsPerChunk = 24;  // 40-byte entries
constexpr std::size_t kSourceRowsPerChunk = 80;  // 10-byte entries

std::string buildMsChassis(Device& d, const IniFile& ini, const std::string& section,
                           const mib::Catalogue& cat) {
    if (!cat.find("msModuleRows") || !cat.find("msBridgeRows") || !cat.find("msSourceMacRows"))
        return "the catalogue lacks the multi-segment chassis objects";
    Cabling c = readCabling(ini);
    if (!c.error.empty()) return c.error;
    int q = moduleOfSection(c, section);
    if (q < 0) return "the agent is not in the cabling";
    if (auto e = putSystem(d, cat, "multi-segment chassis", "1.3.6.1.4.1.32473.1.3.1"); !e.empty())
        return e;
    if (auto e = putChassis(d, cat, c, q); !e.empty()) return e;
    const Module& self = c.modules[q];
    // The plain entry rearranged: slot, port, address, the attachment's segment (3 bytes),
    // MAC, chassis type, backplane type, local segment, status.
    std::vector<Row> modules;
    for (const Row& r : moduleRows(c, q)) {
        Row e(r.begin(), r.begin() + 13);
        e.insert(e.end(), {static_cast<std::uint8_t>(self.segment), 0, 0});
        e.insert(e.end(), r.begin() + 13, r.begin() + 22);
        e.push_back(r[25]);
        modules.push_back(e);
    }
    // Heard slot and port, bridge address, number, MAC, type, status, a spare byte, the
    // hello port, the two MACs, a spare byte.
    std::vector<Row> bridges;
    for (const Row& r : bridgeRows(c, q)) {
        Row e{r[21], r[22]};
        e.insert(e.end(), r.begin(), r.begin() + 19);
        e.insert(e.end(), {r[19], r[20], 0, r[24], r[25], r[26]});
        e.insert(e.end(), r.begin() + 27, r.end());
        e.push_back(0);
        bridges.push_back(e);
    }
    // The source MAC table: the agent's phantom MAC with its segment id.
    auto phantom = phantomMac(self.agentSlot, self.segment);
    std::uint32_t id = kPhantomBase + 1000u * self.agentSlot + std::uint32_t(self.segment);
    Row source(phantom.begin(), phantom.end());
    for (int i = 0; i < 4; ++i) source.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    putRows(d, cat, "msModuleRows", modules, kModuleRowsPerChunk);
    putRows(d, cat, "msBridgeRows", bridges, kBridgeRowsPerChunk);
    putRows(d, cat, "msSourceMacRows", {source}, kSourceRowsPerChunk);
    return {};
}

KindRegistration registration{{"mschassis",
                               "the agent of a multi-segment chassis whose tables follow from "
                               "the cabling",
                               buildMsChassis}};

}  // namespace
}  // namespace veltrx::lab
