#include "platform/transports/network_settings.h"

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/netaddress.h"

namespace veltrx::transport {
namespace {

std::uint16_t port(const IniFile& ini, const char* key, std::uint16_t fallback) {
    long v = ini.getInt("Network", key, fallback);
    return v > 0 && v <= 65535 ? static_cast<std::uint16_t>(v) : fallback;
}

}  // namespace

NetworkSettings NetworkSettings::load() {
    NetworkSettings s;
    auto ini = IniFile::load(homeFile("VELTRX.INI"));
    s.snmpPort = port(ini, "SnmpPort", s.snmpPort);
    s.trapPort = port(ini, "TrapPort", s.trapPort);
    s.tftpPort = port(ini, "TftpPort", s.tftpPort);
    s.ipxPort = port(ini, "IpxPort", s.ipxPort);
    NETADDRESS a{};
    if (parseAddress(ini.getString("Network", "TrapAddress", "0.0.0.0"), a) && a.type == 1)
        s.trapAddress = ipv4HostOrder(a);
    return s;
}

}  // namespace veltrx::transport
