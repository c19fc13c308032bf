// Reading a program's switches: the command line as one text for the programs that scan
// it by their own rules, a program's switch table, switches glued to their values as
// separate arguments, and checked numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx {

// An entry of a program's switch table.
struct CMDSWITCH {
    char szSwitch[5];
    int id;
    int position = -1;  // -1 until found
    int length = 0;     // of the value; 0 until found
};

// The arguments after the program's name.
std::vector<std::string> argumentsOf(int argc, char** argv);
// The same joined by single blanks, as the line scanners below read it.
std::string joinedCommandLine(int argc, char** argv);

// A switch is found anywhere in the line, case-sensitive, also inside another switch's
// value; its value runs from right after it to the first of the stop characters or the
// end of the line. Each program keeps its own stop characters: they are its documented rule.
// The value of the first occurrence; empty when the switch is absent or has no value.
std::string_view switchValue(std::string_view line, std::string_view name, std::string_view stops);
// The values of every occurrence, in order; an occurrence without a value gives none.
std::vector<std::string_view> switchValues(std::string_view line, std::string_view name,
                                           std::string_view stops);

// An argument "-Lvalue": its letter and what follows it.
struct GluedSwitch {
    char letter;
    std::string value;
};
// The arguments that start with '-' and a letter, in order; the others are not switches.
std::vector<GluedSwitch> gluedSwitches(const std::vector<std::string>& arguments);

// The whole text as a decimal number within lo and hi; nullopt for anything else.
std::optional<long> parseNumber(std::string_view text, long lo, long hi);

}  // namespace veltrx
