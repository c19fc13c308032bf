#include "router_config/local_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace veltrx::tolv {

constexpr std::uint16_t kAnyPort = 161;  // connecting a datagram socket sends nothing

std::optional<NETADDRESS> addressToward(const NETADDRESS& router, const CAgentSrv& agent) {
    NETADDRESS out{};
    out.type = static_cast<std::uint8_t>(AddressType::Ip);
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kAnyPort);
    std::memcpy(&to.sin_addr, router.value, 4);
    sockaddr_in self{};
    socklen_t n = sizeof self;
    bool found = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                 ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &n) == 0 &&
                 self.sin_addr.s_addr != 0;
    if (fd >= 0) ::close(fd);
    if (!found) {
        agent.vGetLocalAddress(&out);
        constexpr std::uint8_t kNone[4] = {};
        if (std::memcmp(out.value, kNone, sizeof kNone) == 0) return std::nullopt;
        return out;
    }
    std::memcpy(out.value, &self.sin_addr, 4);
    return out;
}

}  // namespace veltrx::tolv
