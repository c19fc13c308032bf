// BRAMWELD, the service-template library: the templates of the topology server's
// services, built from the catalogue's objects when the translator opens it. The objects
// and the layouts they fill: docs/hub-objects.md.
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

// Where the topology server reads each reply: offsets from the 288-byte header. A table
// lies after the service's parameters; its count field may lie within them.
constexpr std::uint16_t kHeader = 288;
constexpr std::uint16_t kChunkField = 2;  // each packed row starts with its chunk number
constexpr std::uint16_t kChassisValue = 1312 - kHeader;      // the chassis services' values
constexpr std::uint16_t kChassisTypeCount = 1344 - kHeader;  // its sub-ids follow at 1346
constexpr std::uint16_t kChassisTypeField = 82;              // the count and 40 sub-identifiers
constexpr std::uint16_t kSerialField = 32;
constexpr std::uint16_t kMacField = 6;
constexpr std::uint16_t kSysObjectIdField = 80;

struct PackedTable {
    std::uint16_t service;
    const char* object;
    std::uint16_t countAt;  // absolute offset of the 16-bit row count
    std::uint16_t rowsAt;   // absolute offset of the first row
    std::uint16_t entry;    // bytes of an entry that the value rows carry
    std::uint16_t rowSize;  // bytes of a row in the reply (the entry at its end)
    // Where in the parameters the walk keeps the chunk number it asks after: bytes that
    // the request leaves zero, so that the walk starts before the first chunk.
    std::uint16_t indexAt = 0;
};

// The tables, each a packed walk of rows [chunk number, entry].
constexpr PackedTable kTables[] = {
    {4354, "hubModuleRows", 314, 316, 26, 26},                     // module table
    {4357, "hubBridgeRows", 310, 312, 39, 39},                     // bridge table
    {4355, "chassisModuleRows", 314, 327, 37, 37, 312 - kHeader},  // the chassis hub's
    {4356, "chassisBridgeRows", 310, 340, 50, 50, 312 - kHeader},
    {4339, "msModuleRows", 314, 316, 26, 26},  // the multi-segment chassis's
    {4330, "msBridgeRows", 301, 330, 40, 40},
    {4344, "msSourceMacRows", 294, 316, 10, 10},
    {4336, "chassisAgentRows", 306, 308, 15, 17},  // two bytes not read, then the entry
};

std::string oidText(const mib::MibObject& o) {
    return formatObjectId(o.oid);
}

void packedTable(const PackedTable& p, const mib::MibObject& o) {
    auto to = static_cast<std::uint16_t>(p.rowSize - p.entry);
    TemplateBuilder t(XOP_WALK_PACKED);
    t.rowCount(static_cast<std::uint16_t>(p.countAt - kHeader), 2, p.rowSize,
               static_cast<std::uint16_t>(kChunkField + p.entry))
        .indexed(oidText(o), XT_OCTETS, 0, 0)
        .index(XT_INTEGER, p.indexAt, kChunkField)
        .column(kColumnInteger, 0, 0, kChunkField, false, true)
        .column(kColumnBytes, to, kChunkField, p.entry);
    templates[p.service] = {t.steps(static_cast<std::uint16_t>(p.rowsAt - kHeader)), t.pool()};
}

// A get of scalars whose values lie at fixed offsets after parametersEnd.
struct Scalar {
    const char* object;
    std::uint16_t type, at, size;  // at: from the header's end
};
void scalars(std::uint16_t service, std::uint16_t parameters, std::initializer_list<Scalar> list) {
    const auto& c = mib::Catalogue::home();
    TemplateBuilder t(XOP_GET);
    for (const auto& s : list) {
        const auto* o = c.find(s.object);
        if (!o) return;
        t.scalar(oidText(*o), s.type, static_cast<std::uint16_t>(s.at - parameters), s.size);
    }
    templates[service] = {t.steps(parameters), t.pool()};
}

void buildTemplates() {
    const auto& c = mib::Catalogue::home();
    if (const auto* sys = c.find("sysObjectID")) {
        TemplateBuilder t(XOP_GET);
        t.scalar(oidText(*sys), XT_OID, 0, kSysObjectIdField);
        templates[4417] = {t.steps(0), t.pool()};
    }
    for (const auto& p : kTables)
        if (const auto* o = c.find(p.object)) packedTable(p, *o);
    // Chassis serial and type (4351), the serial alone (4352).
    scalars(4351, 0,
            {{"chassisSerial", XT_OCTETS, kChassisValue, kSerialField},
             {"chassisType", XT_OID, kChassisTypeCount, kChassisTypeField}});
    scalars(4352, 0, {{"chassisSerial", XT_OCTETS, kChassisValue, kSerialField}});
    // The agent's MAC, after the parameters of 4338 (26 bytes) and 4343 (17 bytes).
    scalars(4338, 26, {{"chassisAgentMac", XT_MACADDRESS, kChassisValue, kMacField}});
    scalars(4343, 17, {{"chassisAgentMac", XT_MACADDRESS, kChassisValue, kMacField}});
    // The segment of the attachment whose slot and port are the two parameter words.
    if (const auto* o = c.find("chassisAttachmentSegment")) {
        constexpr std::uint16_t kParameters = 4;
        TemplateBuilder t(XOP_GET);
        t.indexed(oidText(*o), XT_INTEGER, kChassisValue - kParameters, 2)
            .index(XT_INTEGER, 0, 2)
            .index(XT_INTEGER, 2, 2);
        templates[4337] = {t.steps(kParameters), t.pool()};
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int iInitSvcTemplate() {
    templates.clear();
    buildTemplates();
    if (templates.size() < std::size(kTables) + 6)
        debugOutput("BRAMWELD: the catalogue lacks some of the hub and chassis objects\n");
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
