// The SNMP translator: the in-process request engine. All of its work happens in one
// hidden window: requests arrive as posted request blocks, packets as notices of the
// transports, and a 400 ms timer drives time-outs.
#pragma once

#include <cstdint>

#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "translator/options.h"
#include "translator/request_block.h"

// Opens the translator in this program: the trap-owner window (traps are received only
// when trapFlag is exactly 1, into the trap table's templates), the window class name (at
// most 80 characters), the template library's name (null: BRAMWELD.DLL). 0, or -1 when
// the window or timer cannot be made, -37 when a configured stack did not start, or the
// template library's result.
int iInitTranslator(unsigned instance, veltrx::HWND trapOwner, const char* className,
                    const char* templateLibrary, int trapFlag, int unused,
                    veltrx::HWND* translatorWindow, veltrx::HGLOBAL trapTable,
                    const veltrx::xltr::TranslatorOptions& options = {});
int iDeInitTranslator();
// Posts a request block to the translator; 0 when posted, -1 otherwise. The caller gives
// up the block until its reply.
int iSendXltrRequest(veltrx::HGLOBAL block);

void vGetLocalNetAddress(NETADDRESS* address);
std::uint16_t wGetLoadedStacks();
int iResolveHostName(const char* name, NETADDRESS* address);
int iEchoNetAddress(const NETADDRESS* address);
std::uint16_t wGetRxBuffer(int unused, std::uint8_t** buffer);
// Processes a message as if it had been received from sender (null: from the out-of-band
// line, which names no address); the handle of the request it matched.
veltrx::HGLOBAL hPutRxPacket(std::uint16_t length, const std::uint8_t* bytes,
                             const NETADDRESS* sender);

namespace veltrx::xltr {

// What the translator has counted since it opened.
struct TranslatorCounters {
    std::uint32_t skippedWhileBusy = 0;
    std::uint32_t unexpectedPdus = 0;
    std::uint32_t unmatchedResponses = 0;
    std::uint32_t undecodable = 0;
    // Responses with a pending request's id from another sender than the agent it asked.
    std::uint32_t foreignResponses = 0;
};
TranslatorCounters translatorCounters();
// The number of requests now pending.
std::size_t pendingRequests();

}  // namespace veltrx::xltr
