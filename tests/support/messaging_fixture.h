// Test support for messaging: a private home per test, messaging opened in it, a failure
// for every tracked block that leaks, and helper processes to talk to.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "tests/support/scratch_folder.h"

extern char** environ;

namespace veltrx::testing {

// Fails the running test once for each tracked block that was never freed, at the line
// that allocated it.
inline void expectNoTrackedLeaks() {
    for (const TrackedLeak& leak : trackedLeaks())
        ADD_FAILURE_AT(leak.file.c_str(), leak.line)
            << "tracked block " << raw(leak.handle) << " of " << leak.size
            << " bytes was never freed";
}

// A fresh folder used as VELTRX_HOME while the object lives.
class TempHome {
  public:
    TempHome() { ::setenv("VELTRX_HOME", folder_.path().c_str(), 1); }
    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    ScratchFolder folder_;
};

// Messaging open in a private home; tracked leaks fail the test.
class MessagingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::optional<std::string> error = openMessaging();
        ASSERT_FALSE(error) << *error;
    }
    void TearDown() override {
        expectNoTrackedLeaks();
        setClock(nullptr);
        closeMessaging();
    }
    // A deadline n ms ahead on the current clock.
    static std::uint64_t in(std::uint64_t ms) { return currentClock().nowMs() + ms; }
    TempHome home_;
};

// A helper process with its standard output piped back, killed when the object ends.
class Peer {
  public:
    Peer(const std::vector<std::string>& args, const std::string& home = {}) {
        const char* bin = std::getenv("TRELLANOR_BIN");
        std::string program = std::string(bin ? bin : ".") + "/messaging_peer";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, 12) != "VELTRX_HOME=") env.emplace_back(*e);
        env.push_back("VELTRX_HOME=" +
                      (home.empty() ? std::string(std::getenv("VELTRX_HOME")) : home));
        std::vector<char*> argv{program.data()}, envp;
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
            pid_ = pid;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~Peer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
        if (out_ >= 0) ::close(out_);
    }
    pid_t pid() const { return pid_; }
    // The next line of its output, "" when none comes within timeoutMs.
    std::string line(int timeoutMs = 20000) {
        for (;;) {
            if (std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return {};
            char chunk[256];
            ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Kills it with SIGKILL and waits for it, so that it is gone (not a zombie).
    void kill9() {
        ::kill(pid_, SIGKILL);
        reap();
    }
    // Its exit status after it ends by itself.
    int wait() { return reap(); }

  private:
    int reap() {
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid_ = 0;
    int out_ = -1;
    std::string buffer_;
};

}  // namespace veltrx::testing
