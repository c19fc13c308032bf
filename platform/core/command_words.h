// A command passed whole as one argument (cvtftp's -c transfer command). Its words are
// separated by blanks; a word in double quotes keeps its blanks, with \" and \\ standing
// for a quote and a backslash, so that any local path passes whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx {

// The words of a command, or nullopt for an unterminated quote.
std::optional<std::vector<std::string>> splitCommand(std::string_view text);
// One word quoted so that splitCommand gives it back whole.
std::string quoteWord(std::string_view word);

}  // namespace veltrx
