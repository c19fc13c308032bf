// The entry points of the transport libraries, as the translator calls them. Window
// handles travel as their 16-bit values; every result below 0 is a failure.
#pragma once

#include <cstdint>

#include "platform/core/netaddress.h"

extern "C" {

// The IP stacks (GRENDAL: WinSock, PORTAVEL: NetManage, TESKAR: Novell IP) share one
// shape; each exports it under its own names.
using XltrInitFn = int (*)(int trapFlag, std::uint16_t window);
using XltrDeInitFn = void (*)(int mask);
using XltrSendIpFn = int (*)(std::uint16_t window, std::uint32_t requestId,
                             const std::uint8_t* bytes, int length, const std::uint8_t* ip4);
// Reads one waiting message of port 1 (replies) or 2 (traps); its length, or < 0.
using XltrReadIpFn = int (*)(std::uint16_t window, int port, std::uint8_t* buffer, int size);
using XltrRecvNovellFn = int (*)(std::uint16_t window, int reserved, int port, std::uint8_t* buffer,
                                 int size, void* unused);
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

// The service-template library (BRAMWELD): the steps and the pool of a service, each with
// its size so that every read of them is checked.
extern "C" {
using XltrInitTemplatesFn = int (*)();
using XltrFreeTemplatesFn = int (*)();
// kind 1: requests, 2: the second trap path. < 0 when there is no template.
using XltrGetTemplateFn = int (*)(int kind, std::uint16_t service, const std::uint8_t** steps,
                                  std::uint32_t* stepsSize, const std::uint8_t** pool,
                                  std::uint32_t* poolSize);
}
