// Little-endian fields and checked byte views: the one way to read and write the
// records that cross a process, a file, a loaded library or the network.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace veltrx {

// An unaligned little-endian integer field of a record.
template <typename T>
class LeInt {
    static_assert(std::is_integral_v<T>);

  public:
    constexpr LeInt() = default;
    constexpr LeInt(T v) { set(v); }  // NOLINT: a field is assigned like its value
    constexpr T get() const {
        std::make_unsigned_t<T> u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            u |= static_cast<std::make_unsigned_t<T>>(bytes_[i]) << (8 * i);
        return static_cast<T>(u);
    }
    constexpr void set(T v) {
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes_[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    constexpr operator T() const { return get(); }  // NOLINT
    constexpr LeInt& operator=(T v) {
        set(v);
        return *this;
    }

  private:
    std::uint8_t bytes_[sizeof(T)] = {};
};

using LeInt16 = LeInt<std::int16_t>;
using LeUint16 = LeInt<std::uint16_t>;
using LeInt32 = LeInt<std::int32_t>;
using LeUint32 = LeInt<std::uint32_t>;
static_assert(sizeof(LeUint32) == 4 && alignof(LeUint32) == 1);

// An unaligned little-endian IEEE double field (the statistics records carry doubles).
class LeDouble {
  public:
    constexpr LeDouble() = default;
    constexpr LeDouble(double v) { set(v); }  // NOLINT: a field is assigned like its value
    constexpr double get() const { return std::bit_cast<double>(bits_.get()); }
    constexpr void set(double v) { bits_.set(std::bit_cast<std::uint64_t>(v)); }
    constexpr operator double() const { return get(); }  // NOLINT
    constexpr LeDouble& operator=(double v) {
        set(v);
        return *this;
    }

  private:
    LeInt<std::uint64_t> bits_;
};
static_assert(sizeof(LeDouble) == 8 && alignof(LeDouble) == 1);

// A fixed text field: bytes, NUL-padded, possibly without a terminator when full.
template <std::size_t N>
struct FixedText {
    char bytes[N] = {};
    std::string_view view() const { return {bytes, ::strnlen(bytes, N)}; }
    // Stores text cut to the field; returns false when it did not fit whole
    // (with room for a terminator when terminate is set).
    bool assign(std::string_view text, bool terminate = true) {
        std::size_t room = terminate ? N - 1 : N;
        std::size_t n = text.size() < room ? text.size() : room;
        std::memset(bytes, 0, N);
        std::memcpy(bytes, text.data(), n);
        return n == text.size();
    }
};

// A read-only view of bytes whose every read is checked against its length.
// A child view is confined to its parent's bounds.
class ByteView {
  public:
    constexpr ByteView() = default;
    constexpr ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    ByteView(std::span<const std::uint8_t> s) : data_(s.data()), size_(s.size()) {}  // NOLINT
    ByteView(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr const std::uint8_t* data() const { return data_; }
    constexpr bool fits(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    std::optional<ByteView> sub(std::size_t offset, std::size_t length) const {
        if (!fits(offset, length)) return std::nullopt;
        return ByteView(data_ + offset, length);
    }
    std::optional<ByteView> from(std::size_t offset) const {
        if (offset > size_) return std::nullopt;
        return ByteView(data_ + offset, size_ - offset);
    }
    std::optional<std::uint8_t> u8(std::size_t offset) const {
        if (!fits(offset, 1)) return std::nullopt;
        return data_[offset];
    }
    std::optional<std::uint16_t> le16(std::size_t offset) const {
        auto v = read<LeUint16>(offset);
        if (!v) return std::nullopt;
        return v->get();
    }
    std::optional<std::uint32_t> le32(std::size_t offset) const {
        auto v = read<LeUint32>(offset);
        if (!v) return std::nullopt;
        return v->get();
    }
    // A copy of a record of trivially copyable layout at offset.
    template <typename T>
    std::optional<T> read(std::size_t offset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!fits(offset, sizeof(T))) return std::nullopt;
        T t;
        std::memcpy(&t, data_ + offset, sizeof(T));
        return t;
    }
    // A pointer to a record of alignment 1 inside the view, or null when it does not fit.
    template <typename T>
    const T* record(std::size_t offset) const {
        static_assert(alignof(T) == 1 && std::is_trivially_copyable_v<T>);
        if (!fits(offset, sizeof(T))) return nullptr;
        return reinterpret_cast<const T*>(data_ + offset);
    }
    // Text up to the first NUL inside the view; nullopt when there is none.
    std::optional<std::string_view> cstring(std::size_t offset, std::size_t maxLength) const;
    std::span<const std::uint8_t> span() const { return {data_, size_}; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// A writable view with the same checks.
class MutableByteView {
  public:
    MutableByteView() = default;
    MutableByteView(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    MutableByteView(void* data, std::size_t size)
        : data_(static_cast<std::uint8_t*>(data)), size_(size) {}
    MutableByteView(std::span<std::uint8_t> s) : data_(s.data()), size_(s.size()) {}  // NOLINT

    std::size_t size() const { return size_; }
    std::uint8_t* data() const { return data_; }
    ByteView view() const { return {data_, size_}; }
    bool fits(std::size_t offset, std::size_t length) const { return view().fits(offset, length); }

    std::optional<MutableByteView> sub(std::size_t offset, std::size_t length) const {
        if (!fits(offset, length)) return std::nullopt;
        return MutableByteView(data_ + offset, length);
    }
    template <typename T>
    T* record(std::size_t offset) const {
        static_assert(alignof(T) == 1 && std::is_trivially_copyable_v<T>);
        if (!fits(offset, sizeof(T))) return nullptr;
        return reinterpret_cast<T*>(data_ + offset);
    }
    bool put(std::size_t offset, ByteView bytes) const {
        if (!fits(offset, bytes.size())) return false;
        if (bytes.size()) std::memmove(data_ + offset, bytes.data(), bytes.size());
        return true;
    }
    bool putU8(std::size_t offset, std::uint8_t v) const {
        if (!fits(offset, 1)) return false;
        data_[offset] = v;
        return true;
    }
    bool putLe16(std::size_t offset, std::uint16_t v) const {
        LeUint16 f(v);
        return put(offset, ByteView(&f, sizeof f));
    }
    bool putLe32(std::size_t offset, std::uint32_t v) const {
        LeUint32 f(v);
        return put(offset, ByteView(&f, sizeof f));
    }
    bool zero(std::size_t offset, std::size_t length) const {
        if (!fits(offset, length)) return false;
        if (length) std::memset(data_ + offset, 0, length);
        return true;
    }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace veltrx
