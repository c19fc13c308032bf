// The generic device: MIB-II's system group and an interfaces table whose counters run.
// Keys of its section: Interfaces (count), and any catalogue object by name, with an
// instance after a point for table objects ("ifDescr.2=uplink").
#include <string>

#include "lab/device.h"
#include "platform/core/text.h"

namespace veltrx::lab {
namespace {

// Keys that name no catalogue object. The loop at the end of buildGeneric passes over them,
// because there an unknown name ends the build with an error.
const char* const kReserved[] = {"Address", "Kind", "ReadCommunity", "WriteCommunity",
                                 "Interfaces"};

// The comparison ignores case, so "kind" is passed over just as "Kind" is.
bool reserved(std::string_view key) {
    for (const char* r : kReserved)
        if (equalsNoCase(key, r)) return true;
    return false;
}

// Stops at the first object that cannot be put and returns the reason; what was put before that
// stays in the device.
std::string buildGeneric(Device& d, const IniFile& ini, const std::string& section,
                         const mib::Catalogue& c) {
    auto need = [&](std::string_view name, const ObjectId& instance, std::string_view text) {
        return d.putText(c, name, instance, text);
    };
    if (!need("sysDescr", {}, "Trellanor lab device " + d.name) ||
        !need("sysObjectID", {}, "1.3.6.1.4.1.32473.2.1") || !need("sysUpTime", {}, "0") ||
        !need("sysContact", {}, "") || !need("sysName", {}, d.name) ||
        !need("sysLocation", {}, "lab"))
        return "the catalogue lacks the system group";
    // The "0" put above only creates the entry; this gives it a function that reads the up time.
    // The key is the object's id followed by instance 0.
    if (const mib::MibObject* up = c.find("sysUpTime")) {
        ObjectId oid = up->oid;
        oid.push_back(0);
        // The functions keep a bare pointer, so the device must stay where it is for as long as
        // its objects are used.
        const Device* self = &d;
        d.objects[oid].live = [self] {
            return snmp::Value::unsignedOf(snmp::tag::kTimeTicks, self->upTicks());
        };
    }
    long interfaces = ini.getInt(section, "Interfaces", 2);
    // 0 is allowed and leaves the table without rows.
    if (interfaces < 0 || interfaces > 4096) return "Interfaces must be 0 to 4096";
    for (long i = 1; i <= interfaces; ++i) {
        ObjectId inst{static_cast<std::uint32_t>(i)};
        std::string n = std::to_string(i);
        if (!need("ifIndex", inst, n) || !need("ifDescr", inst, "port " + n) ||
            !need("ifType", inst, "6") || !need("ifSpeed", inst, "10000000") ||
            !need("ifPhysAddress", inst,
                  strprintf("02:00:%02x:%02x:%02x:%02lx", d.address[1], d.address[2], d.address[3],
                            i & 0xFF)) ||
            !need("ifAdminStatus", inst, "up") || !need("ifOperStatus", inst, "up") ||
            !need("ifInOctets", inst, "0") || !need("ifOutOctets", inst, "0"))
            return "the catalogue lacks the interfaces table";
        // Counters run with the device's up time.
        for (const char* counter : {"ifInOctets", "ifOutOctets"}) {
            // Both counters have just been put by name, so the result of find is used without a
            // check.
            const mib::MibObject* o = c.find(counter);
            ObjectId oid = o->oid;
            oid.push_back(static_cast<std::uint32_t>(i));
            const Device* self = &d;
            // Each interface runs at its own speed: interface 3 adds 291 per tick and stands at
            // 29100 after 100 ticks. Its in and out counters share the rate.
            std::uint32_t rate = static_cast<std::uint32_t>(97 * i);
            d.objects[oid].live = [self, rate] {
                return snmp::Value::unsignedOf(snmp::tag::kCounter, self->upTicks() * rate);
            };
        }
    }
    for (const std::string& key : ini.keys(section)) {
        if (reserved(key)) continue;
        std::string_view k(key);
        ObjectId instance;
        auto dot = k.find('.');
        // "ifDescr.2" splits into the name ifDescr and the instance 2. A key without a point keeps
        // the empty instance, the form in which the system group is put above.
        if (dot != std::string_view::npos) {
            auto parsed = parseObjectId(k.substr(dot + 1));
            if (!parsed) return "the instance of " + key + " is not a number list";
            instance = *parsed;
            k = k.substr(0, dot);
        }
        if (!need(k, instance, ini.getString(section, key)))
            return "no catalogue object " + std::string(k) + ", or a wrong value for it";
    }
    return {};
}

const KindRegistration kGeneric{{"generic", "MIB-II system group and interfaces", buildGeneric}};

}  // namespace
}  // namespace veltrx::lab
