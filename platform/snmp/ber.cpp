/*
 * Reads and writes the tag-length-value elements of SNMP messages. The reader steps through one
 * value's bytes and hands out each element as a view; a constructed element is read by giving its
 * value to another reader, so a child cannot reach past its parent. The decode functions turn such
 * views into numbers and identifiers, and return nullopt for what does not fit. The writer appends
 * to one buffer and keeps a stack of open elements, whose lengths are filled in as they are
 * closed, innermost first.
 */
#include "platform/snmp/ber.h"

#include <cassert>

namespace veltrx::snmp {
namespace {

// Long-form lengths of up to four bytes are accepted, also when a short form would do;
// anything longer cannot fit a UDP datagram.
constexpr std::size_t kMaxLengthBytes = 4;
// A constructed element is written with a four-byte long-form length, filled on close.
constexpr std::size_t kReservedLengthBytes = 5;

}  // namespace

std::optional<Tlv> BerReader::next() {
    auto tagByte = rest_.u8(0);
    // Five set low bits announce a tag that continues in further bytes.
    if (!tagByte || (*tagByte & 0x1F) == 0x1F) return std::nullopt;  // high tag numbers unused
    auto first = rest_.u8(1);
    if (!first) return std::nullopt;
    std::size_t length = *first;
    std::size_t offset = 2;
    // With the top bit set, the other seven bits count the length bytes that follow, high byte
    // first: 82 01 2C means two bytes and a length of 300.
    if (*first & 0x80) {
        std::size_t count = *first & 0x7F;
        if (count == 0 || count > kMaxLengthBytes) return std::nullopt;  // indefinite or huge
        length = 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto b = rest_.u8(offset++);
            if (!b) return std::nullopt;
            length = length << 8 | *b;
        }
    }
    auto value = rest_.sub(offset, length);
    if (!value) return std::nullopt;
    // Moves on only once the whole element is known to fit, so a failed call leaves the reader
    // where it was.
    rest_ = *rest_.from(offset + length);
    return Tlv{*tagByte, *value};
}

std::optional<Tlv> BerReader::expect(std::uint8_t tagByte) {
    // The element is consumed even when its tag is the wrong one, so a caller cannot try a second
    // tag on it.
    auto tlv = next();
    if (!tlv || tlv->tag != tagByte) return std::nullopt;
    return tlv;
}

std::optional<std::int64_t> decodeInteger(ByteView v) {
    if (v.empty()) return std::nullopt;
    std::size_t i = 0;
    bool negative = v.data()[0] & 0x80;
    // Skip sign-extension bytes that carry no value.
    while (i + 1 < v.size() && v.data()[i] == (negative ? 0xFF : 0x00) &&
           ((v.data()[i + 1] & 0x80) != 0) == negative)
        ++i;
    std::size_t significant = v.size() - i;
    // Five bytes are allowed only as a zero before a 32-bit value with its top bit set: 00 FF FF
    // FF FF is 4294967295.
    if (significant > 5 || (significant == 5 && (negative || v.data()[i] != 0)))
        return std::nullopt;
    // Starting at -1 fills the upper bits with ones, so the single byte FE becomes -2. The shift
    // is done unsigned, which keeps it defined for negative values.
    std::int64_t value = negative ? -1 : 0;
    for (; i < v.size(); ++i)
        value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 8 | v.data()[i]);
    if (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> decodeUnsigned(ByteView v) {
    if (v.empty()) return std::nullopt;
    std::size_t i = 0;
    while (i + 1 < v.size() && v.data()[i] == 0) ++i;
    // Counted after the leading zeros are skipped, so 00 FF FF FF FF still passes; the last byte
    // is never skipped, and a lone 00 gives 0.
    if (v.size() - i > 4) return std::nullopt;
    std::uint32_t value = 0;
    for (; i < v.size(); ++i) value = value << 8 | v.data()[i];
    return value;
}

std::optional<ObjectId> decodeObjectId(ByteView v) {
    if (v.empty()) return std::nullopt;
    ObjectId ids;
    std::uint64_t arc = 0;
    std::size_t arcBytes = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint8_t b = v.data()[i];
        if (arcBytes == 0 && b == 0x80) return std::nullopt;  // padded arc
        arc = arc << 7 | (b & 0x7F);
        // The first arc may exceed 32 bits by the 80 that a top sub-id of 2 adds; the exact limit
        // is tested once that is taken off.
        if (++arcBytes > 5 || arc > UINT32_MAX + 80ull) return std::nullopt;
        if (b & 0x80) continue;
        if (ids.empty()) {
            // Under 0 and 1 the second sub-id stays below 40, so everything from 80 up belongs to
            // 2.
            std::uint64_t top = arc < 40 ? 0 : arc < 80 ? 1 : 2;
            ids.push_back(static_cast<std::uint32_t>(top));
            arc -= top * 40;
        }
        if (arc > UINT32_MAX || ids.size() >= kMaxSubIds) return std::nullopt;
        ids.push_back(static_cast<std::uint32_t>(arc));
        arc = 0;
        arcBytes = 0;
    }
    if (arcBytes != 0) return std::nullopt;  // the last arc is cut
    return ids;
}

