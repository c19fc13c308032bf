// The entry points of the transport libraries, as the translator calls them, and the
// notices with which a transport tells the translator's window that a packet waits.
// Window handles travel as their 16-bit values; every result below 0 is a failure.
#pragma once

#include <cstdint>

#include "platform/core/netaddress.h"

namespace veltrx::transport {
constexpr unsigned kWmUser = 0x0400;
constexpr unsigned WM_XLTR_PKTRCVD = kWmUser + 80;      // an IP packet (NetManage)
constexpr unsigned WM_XLTR_IP_PKTRCVD = kWmUser + 81;   // an IP packet (Novell IP)
constexpr unsigned WM_XLTR_IPX_PKTRCVD = kWmUser + 83;  // an IPX packet
constexpr unsigned WM_XLTR_OOB_PKTRCVD = 0x8152;        // an out-of-band packet in a block
// WinSock announces packets with the registered message of this name.
constexpr const char* kWinSockNotice = "WM_XLTR_WS_PKTRCVD";
}  // namespace veltrx::transport

extern "C" {

// The IP stacks (GRENDAL: WinSock, PORTAVEL: NetManage, TESKAR: Novell IP) share one
// shape; each exports it under its own names.
using XltrInitFn = int (*)(int trapFlag, std::uint16_t window);
using XltrDeInitFn = void (*)(int mask);
using XltrSendIpFn = int (*)(std::uint16_t window, std::uint32_t requestId,
                             const std::uint8_t* bytes, int length, const std::uint8_t* ip4);
// Reads one waiting message of port 1 (replies) or 2 (traps); its length, or < 0. The
// sender's address a.b.c.d goes to from4 and its UDP port to fromPort (either may be null).
using XltrReadIpFn = int (*)(std::uint16_t window, int port, std::uint8_t* buffer, int size,
                             std::uint8_t* from4, std::uint16_t* fromPort);
using XltrRecvNovellFn = int (*)(std::uint16_t window, int reserved, int port, std::uint8_t* buffer,
                                 int size, void* unused, std::uint8_t* from4,
                                 std::uint16_t* fromPort);
using XltrCancelFn = void (*)(std::uint16_t window, std::uint32_t requestId);
using XltrHostIdFn = std::uint32_t (*)();
// Nonzero when the name was found; address receives a.b.c.d as 0xaabbccdd.
using XltrHostByNameFn = int (*)(const char* name, std::uint32_t* address);
// Nonzero when the address answered within tenths / 10 seconds.
using XltrEchoFn = int (*)(const std::uint8_t* address, int tenths);

// The IPX stack (VINTORE).
using XltrSendIpxFn = int (*)(std::uint16_t window, std::uint32_t requestId,
                              const std::uint8_t* ipx10, const std::uint8_t* bytes, int length);
using XltrRecvIpxFn = int (*)(std::uint16_t window, int port, std::uint8_t* buffer,
                              std::uint8_t* from10);
using XltrLocalIpxFn = void (*)(std::uint8_t* ipx10);

// The out-of-band transport (FLORN).
using XltrIsOutOfBandFn = int (*)(const NETADDRESS* target);
using XltrAsyncWriteFn = int (*)(std::uint16_t window, std::uint32_t requestId,
                                 const std::uint8_t* bytes, int length);
}
