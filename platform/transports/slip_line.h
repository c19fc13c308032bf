// SLIP framing (RFC 1055) of whole SNMP messages on a serial line.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace veltrx::transport {

constexpr std::uint8_t kSlipEnd = 0xC0;
constexpr std::uint8_t kSlipEsc = 0xDB;
constexpr std::uint8_t kSlipEscEnd = 0xDC;
constexpr std::uint8_t kSlipEscEsc = 0xDD;

std::vector<std::uint8_t> slipEncode(std::span<const std::uint8_t> frame);

// Takes the bytes of a line as they come and hands on each whole frame. A frame longer
// than the limit, or with a bad escape, is dropped up to its END.
class SlipDecoder {
  public:
    explicit SlipDecoder(std::size_t limit) : limit_(limit) {}
    void feed(std::span<const std::uint8_t> bytes,
              const std::function<void(std::vector<std::uint8_t>)>& onFrame);

  private:
    std::size_t limit_;
    std::vector<std::uint8_t> frame_;
    bool escaped_ = false;
    bool broken_ = false;
};

}  // namespace veltrx::transport
