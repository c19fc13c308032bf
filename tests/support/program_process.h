// A program of the suite's build run by a test: started with an argument list, its
// standard error kept in a file when one is given, killed at the end unless it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"

extern char** environ;

namespace veltrx::testing {

class ProgramProcess {
  public:
    ProgramProcess(const std::string& name, std::vector<std::string> args,
                   const std::filesystem::path& errors = {}) {
        const char* bin = std::getenv("TRELLANOR_BIN");
        std::string program = std::string(bin ? bin : "bin") + "/" + name;
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errors.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT, 0600);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;
    ~ProgramProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Its exit code once it ends within ms; -1 otherwise.
    int exitCode(std::uint64_t ms) {
        int status = 0;
        bool ended = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                               currentClock().nowMs() + ms, kPollMs);
        if (!ended) return -1;
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = 0;

  private:
    static constexpr std::uint32_t kPollMs = 20;
};

}  // namespace veltrx::testing
