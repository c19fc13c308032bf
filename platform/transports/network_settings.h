// VELTRX.INI [Network]: the UDP ports and the trap address of the home.
#pragma once

#include <cstdint>

namespace veltrx::transport {

struct NetworkSettings {
    std::uint16_t snmpPort = 161;
    std::uint16_t trapPort = 162;
    std::uint32_t trapAddress = 0;  // host order; 0.0.0.0 listens on every interface
    std::uint16_t tftpPort = 69;
    std::uint16_t ipxPort = 213;
    static NetworkSettings load();
};

}  // namespace veltrx::transport
