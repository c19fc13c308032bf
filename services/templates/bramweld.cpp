// BRAMWELD, the service-template library: the templates of the topology server's
// services, built from the catalogue's objects when the translator opens it.
#include <map>
#include <vector>

#include "platform/core/diagnostics.h"
#include "services/mib/catalogue.h"
#include "translator/template_builder.h"
#include "translator/template_library.h"

namespace {

using namespace veltrx;
using namespace veltrx::xltr;

struct Template {
    std::vector<std::uint8_t> steps, pool;
};
std::map<std::uint16_t, Template> templates;

// Where the topology server reads each table (offsets from the 288-byte header).
constexpr std::uint16_t kNMMCountField = 314 - 288;
constexpr std::uint16_t kNMMParameterSize = 316 - 288;
constexpr std::uint16_t kNMMEntry = 26;
constexpr std::uint16_t kBridgeCountField = 310 - 288;
constexpr std::uint16_t kBridgeParameterSize = 312 - 288;
constexpr std::uint16_t kBridgeEntry = 39;
constexpr std::uint16_t kChunkField = 2;  // each packed row starts with its chunk number
constexpr std::uint16_t kSysObjectIdField = 80;

std::string oidText(const mib::MibObject& o) {
    return formatObjectId(o.oid);
}

// A packed walk of rows [chunk number, entry]: the chunk number is the walk's index,
// the entry is copied whole into the row.
void packedTable(std::uint16_t service, const mib::MibObject& o, std::uint16_t countField,
                 std::uint16_t parameterSize, std::uint16_t entry) {
    TemplateBuilder t(XOP_WALK_PACKED);
    t.rowCount(countField, 2, entry, static_cast<std::uint16_t>(kChunkField + entry))
        .indexed(oidText(o), XT_OCTETS, 0, 0)
        .index(XT_INTEGER, 0, kChunkField)
        .column(kColumnInteger, 0, 0, kChunkField, false, true)
        .column(kColumnBytes, 0, kChunkField, entry);
    templates[service] = {t.steps(parameterSize), t.pool()};
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int iInitSvcTemplate() {
    templates.clear();
    const auto& c = mib::Catalogue::home();
    if (const auto* sys = c.find("sysObjectID")) {
        TemplateBuilder t(XOP_GET);
        t.scalar(oidText(*sys), XT_OID, 0, kSysObjectIdField);
        templates[4417] = {t.steps(0), t.pool()};
    }
    if (const auto* rows = c.find("hubModuleRows"))
        packedTable(4354, *rows, kNMMCountField, kNMMParameterSize, kNMMEntry);
    if (const auto* rows = c.find("hubBridgeRows"))
        packedTable(4357, *rows, kBridgeCountField, kBridgeParameterSize, kBridgeEntry);
    if (templates.size() < 3) debugOutput("BRAMWELD: the catalogue lacks the hub objects\n");
    return 0;
}

__attribute__((visibility("default"))) int iFreeSvcTemplate() {
    templates.clear();
    return 0;
}

__attribute__((visibility("default"))) int iGetServiceTemplate(int kind, std::uint16_t service,
                                                               const std::uint8_t** steps,
                                                               std::uint32_t* stepsSize,
                                                               const std::uint8_t** pool,
                                                               std::uint32_t* poolSize) {
    auto it = templates.find(service);
    if (kind != 1 || it == templates.end()) return -1;
    *steps = it->second.steps.data();
    *stepsSize = static_cast<std::uint32_t>(it->second.steps.size());
    *pool = it->second.pool.data();
    *poolSize = static_cast<std::uint32_t>(it->second.pool.size());
    return 0;
}
}
