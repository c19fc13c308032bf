// veltrx topology: a client of the topology server, as the suite's programs are.
#pragma once

#include <string>
#include <vector>

namespace veltrx::cli {

int runTopologyCommand(const std::vector<std::string>& args);

}  // namespace veltrx::cli
