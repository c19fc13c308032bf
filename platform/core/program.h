// What every program of the suite does first: answer an exact --help or --version
// without a display, before anything else sees the command line.
#pragma once

#include <optional>
#include <string_view>

namespace veltrx {

std::string_view suiteVersion();

// When the only argument is --help or --version, prints the answer and gives the exit
// code; otherwise nullopt and the program goes on with its own switches.
std::optional<int> answerHelpOrVersion(int argc, char** argv, std::string_view program,
                                       std::string_view help);

}  // namespace veltrx
