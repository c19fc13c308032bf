// Text helpers: the one compiler-checked printf-style formatter, and case-blind compares.
#pragma once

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

}  // namespace veltrx
