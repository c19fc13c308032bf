// A template library for the translator's tests, loaded by name as the real one is.
#include <cstdint>
#include <map>
#include <vector>

#include "translator/template_builder.h"

namespace {

using namespace veltrx::xltr;

struct Template {
    std::vector<std::uint8_t> steps, pool;
};
std::map<std::uint16_t, Template> templates;

void add(std::uint16_t service, const TemplateBuilder& t, std::uint16_t parameters) {
    templates[service] = {t.steps(parameters), t.pool()};
}

}  // namespace

extern "C" {

int iInitSvcTemplate() {
    // 1: sysDescr and sysUpTime.
    add(1,
        TemplateBuilder(XOP_GET)
            .scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 256)
            .scalar("1.3.6.1.2.1.1.3", XT_TIMETICKS, 256, 4),
        0);
    // 2: a walk of ifDescr by ifIndex: rows of index (4) and text (64); count at parameter 4.
    add(2,
        TemplateBuilder(XOP_WALK)
            .rowCount(4, 2, 68)
            .indexed("1.3.6.1.2.1.2.2.1.2", XT_STRING, 4, 64)
            .index(XT_INTEGER, 0, 4),
        6);
    return 0;
}
int iFreeSvcTemplate() {
    templates.clear();
    return 0;
}
int iGetServiceTemplate(int kind, std::uint16_t service, const std::uint8_t** steps,
                        std::uint32_t* stepsSize, const std::uint8_t** pool,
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
