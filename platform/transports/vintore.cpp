// VINTORE: the IPX stack of the translator, IPX carried in UDP.
#include "platform/transports/ip_stack.h"
#include "platform/transports/ipx_stack.h"

namespace {
veltrx::transport::IpxStack stack;
}

extern "C" {

int iInitializeIPX(int trapFlag, std::uint16_t window) {
    return stack.init(trapFlag, window);
}
void vDeinitIPX(int) {
    stack.deinit();
}
int iSendIPXData(std::uint16_t window, std::uint32_t requestId, const std::uint8_t* ipx10,
                 const std::uint8_t* bytes, int length) {
    return stack.send(window, requestId, ipx10, bytes, length);
}
int iRecvIPXData(std::uint16_t, int port, std::uint8_t* buffer, std::uint8_t* from10) {
    return stack.read(port, buffer, from10);
}
void vCancelIPXSendReq(std::uint16_t, std::uint32_t) {}
void OurIPXGetInternetworkAddress(std::uint8_t* ipx10) {
    stack.localAddress(ipx10);
}
int NVIPX_Echo(const std::uint8_t* ipx10, int tenths) {
    return ipx10 ? veltrx::transport::echo(ipx10 + 6, tenths) : 0;
}
}
