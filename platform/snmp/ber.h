// BER for SNMP version 1: one read primitive (a tag, a length and a value confined to
// its parent) and a writer that builds nested sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/core/objectid.h"

namespace veltrx::snmp {

namespace tag {
constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kNull = 0x05;
constexpr std::uint8_t kObjectId = 0x06;
constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kIpAddress = 0x40;
constexpr std::uint8_t kCounter = 0x41;
constexpr std::uint8_t kGauge = 0x42;
constexpr std::uint8_t kTimeTicks = 0x43;
constexpr std::uint8_t kOpaque = 0x44;
}  // namespace tag

struct Tlv {
    std::uint8_t tag = 0;
    ByteView value;
};

// Reads the elements of one constructed value (or of a whole message) in order.
class BerReader {
  public:
    explicit BerReader(ByteView bytes) : rest_(bytes) {}
    bool atEnd() const { return rest_.empty(); }
    // The next element; nullopt when the bytes are not one whole element (a length that
    // overruns its parent, an indefinite or over-long length, a multi-byte tag).
    std::optional<Tlv> next();
    // The next element when it carries the expected tag.
    std::optional<Tlv> expect(std::uint8_t tag);

  private:
    ByteView rest_;
};

// Values of an element. Each refuses what does not fit instead of truncating it.
// INTEGER: -2^31 to 2^32 - 1 (agents send unsigned values as INTEGER too); redundant
// leading bytes are tolerated while the value fits.
std::optional<std::int64_t> decodeInteger(ByteView value);
// Counter, Gauge, TimeTicks: 32-bit unsigned; four bytes with the top bit set are read as
// unsigned, as sloppy agents leave out the leading zero.
std::optional<std::uint32_t> decodeUnsigned(ByteView value);
// At most kMaxSubIds sub-ids of 32 bits.
std::optional<ObjectId> decodeObjectId(ByteView value);

class BerWriter {
  public:
    void integer(std::int64_t v, std::uint8_t tagByte = tag::kInteger);
    void unsignedValue(std::uint32_t v, std::uint8_t tagByte);
    void octets(std::span<const std::uint8_t> bytes, std::uint8_t tagByte = tag::kOctetString);
    void null();
    // False when the identifier cannot be encoded (fewer than two sub-ids, or a first
    // sub-id above 2, or a second above 39 under 0 or 1).
    bool objectId(std::span<const std::uint32_t> ids);
    // Opens a constructed element; close() fills in its length.
    void open(std::uint8_t tagByte);
    void close();

    std::vector<std::uint8_t> take();
    const std::vector<std::uint8_t>& bytes() const { return out_; }

  private:
    void header(std::uint8_t tagByte, std::size_t length);
    std::vector<std::uint8_t> out_;
    std::vector<std::size_t> open_;  // offsets of the open elements' length bytes
};

}  // namespace veltrx::snmp
