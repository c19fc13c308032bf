// Fuzz target: a datagram that reaches a TFTP port of the lab: parsed, and when it is a
// packet, built again and parsed to the same packet.
#include <cstdint>
#include <cstdlib>

#include "lab/tftp.h"

using namespace veltrx;
namespace tftp = veltrx::lab::tftp;

namespace {

std::vector<std::uint8_t> rebuilt(const tftp::Packet& p) {
    switch (p.op) {
        case tftp::Opcode::Rrq:
        case tftp::Opcode::Wrq:
            return tftp::request(p.op, p.file);
        case tftp::Opcode::Data:
            return tftp::data(p.block, ByteView(p.data.data(), p.data.size()));
        case tftp::Opcode::Ack:
            return tftp::ack(p.block);
        case tftp::Opcode::Error:
            return tftp::error(p.error, p.message);
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto p = tftp::parse(ByteView(data, size));
    if (!p) return 0;
    auto again = tftp::parse(ByteView(rebuilt(*p)));
    if (!again || again->op != p->op || again->file != p->file || again->block != p->block ||
        again->data != p->data || again->error != p->error || again->message != p->message)
        std::abort();
    return 0;
}
