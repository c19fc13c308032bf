// The rules for names: router file names, the 8.3 names proposed for saving on this
// machine, and the start-up command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrx::dravole {

constexpr std::size_t kRouterNameMax = 15;

// 0 when the name passes, else the string id of the first rule it breaks: empty (402),
// 16 characters or more (404), first character not a letter (401), a later character
// other than a letter, digit, '_' or '.' (403). With wildcards allowed, '*' and '?' count
// as letters, so that a pattern can name files but add no words to a command.
int iCheckRouterName(std::string_view name, bool wildcards = false);
bool hasWildcards(std::string_view name);

// 0 a valid 8.3 name; 1 a name of 13 or more characters whose part before the '.' has 9
// or more; 2 a name without '.' of 9 or more characters; 3 an extension longer than 3.
int iCheckDosName(std::string_view name);
// The name shortened by those rules until it passes.
std::string shortenDosName(std::string_view name);
// A file name that stays inside a folder: the part after the last '/' or '\\', and no
// "." or ".."; empty when nothing is left.
std::string safeLocalName(std::string_view name);
// The router name proposed for a local file: its name, at most 15 characters, lower case.
std::string proposedRouterName(const std::filesystem::path& local);

struct CommandLine {
    std::string address;
    std::string community;
    std::string timeout;  // /t: kept, not used
};
// "/a ADDRESS /c COMMUNITY [/t N]", lower-cased; nullopt when the address or the
// community is missing or the address is not a dotted IPv4 text.
std::optional<CommandLine> bParseCmdLine(std::string_view line);
bool bIsDottedQuad(std::string_view text);

}  // namespace veltrx::dravole
