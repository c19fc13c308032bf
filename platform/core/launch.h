// Starting the suite's programs and outside tools by name, always with an argument list
// and never through a shell.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx {

// "CVTFTP.EXE" -> cvtftp beside the running program, else on PATH. nullopt when neither.
std::optional<std::filesystem::path> resolveProgram(std::string_view name);

struct StartResult {
    pid_t pid = 0;      // the started process, 0 on failure
    std::string error;  // why it could not start
    explicit operator bool() const { return pid > 0; }
};

// Starts program with args (not including the program itself). The child is detached:
// it outlives its starter and leaves no zombie. Failure to find or execute the program
// is reported here, not in the child.
StartResult startProgram(std::string_view program, const std::vector<std::string>& args);

// The old single-line form: the first blank-separated token names the program, every
// further token is one argument. Returns 33 on success, 2 when the program is not found,
// and 11 when it cannot be executed, as callers of the old call test result >= 32.
unsigned winExec(std::string_view commandLine);

}  // namespace veltrx
