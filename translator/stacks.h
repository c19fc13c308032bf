// The transport stacks that the translator loads by name as VELTRX.INI [Quorvane] chooses,
// and the rule that picks one for each send, read and cancel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/library.h"
#include "platform/core/netaddress.h"
#include "platform/transports/transport_api.h"
#include "translator/request_block.h"

namespace veltrx::xltr {

enum class StackId : std::uint8_t { None, OutOfBand, NovellIp, NetManage, WinSock, Ipx };

struct IpStack {
    StackId id = StackId::None;
    Library library;
    XltrInitFn init = nullptr;
    XltrDeInitFn deinit = nullptr;
    XltrSendIpFn send = nullptr;
    XltrReadIpFn read = nullptr;            // WinSock and NetManage
    XltrRecvNovellFn recvNovell = nullptr;  // Novell IP
    XltrCancelFn cancel = nullptr;
    XltrHostIdFn hostId = nullptr;
    XltrHostByNameFn hostByName = nullptr;
    XltrEchoFn echo = nullptr;
};

struct IpxStack {
    Library library;
    XltrInitFn init = nullptr;
    XltrDeInitFn deinit = nullptr;
    XltrSendIpxFn send = nullptr;
    XltrRecvIpxFn read = nullptr;
    XltrCancelFn cancel = nullptr;
    XltrLocalIpxFn localAddress = nullptr;
    XltrEchoFn echo = nullptr;
};

struct OutOfBand {
    Library library;
    XltrIsOutOfBandFn isOutOfBand = nullptr;
    XltrAsyncWriteFn write = nullptr;
    XltrCancelFn cancel = nullptr;
};

// Who sent a message that a stack read: an address of the target's type and, for IP, the
// UDP port; a message of the out-of-band line names none.
struct PacketSender {
    NETADDRESS address{};  // type 0: none (the out-of-band line)
    std::optional<std::uint16_t> port;
};

// Trap-listening mask bits.
constexpr std::uint16_t kTrapsIp = 1, kTrapsIpx = 2, kTrapsNovell = 4;

class Stacks {
  public:
    // Loads what [Quorvane] names; 0 or -37, with the boxes that say which stack failed.
    int iLoadStacks(bool traps, std::uint16_t window);
    void vUnloadStacks();

    // A request's send: 0 sent, -1 no stack serves the target or the stack refused.
    // outOfBand is set when the out-of-band transport took it.
    int send(std::uint16_t window, std::uint32_t requestId, const NETADDRESS& target,
             const std::vector<std::uint8_t>& bytes, bool& outOfBand);
    int sendTrap(const NETADDRESS& target, const std::vector<std::uint8_t>& bytes);
    void cancel(std::uint16_t window, std::uint32_t requestId, const NETADDRESS& target,
                bool outOfBand);
    // Reads one message on a packet notice of protocol 1 (IP) or 2 (IPX): its length
    // (< 0 none) and its sender, whose type is the address type to process it with.
    int read(std::uint16_t window, int protocol, std::uint8_t* buffer, std::size_t size,
             PacketSender& sender);

    std::uint16_t loadedMask() const;
    bool localAddress(NETADDRESS& a) const;
    bool resolve(const char* name, NETADDRESS& a) const;
    bool echo(const NETADDRESS& a) const;

  private:
    std::optional<OutOfBand> outOfBand_;
    std::vector<IpStack> ip_;  // in the order sends try them: Novell, NetManage, WinSock
    std::optional<IpxStack> ipx_;
    std::uint16_t trapMask_ = 0;
    const IpStack* firstIp() const { return ip_.empty() ? nullptr : &ip_.front(); }
};

}  // namespace veltrx::xltr
