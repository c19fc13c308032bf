#include "platform/core/launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx {

std::optional<std::filesystem::path> resolveProgram(std::string_view name) {
    std::string base(name);
    if (base.find('/') != std::string::npos) {
        if (::access(base.c_str(), X_OK) == 0) return std::filesystem::path(base);
        return std::nullopt;
    }
    base = toLower(base);
    if (base.size() > 4 && base.ends_with(".exe")) base.resize(base.size() - 4);
    if (base.empty()) return std::nullopt;
    auto beside = programDirectory() / base;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    const char* path = std::getenv("PATH");
    for (const auto& dir : splitTokens(path ? path : "/usr/bin:/bin", ":")) {
        auto candidate = std::filesystem::path(dir) / base;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

StartResult startProgram(std::string_view program, const std::vector<std::string>& args) {
    auto path = resolveProgram(program);
    if (!path) return {0, strprintf("%.*s: program not found", int(program.size()), program.data())};

    std::vector<std::string> argvStore;
    argvStore.push_back(path->filename().string());
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string exe = path->string();

    // The grandchild runs the program. Through the pipe the middle process tells its pid
    // (or -1), then a failed exec tells its errno; a successful exec closes the pipe.
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return {0, std::strerror(errno)};
    pid_t child = ::fork();
    if (child < 0) {
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return {0, std::strerror(errno)};
    }
    if (child == 0) {
        ::close(pipefd[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) {
            [[maybe_unused]] auto w = ::write(pipefd[1], &grandchild, sizeof grandchild);
            ::_exit(0);
        }
        ::execv(exe.c_str(), argv.data());
        int e = errno;
        [[maybe_unused]] auto w = ::write(pipefd[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(pipefd[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    auto readInt = [&](int& value) {
        std::size_t got = 0;
        while (got < sizeof value) {
            ssize_t n = ::read(pipefd[0], reinterpret_cast<char*>(&value) + got, sizeof value - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got == sizeof value;
    };
    pid_t pid = -1;
    int execError = 0;
    bool gotPid = readInt(pid);
    bool failed = readInt(execError);
    ::close(pipefd[0]);
    if (!gotPid || pid <= 0) return {0, strprintf("%s: cannot start a process", exe.c_str())};
    if (failed) return {0, strprintf("%s: %s", exe.c_str(), std::strerror(execError))};
    return {pid, {}};
}

unsigned winExec(std::string_view commandLine) {
    auto tokens = splitTokens(commandLine, " \t\r\n");
    if (tokens.empty()) return 2;
    if (!resolveProgram(tokens.front())) return 2;
    std::vector<std::string> args(tokens.begin() + 1, tokens.end());
    auto result = startProgram(tokens.front(), args);
    return result ? 33 : 11;
}

}  // namespace veltrx
