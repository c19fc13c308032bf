// Text helpers: the one compiler-checked printf-style formatter, and case-blind compares.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx {

std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool equalsNoCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
std::string_view trim(std::string_view s);
// Splits on any of the separator characters, dropping empty tokens.
std::vector<std::string> splitTokens(std::string_view s, std::string_view separators);
// Device text is bytes: this gives a copy fit for one display line (controls become
// blanks, bytes that are not UTF-8 become U+FFFD).
std::string printable(std::string_view bytes);
// The text of a fixed char field: up to its first NUL, or the whole field when it has none.
template <std::size_t N>
std::string_view textOf(const char (&field)[N]) {
    return {field, ::strnlen(field, N)};
}

// The leading numbers of a text as "%d %d ..." reads them: blanks, a sign and digits
// each. The count read (at most out.size()); the rest of out is left as it was.
std::size_t scanNumbers(std::string_view text, std::span<int> out);
// "r g b" as a colour number 0x00BBGGRR, each part clamped to 0..255; nullopt when the
// text does not start with three numbers.
std::optional<std::uint32_t> parseRgb(std::string_view text);

}  // namespace veltrx
