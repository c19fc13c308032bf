// TESKAR: the Novell IP stack of the translator, announcing packets with
// WM_XLTR_IP_PKTRCVD.
#include "platform/transports/ip_stack.h"
#include "platform/transports/transport_api.h"

namespace {
veltrx::transport::IpStack stack;
}

extern "C" {

int iInitNovellIPDLL(int trapFlag, std::uint16_t window) {
    return stack.init(trapFlag, window, veltrx::transport::WM_XLTR_IP_PKTRCVD);
}
void vDeInitNovellIPDLL(int) {
    stack.deinit();
}
int iSendNovellIPData(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* bytes,
                      int length, const std::uint8_t* ip4) {
    return stack.send(window, requestId, bytes, length, ip4);
}
int iRecvNovellIPData(std::uint16_t, int, int port, std::uint8_t* buffer, int size, void*,
                      std::uint8_t* from4, std::uint16_t* fromPort) {
    return stack.read(port, buffer, size, from4, fromPort);
}
void vCancelNVIPSendReq(std::uint16_t window, std::uint32_t requestId) {
    stack.cancel(window, requestId);
}
std::uint32_t NVIPGetHostId() {
    return veltrx::transport::localHostId();
}
int NVIPGetHostByName(const char* name, std::uint32_t* address) {
    return veltrx::transport::hostByName(name, address);
}
int NVIP_Echo(const std::uint8_t* address, int tenths) {
    return veltrx::transport::echo(address, tenths);
}
}
