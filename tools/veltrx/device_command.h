// veltrx device add|list|remove: the device database from the command line.
#pragma once

#include <string>
#include <vector>

namespace veltrx::cli {

// Runs "device ARGS..."; the exit code. Errors are one line on stderr.
int runDeviceCommand(const std::vector<std::string>& args);

}  // namespace veltrx::cli
