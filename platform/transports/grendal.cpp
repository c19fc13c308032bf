// GRENDAL: the WinSock IP stack of the translator. It announces packets with the
// registered message "WM_XLTR_WS_PKTRCVD".
#include "platform/messaging/windows.h"
#include "platform/transports/ip_stack.h"
#include "platform/transports/transport_api.h"

namespace {
// Shared by the entry points below. Until iInitWinSockDll succeeds, and again after
// vDeInitWinSockDll, sends and reads return -1.
veltrx::transport::IpStack stack;
}

extern "C" {

int iInitWinSockDll(int trapFlag, std::uint16_t window) {
    return stack.init(trapFlag, window,
                      veltrx::RegisterWindowMessage(veltrx::transport::kWinSockNotice));
}
// Closes the reply port and the trap port alike; the argument makes no difference.
void vDeInitWinSockDll(int) {
    stack.deinit();
}
int iSendWinSockData(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* bytes,
                     int length, const std::uint8_t* ip4) {
    return stack.send(window, requestId, bytes, length, ip4);
}
// The window is ignored: port alone chooses the queue, kTrapPort for traps and any other value for
// replies.
int iReadWinSockData(std::uint16_t, int port, std::uint8_t* buffer, int size, std::uint8_t* from4,
                     std::uint16_t* fromPort) {
    return stack.read(port, buffer, size, from4, fromPort);
}
void vCancelWSSendReq(std::uint16_t window, std::uint32_t requestId) {
    stack.cancel(window, requestId);
}
// This and the two lookups after it do not use stack, so they work before initialisation.
std::uint32_t WSGetHostId() {
    return veltrx::transport::localHostId();
}
int WSGetHostByName(const char* name, std::uint32_t* address) {
    return veltrx::transport::hostByName(name, address);
}
int WS_Echo(const std::uint8_t* address, int tenths) {
    return veltrx::transport::echo(address, tenths);
}
}
