// IPX carried in UDP (RFC 1234): each IPX packet is one UDP datagram to the IPX port of
// the host whose IPv4 address fills the last four bytes of the IPX node.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/messaging/handles.h"
#include "platform/transports/datagram_port.h"
#include "platform/transports/network_settings.h"

namespace veltrx::transport {

constexpr std::uint16_t kIpxSnmpSocket = 0x900F;
constexpr std::uint16_t kIpxTrapSocket = 0x9010;
constexpr std::uint16_t kIpxClientSocket = 0x4010;  // where this host's requests come from
constexpr std::uint8_t kIpxPacketType = 4;

// The 30-byte IPX header; every field big-endian.
struct IpxHeader {
    std::uint8_t checksum[2];
    std::uint8_t length[2];
    std::uint8_t hops;
    std::uint8_t type;
    std::uint8_t destination[10];  // network, node
    std::uint8_t destinationSocket[2];
    std::uint8_t source[10];
    std::uint8_t sourceSocket[2];
};
static_assert(sizeof(IpxHeader) == 30 && alignof(IpxHeader) == 1);

struct IpxPacket {
    std::array<std::uint8_t, 10> source{};
    std::uint16_t destinationSocket = 0;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> encodeIpx(const std::uint8_t* destination10,
                                    std::uint16_t destinationSocket, const std::uint8_t* source10,
                                    std::uint16_t sourceSocket, ByteView data);
// nullopt for a datagram that is not a whole IPX packet.
std::optional<IpxPacket> decodeIpx(ByteView datagram);

class IpxStack {
  public:
    int init(int trapFlag, std::uint16_t window);
    void deinit();
    int send(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* ipx10,
             const std::uint8_t* bytes, int length);
    // port 1: replies, 2: traps; from10 receives the sender's network and node.
    int read(int port, std::uint8_t* buffer, std::uint8_t* from10);
    void localAddress(std::uint8_t* ipx10) const;

  private:
    void sort();
    NetworkSettings settings_;
    std::unique_ptr<DatagramPort> port_;
    std::vector<IpxPacket> replies_, traps_;
};

}  // namespace veltrx::transport
