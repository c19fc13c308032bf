// The hub management module: its module and bridge tables follow from the cabling that
// the network description gives (lab/kinds/cabling.h).
#include "lab/kinds/cabling.h"

namespace veltrx::lab {
namespace {

using namespace cabling;

constexpr std::size_t kModuleRowsPerChunk = 36;
constexpr std::size_t kBridgeRowsPerChunk = 24;

std::string buildHub(Device& d, const IniFile& ini, const std::string& section,
                     const mib::Catalogue& cat) {
    if (!cat.find("hubModuleRows") || !cat.find("hubBridgeRows"))
        return "the catalogue lacks the hub objects";
    Cabling c = readCabling(ini);
    if (!c.error.empty()) return c.error;
    int q = moduleOfSection(c, section);
    if (q < 0) return "the hub is not in the cabling";
    if (auto e = putSystem(d, cat, "hub", "1.3.6.1.4.1.32473.1.1.1"); !e.empty()) return e;
    putRows(d, cat, "hubModuleRows", moduleRows(c, q), kModuleRowsPerChunk);
    putRows(d, cat, "hubBridgeRows", bridgeRows(c, q), kBridgeRowsPerChunk);
    return {};
}

KindRegistration registration{
    {"hub", "a hub management module whose tables follow from the cabling", buildHub}};

}  // namespace
}  // namespace veltrx::lab
