#include "platform/transports/ipx_stack.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/transports/ip_stack.h"
#include "platform/transports/transport_api.h"

namespace veltrx::transport {
namespace {

void putBig16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 8);
    at[1] = static_cast<std::uint8_t>(v);
}
std::uint16_t big16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

constexpr std::size_t kReceiveBuffer = 2048;

}  // namespace

std::vector<std::uint8_t> encodeIpx(const std::uint8_t* destination10,
                                    std::uint16_t destinationSocket, const std::uint8_t* source10,
                                    std::uint16_t sourceSocket, ByteView data) {
    IpxHeader h{};
    putBig16(h.checksum, 0xFFFF);
    putBig16(h.length, static_cast<std::uint16_t>(sizeof h + data.size()));
    h.type = kIpxPacketType;
    std::memcpy(h.destination, destination10, 10);
    putBig16(h.destinationSocket, destinationSocket);
    std::memcpy(h.source, source10, 10);
    putBig16(h.sourceSocket, sourceSocket);
    std::vector<std::uint8_t> out(sizeof h + data.size());
    std::memcpy(out.data(), &h, sizeof h);
    if (data.size()) std::memcpy(out.data() + sizeof h, data.data(), data.size());
    return out;
}

std::optional<IpxPacket> decodeIpx(ByteView datagram) {
    const auto* h = datagram.record<IpxHeader>(0);
    if (!h) return std::nullopt;
    std::size_t length = big16(h->length);
    if (length < sizeof(IpxHeader) || length > datagram.size()) return std::nullopt;
    IpxPacket p;
    std::memcpy(p.source.data(), h->source, 10);
    p.destinationSocket = big16(h->destinationSocket);
    auto data = datagram.sub(sizeof(IpxHeader), length - sizeof(IpxHeader));
    p.data.assign(data->data(), data->data() + data->size());
    return p;
}

int IpxStack::init(int trapFlag, std::uint16_t window) {
    settings_ = NetworkSettings::load();
    port_ = std::make_unique<DatagramPort>();
    // All IPX traffic of this host comes in on the IPX port; traps are told apart by the
    // socket in their header.
    std::uint32_t address = trapFlag == 1 ? settings_.trapAddress : INADDR_ANY;
    if (auto error = port_->open(address, settings_.ipxPort, true)) {
        debugOutput(*error + "\n");
        port_.reset();
        return -1;
    }
    port_->announce(toWindow(window), WM_XLTR_IPX_PKTRCVD);
    return 0;
}

void IpxStack::deinit() {
    port_.reset();
    replies_.clear();
    traps_.clear();
}

void IpxStack::localAddress(std::uint8_t* ipx10) const {
    std::memset(ipx10, 0, 10);
    std::uint32_t ip = localHostId();
    for (int i = 0; i < 4; ++i) ipx10[6 + i] = static_cast<std::uint8_t>(ip >> (24 - 8 * i));
}

int IpxStack::send(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* ipx10,
                   const std::uint8_t* bytes, int length) {
    if (!port_ || !ipx10 || !bytes || length < 0) return -1;
    bool trap = window == 0 && requestId == 1;
    std::uint32_t host = ipv4Of(ipx10 + 6);
    std::uint8_t source[10] = {};
    // The node that the peer answers: this host as the peer reaches it.
    std::uint32_t self = (host >> 24) == 127 ? INADDR_LOOPBACK : localHostId();
    for (int i = 0; i < 4; ++i) source[6 + i] = static_cast<std::uint8_t>(self >> (24 - 8 * i));
    auto packet = encodeIpx(ipx10, trap ? kIpxTrapSocket : kIpxSnmpSocket, source,
                            trap ? kIpxTrapSocket : kIpxClientSocket,
                            ByteView(bytes, static_cast<std::size_t>(length)));
    return port_->sendTo(host, settings_.ipxPort, packet.data(), packet.size()) ? 0 : -1;
}

void IpxStack::sort() {
    while (auto d = port_->take()) {
        auto p = decodeIpx(ByteView(d->bytes));
        if (!p || p->data.size() > kReceiveBuffer) continue;
        (p->destinationSocket == kIpxTrapSocket ? traps_ : replies_).push_back(std::move(*p));
    }
}

int IpxStack::read(int port, std::uint8_t* buffer, std::uint8_t* from10) {
    if (!port_ || !buffer) return -1;
    sort();
    auto& queue = port == kTrapPort ? traps_ : replies_;
    if (queue.empty()) return -1;
    IpxPacket p = std::move(queue.front());
    queue.erase(queue.begin());
    std::memcpy(buffer, p.data.data(), p.data.size());
    if (from10) std::memcpy(from10, p.source.data(), 10);
    return static_cast<int>(p.data.size());
}

}  // namespace veltrx::transport
