// veltrx shutdown: the suite-wide shutdown broadcast, and a wait for the programs to end.
#pragma once

#include <string>
#include <vector>

namespace veltrx::cli {

int runShutdownCommand(const std::vector<std::string>& args);

}  // namespace veltrx::cli
