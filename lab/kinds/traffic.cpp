// The traffic device: a generic device whose interfaces also count packets and errors,
// all counters starting from CounterStart (so that a test sees them pass 2^32 soon).
// Keys of its section: those of the generic kind, and CounterStart (default 0).
#include <string>

#include "lab/device.h"

namespace veltrx::lab {
namespace {

constexpr const char* kStartKey = "CounterStart";

struct RunningCounter {
    const char* object;
    std::uint32_t perTickAndPort;  // counted each 1/100 s, times the interface number
};
constexpr RunningCounter kRunning[] = {
    {"ifInOctets", 97},    {"ifOutOctets", 61}, {"ifInUcastPkts", 3},
    {"ifOutUcastPkts", 2}, {"ifInErrors", 0},   {"ifOutErrors", 0},
};

std::string buildTraffic(Device& d, const IniFile& ini, const std::string& section,
                         const mib::Catalogue& c) {
    const DeviceKind* generic = findDeviceKind("generic");
    if (!generic) return "the generic kind is missing";
    IniFile rest = ini;
    rest.remove(section, kStartKey);
    if (std::string error = generic->build(d, rest, section, c); !error.empty()) return error;
    auto start = static_cast<std::uint32_t>(ini.getInt(section, kStartKey, 0));
    long interfaces = ini.getInt(section, "Interfaces", 2);
    for (long i = 1; i <= interfaces; ++i) {
        for (const RunningCounter& counter : kRunning) {
            const mib::MibObject* o = c.find(counter.object);
            if (!o) return std::string("the catalogue lacks ") + counter.object;
            ObjectId oid = o->oid;
            oid.push_back(static_cast<std::uint32_t>(i));
            const Device* self = &d;
            std::uint32_t rate = counter.perTickAndPort * static_cast<std::uint32_t>(i);
            // Errors come now and then: one every 10 s an interface.
            bool errors = counter.perTickAndPort == 0;
            d.objects[oid].value = snmp::Value::unsignedOf(snmp::tag::kCounter, start);
            d.objects[oid].live = [self, rate, start, errors] {
                std::uint32_t t = self->upTicks();
                return snmp::Value::unsignedOf(snmp::tag::kCounter,
                                               start + (errors ? t / 1000 : t * rate));
            };
        }
    }
    return {};
}

const KindRegistration kTraffic{
    {"traffic", "a generic device whose interfaces count packets and errors too", buildTraffic}};

}  // namespace
}  // namespace veltrx::lab
