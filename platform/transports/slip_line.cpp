#include "platform/transports/slip_line.h"

namespace veltrx::transport {

std::vector<std::uint8_t> slipEncode(std::span<const std::uint8_t> frame) {
    std::vector<std::uint8_t> out;
    out.reserve(frame.size() + 8);
    out.push_back(kSlipEnd);  // flushes any noise on the line before the frame
    for (std::uint8_t b : frame) {
        if (b == kSlipEnd) {
            out.push_back(kSlipEsc);
            out.push_back(kSlipEscEnd);
        } else if (b == kSlipEsc) {
            out.push_back(kSlipEsc);
            out.push_back(kSlipEscEsc);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(kSlipEnd);
    return out;
}

void SlipDecoder::feed(std::span<const std::uint8_t> bytes,
                       const std::function<void(std::vector<std::uint8_t>)>& onFrame) {
    for (std::uint8_t b : bytes) {
        if (b == kSlipEnd) {
            if (!broken_ && !escaped_ && !frame_.empty()) onFrame(std::move(frame_));
            frame_.clear();
            escaped_ = broken_ = false;
            continue;
        }
        if (broken_) continue;
        if (escaped_) {
            escaped_ = false;
            if (b == kSlipEscEnd)
                b = kSlipEnd;
            else if (b == kSlipEscEsc)
                b = kSlipEsc;
            else {
                broken_ = true;
                continue;
            }
        } else if (b == kSlipEsc) {
            escaped_ = true;
            continue;
        }
        if (frame_.size() >= limit_) {
            broken_ = true;
            continue;
        }
        frame_.push_back(b);
    }
}

}  // namespace veltrx::transport