void BerWriter::header(std::uint8_t tagByte, std::size_t length) {
    out_.push_back(tagByte);
    if (length < 0x80) {
        out_.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    std::uint8_t bytes[4];
    std::size_t n = 0;
    // Bytes are gathered low first and written in reverse: 300 is gathered as 2C 01 and goes out
    // as 82 01 2C.
    for (std::size_t l = length; l; l >>= 8) bytes[n++] = static_cast<std::uint8_t>(l);
    out_.push_back(static_cast<std::uint8_t>(0x80 | n));
    while (n) out_.push_back(bytes[--n]);
}

void BerWriter::integer(std::int64_t v, std::uint8_t tagByte) {
    std::uint8_t bytes[9];
    std::size_t n = 0;
    // Minimal two's complement: drop leading bytes that only repeat the sign.
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes[n++] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> shift);
    std::size_t start = 0;
    // A byte is dropped only if the next one still shows the same sign: 128 stays 00 80, while
    // -128 becomes 80. At least one byte remains, so 0 is written as 00.
    while (start + 1 < n && ((bytes[start] == 0x00 && !(bytes[start + 1] & 0x80)) ||
                             (bytes[start] == 0xFF && (bytes[start + 1] & 0x80))))
        ++start;
    header(tagByte, n - start);
    out_.insert(out_.end(), bytes + start, bytes + n);
}

void BerWriter::unsignedValue(std::uint32_t v, std::uint8_t tagByte) {
    // Widening first keeps the value positive, so FFFFFFFF gets a leading zero and takes five
    // bytes.
    integer(static_cast<std::int64_t>(v), tagByte);
}

void BerWriter::octets(std::span<const std::uint8_t> bytes, std::uint8_t tagByte) {
    header(tagByte, bytes.size());
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void BerWriter::null() {
    header(tag::kNull, 0);
}

// All refusals come before the first byte is written, so false leaves the buffer unchanged.
bool BerWriter::objectId(std::span<const std::uint32_t> ids) {
    if (ids.size() < 2 || ids[0] > 2 || (ids[0] < 2 && ids[1] > 39)) return false;
    // Keeps 2 * 40 + ids[1] within the 32 bits that arc() takes.
    if (ids[0] == 2 && ids[1] > UINT32_MAX - 80) return false;
    std::uint8_t encoded[kMaxSubIds * 5 + 5];
    std::size_t n = 0;
    // Splits from the low end and writes from the high end: 300 becomes 82 2C. The do loop gives a
    // zero arc its one byte.
    auto arc = [&](std::uint32_t value) {
        std::uint8_t groups[5];
        std::size_t g = 0;
        do {
            groups[g++] = value & 0x7F;
            value >>= 7;
        } while (value);
        while (g > 1) encoded[n++] = groups[--g] | 0x80;
        encoded[n++] = groups[0];
    };
    if (ids.size() > kMaxSubIds) return false;
    arc(ids[0] * 40 + ids[1]);
    for (std::size_t i = 2; i < ids.size(); ++i) arc(ids[i]);
    header(tag::kObjectId, n);
    out_.insert(out_.end(), encoded, encoded + n);
    return true;
}

void BerWriter::open(std::uint8_t tagByte) {
    out_.push_back(tagByte);
    // Remembers where the length begins; the content follows the reserved bytes.
    open_.push_back(out_.size());
    out_.resize(out_.size() + kReservedLengthBytes);
}

void BerWriter::close() {
    assert(!open_.empty());
    std::size_t at = open_.back();
    open_.pop_back();
    std::size_t length = out_.size() - at - kReservedLengthBytes;
    // Shrink the reserved length to its shortest form and move the content up.
    std::uint8_t lengthBytes[kReservedLengthBytes];
    std::size_t n = 0;
    if (length < 0x80) {
        lengthBytes[n++] = static_cast<std::uint8_t>(length);
    } else {
        std::uint8_t tmp[4];
        std::size_t k = 0;
        for (std::size_t l = length; l; l >>= 8) tmp[k++] = static_cast<std::uint8_t>(l);
        lengthBytes[n++] = static_cast<std::uint8_t>(0x80 | k);
        while (k) lengthBytes[n++] = tmp[--k];
    }
    std::copy(lengthBytes, lengthBytes + n, out_.begin() + static_cast<std::ptrdiff_t>(at));
    // Only bytes behind this element's length move, so the offsets of the outer elements still
    // open stay valid.
    out_.erase(out_.begin() + static_cast<std::ptrdiff_t>(at + n),
               out_.begin() + static_cast<std::ptrdiff_t>(at + kReservedLengthBytes));
}

std::vector<std::uint8_t> BerWriter::take() {
    // Every open() needs its close() before this; an open element would still hold its reserved
    // bytes instead of a length.
    assert(open_.empty());
    return std::move(out_);
}

}  // namespace veltrx::snmp
