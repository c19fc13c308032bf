// An IP stack of the translator: SNMP requests and traps over UDP. WinSock, NetManage and
// Novell IP are this one stack behind their own entry points and notices.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/messaging/handles.h"
#include "platform/transports/datagram_port.h"
#include "platform/transports/network_settings.h"

namespace veltrx::transport {

constexpr int kReplyPort = 1;
constexpr int kTrapPort = 2;

class IpStack {
  public:
    // notice: the message that announces a waiting packet to the window.
    int init(int trapFlag, std::uint16_t window, UINT notice);
    void deinit();
    int send(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* bytes, int length,
             const std::uint8_t* ip4);
    // One waiting message and who sent it.
    int read(int port, std::uint8_t* buffer, int size, std::uint8_t* from4,
             std::uint16_t* fromPort);
    void cancel(std::uint16_t window, std::uint32_t requestId);

  private:
    NetworkSettings settings_;
    std::unique_ptr<DatagramPort> replies_;
    std::unique_ptr<DatagramPort> traps_;
};

// What every IP stack answers about this host.
std::uint32_t localHostId();
int hostByName(const char* name, std::uint32_t* address);
// Nonzero when address answered within tenths / 10 seconds: an ICMP echo where the
// system lets this user send one, else a UDP probe (a refusal counts as an answer).
int echo(const std::uint8_t* ip4, int tenths);

}  // namespace veltrx::transport
