// PORTAVEL: the NetManage IP stack of the translator, announcing packets with
// WM_XLTR_PKTRCVD.
#include "platform/transports/ip_stack.h"
#include "platform/transports/transport_api.h"

namespace {
veltrx::transport::IpStack stack;
}

extern "C" {

int iInitPortavelDLL(int trapFlag, std::uint16_t window) {
    return stack.init(trapFlag, window, veltrx::transport::WM_XLTR_PKTRCVD);
}
void vDeInitPortavelDLL(int) {
    stack.deinit();
}
int iSendPortavelData(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* bytes,
                      int length, const std::uint8_t* ip4) {
    return stack.send(window, requestId, bytes, length, ip4);
}
int iReadPortavelData(std::uint16_t, int port, std::uint8_t* buffer, int size, std::uint8_t* from4,
                      std::uint16_t* fromPort) {
    return stack.read(port, buffer, size, from4, fromPort);
}
void vCancelNMIPSendReq(std::uint16_t window, std::uint32_t requestId) {
    stack.cancel(window, requestId);
}
std::uint32_t NMIPGetHostId() {
    return veltrx::transport::localHostId();
}
int NMIPGetHostByName(const char* name, std::uint32_t* address) {
    return veltrx::transport::hostByName(name, address);
}
int NMIP_Echo(const std::uint8_t* address, int tenths) {
    return veltrx::transport::echo(address, tenths);
}
}
