// The 16-bit handles that the suite's records carry: windows and global blocks. Each is
// its own type; 0 is none. Handles are unique across the processes of one home.
#pragma once

#include <cstdint>

namespace veltrx {

enum class HWND : std::uint16_t {};
enum class HGLOBAL : std::uint16_t {};

constexpr HWND kNoWindow{0};
constexpr HWND HWND_BROADCAST{0xFFFF};
constexpr HGLOBAL kNoBlock{0};

constexpr std::uint16_t raw(HWND h) {
    return static_cast<std::uint16_t>(h);
}
constexpr std::uint16_t raw(HGLOBAL h) {
    return static_cast<std::uint16_t>(h);
}
constexpr HWND toWindow(std::uint32_t v) {
    return HWND(static_cast<std::uint16_t>(v));
}
constexpr HGLOBAL toBlock(std::uint32_t v) {
    return HGLOBAL(static_cast<std::uint16_t>(v));
}

using UINT = std::uint32_t;    // message numbers (16 bits used)
using WPARAM = std::uint16_t;  // 16-bit word parameter
using LPARAM = std::int32_t;   // 32-bit long parameter
using LRESULT = std::int32_t;

constexpr LPARAM MAKELPARAM(std::uint16_t low, std::uint16_t high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(high) << 16 | low);
}
constexpr std::uint16_t LOWORD(LPARAM l) {
    return static_cast<std::uint16_t>(l & 0xFFFF);
}
constexpr std::uint16_t HIWORD(LPARAM l) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFF);
}

}  // namespace veltrx
