/*
 * Carries the translator's SNMP traffic over two DatagramPorts and answers simple questions about
 * hosts. Requests leave through the reply port, so their answers return to that same socket, while
 * traps arrive on a second port that exists only when asked for. init must succeed before send or
 * read can do anything; both then work on the queues that the ports fill. The host functions at
 * the end keep no state and open what they need for each call.
 */
#include "platform/transports/ip_stack.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/messaging/windows.h"

namespace veltrx::transport {

int IpStack::init(int trapFlag, std::uint16_t window, UINT notice) {
    settings_ = NetworkSettings::load();
    replies_ = std::make_unique<DatagramPort>();
    // Port 0 lets the system pick a free port, which agents then see as the source and answer to.
    if (auto error = replies_->open(INADDR_ANY, 0)) {
        debugOutput(*error + "\n");
        return -1;
    }
    replies_->announce(toWindow(window), notice);
    if (trapFlag == 1) {
        traps_ = std::make_unique<DatagramPort>();
        if (auto error = traps_->open(settings_.trapAddress, settings_.trapPort)) {
            debugOutput(*error + "\n");
            // Both ports go, so that a failed init does not leave a stack that can send but hears
            // no traps.
            replies_.reset();
            traps_.reset();
            return -1;
        }
        traps_->announce(toWindow(window), notice);
    }
    return 0;
}

void IpStack::deinit() {
    replies_.reset();
    traps_.reset();
}

int IpStack::send(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* bytes,
                  int length, const std::uint8_t* ip4) {
    if (!replies_ || !bytes || !ip4 || length < 0) return -1;
    // A trap (window 0, request id 1) goes to the trap port, requests to the agent's port.
    bool trap = window == 0 && requestId == 1;
    std::uint16_t port = trap ? settings_.trapPort : settings_.snmpPort;
    return replies_->sendTo(ipv4Of(ip4), port, bytes, static_cast<std::size_t>(length)) ? 0 : -1;
}

int IpStack::read(int port, std::uint8_t* buffer, int size, std::uint8_t* from4,
                  std::uint16_t* fromPort) {
    // traps_ is null when init was not asked for traps, and the read then returns -1.
    DatagramPort* p = port == kTrapPort ? traps_.get() : replies_.get();
    if (!p || !buffer || size <= 0) return -1;
    // A datagram larger than the buffer is not an SNMP message the translator can read.
    for (auto d = p->take(); d; d = p->take()) {
        // An oversized datagram is discarded and the next one tried. With a size of 2048 and
        // datagrams of 3000 and 90 bytes waiting, the first is dropped and the call returns 90.
        if (d->bytes.size() > static_cast<std::size_t>(size)) continue;
        std::memcpy(buffer, d->bytes.data(), d->bytes.size());
        std::uint32_t address = ntohl(d->from.sin_addr.s_addr);
        if (from4)
            for (int i = 0; i < 4; ++i)
                from4[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
        if (fromPort) *fromPort = ntohs(d->from.sin_port);
        // An empty datagram returns 0, which differs from the -1 for nothing waiting.
        return static_cast<int>(d->bytes.size());
    }
    return -1;
}

void IpStack::cancel(std::uint16_t, std::uint32_t) {
    // UDP keeps nothing for a request once it is sent; a late answer is matched to no
    // pending request and dropped by the translator.
}

std::uint32_t localHostId() {
    ifaddrs* list = nullptr;
    std::uint32_t found = INADDR_LOOPBACK;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            // An interface without an address has a null ifa_addr, so that is tested before the
            // family.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            std::uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            if ((a >> 24) == 127) continue;
            found = a;
            break;
        }
        ::freeifaddrs(list);
    }
    return found;
}

// Returns 1 or 0, not an error code. Only IPv4 is asked for, the first result is taken, and on
// failure *address is left as it was.
int hostByName(const char* name, std::uint32_t* address) {
    if (!name || !address) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &result) != 0 || !result) return 0;
    *address = ntohl(reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(result);
    return 1;
}

namespace {

// Three results: 1 for an answer, 0 for none in time, and -1 when the socket could not be made,
// which echo takes as the sign to try UDP. On this kind of socket the system fills in the
// identifier and checksum and delivers the reply without its IP header, so reading straight into
// an icmphdr works.
int icmpEcho(std::uint32_t address, int timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return -1;  // not allowed for this user
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    icmphdr request{};
    request.type = ICMP_ECHO;
    request.un.echo.sequence = htons(1);
    int answered = 0;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) >
        0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) > 0) {
            icmphdr reply{};
            answered = ::recv(fd, &reply, sizeof reply, 0) >= 0 && reply.type == ICMP_ECHOREPLY;
        }
    }
    ::close(fd);
    return answered;
}

int udpProbe(std::uint32_t address, int timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(7);  // echo: a host that runs nothing there refuses, which is an answer
    int answered = 0;
    // The socket is connected so that a refusal from the host is reported on it; an unconnected
    // one would not normally see the error.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        ::send(fd, "?", 1, 0) == 1) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) > 0) {
            char c;
            // poll also wakes for an error, and recv then fails with ECONNREFUSED, which proves
            // that the host is up.
            answered = ::recv(fd, &c, 1, 0) >= 0 || errno == ECONNREFUSED;
        }
    }
    ::close(fd);
    return answered;
}

}  // namespace

int echo(const std::uint8_t* ip4, int tenths) {
    if (!ip4) return 0;
    // 5 tenths give 500 ms; zero or a negative value gives 2 seconds.
    int timeoutMs = tenths > 0 ? tenths * 100 : 2000;
    int icmp = icmpEcho(ipv4Of(ip4), timeoutMs);
    // Only -1 leads to the UDP probe. A 0 from ICMP is final, so a silent host costs one timeout
    // and not two.
    return icmp >= 0 ? icmp : udpProbe(ipv4Of(ip4), timeoutMs);
}

}  // namespace veltrx::transport
