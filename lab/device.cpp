/*
 * Keeps the list of device kinds and turns configuration text into typed SNMP values. Kinds are
 * added through registerDeviceKind and looked up by name without regard to case. putText takes an
 * object's type from the catalogue, converts the text to it and stores the result through put in
 * the map that the agent answers from.
 */
#include "lab/device.h"

#include <charconv>

#include "platform/core/netaddress.h"
#include "platform/core/text.h"

namespace veltrx::lab {
namespace {

// A local static is built on first use, so kinds may register from static objects in other files,
// whatever the order of their initialization.
std::vector<DeviceKind>& registry() {
    static std::vector<DeviceKind> kinds;
    return kinds;
}

// The whole trimmed text must be a decimal number: "12x", an empty text and a value beyond 64 bits
// all give nullopt.
std::optional<std::int64_t> number(std::string_view t) {
    t = trim(t);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

}  // namespace

void registerDeviceKind(DeviceKind kind) {
    registry().push_back(std::move(kind));
}
// The pointer refers into the registry's vector, so a later registration can invalidate it.
const DeviceKind* findDeviceKind(std::string_view name) {
    for (const auto& k : registry())
        if (equalsNoCase(k.name, name)) return &k;
    return nullptr;
}

// Hundredths of a second: 1234 ms give 123. The 32-bit count wraps to 0 after about 497 days.
std::uint32_t Device::upTicks() const {
    auto d = std::chrono::steady_clock::now() - started;
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 10);
}

std::string Device::addressText() const {
    return strprintf("%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
}

bool Device::putText(const mib::Catalogue& c, std::string_view objectName, const ObjectId& instance,
                     std::string_view text) {
    const mib::MibObject* o = c.find(objectName);
    if (!o) return false;
    ObjectId oid = o->oid;
    // A scalar gets the instance 0 and the caller's instance is ignored; a column gets the
    // instance appended.
    if (o->scalar())
        oid.push_back(0);
    else
        oid.insert(oid.end(), instance.begin(), instance.end());
    snmp::Value v;
    using mib::ObjectType;
    switch (o->type) {
        case ObjectType::Integer: {
            // A number is tried first, and text that is none may still be one of the object's
            // labels.
            auto n = number(text);
            if (!n) {
                const mib::Label* l = o->label(trim(text));
                if (!l) return false;
                n = l->value;
            }
            v = snmp::Value::integer(static_cast<std::int32_t>(*n));
            break;
        }
        case ObjectType::Counter:
        case ObjectType::Gauge:
        case ObjectType::TimeTicks: {
            auto n = number(text);
            // The range is checked in 64 bits before narrowing: 4294967295 passes, 4294967296 and
            // -1 are refused.
            if (!n || *n < 0 || *n > 0xFFFFFFFFll) return false;
            std::uint8_t t = o->type == ObjectType::Counter ? snmp::tag::kCounter
                             : o->type == ObjectType::Gauge ? snmp::tag::kGauge
                                                            : snmp::tag::kTimeTicks;
            v = snmp::Value::unsignedOf(t, static_cast<std::uint32_t>(*n));
            break;
        }
        case ObjectType::DisplayString:
        case ObjectType::Octets:
            if (text.size() > o->size) return false;
            v = snmp::Value::text(text);
            break;
        case ObjectType::MacAddress: {
            std::vector<std::uint8_t> b;
            std::string digits;
            // Characters that are not hex digits are skipped, so 02-00-1d-00-14-02 and
            // 02001d001402 give the same six bytes.
            for (char ch : text)
                if (std::isxdigit(static_cast<unsigned char>(ch))) digits += ch;
            if (digits.size() != 12) return false;
            for (std::size_t i = 0; i < 12; i += 2)
                b.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
            v = snmp::Value::octets(std::move(b));
            break;
        }
        case ObjectType::IpAddress: {
            NETADDRESS a{};
            if (!parseAddress(trim(text), a) || a.type != 1) return false;
            v = snmp::Value::ipAddress({a.value[0], a.value[1], a.value[2], a.value[3]});
            break;
        }
        case ObjectType::ObjectIdentifier: {
            auto id = parseObjectId(trim(text));
            if (!id) return false;
            v = snmp::Value::objectId(*id);
            break;
        }
    }
    // Nothing is stored before the conversion succeeds, so a false return leaves an existing
    // object as it was. On success the whole entry is replaced, including its live function.
    put(oid, std::move(v), o->writable);
    return true;
}

}  // namespace veltrx::lab
