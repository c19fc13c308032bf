// A display for window tests: Xvfb on the first free display number (from
// TRELLANOR_XVFB_FROM when set, so that a shared machine keeps tests to a range),
// started once a test process and ended with it, with a screen of TRELLANOR_XVFB_SCREEN
// ("1366x768") when set. Tests skip when Xvfb is not installed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrx::testing {

class XvfbServer {
  public:
    // DISPLAY set to a running server; false when there is none to start.
    static bool ensure() {
        static XvfbServer server;
        return server.display_ >= 0;
    }
    // The program on PATH, or empty.
    static std::string onPath(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        for (std::size_t at = 0; at <= dirs.size();) {
            std::size_t end = dirs.find(':', at);
            if (end == std::string::npos) end = dirs.size();
            std::filesystem::path p = std::filesystem::path(dirs.substr(at, end - at)) / name;
            if (::access(p.c_str(), X_OK) == 0) return p.string();
            at = end + 1;
        }
        return {};
    }

  private:
    XvfbServer() {
        std::string xvfb = onPath("Xvfb");
        if (xvfb.empty()) return;
        const char* from = std::getenv("TRELLANOR_XVFB_FROM");
        // Servers that start at the same moment take the same display and all but one
        // fail: tests of other processes start theirs one at a time. The lock is taken on
        // the server's program, which every test process shares and nobody has to remove.
        int lock = ::open(xvfb.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        if (!from) {
            start(xvfb, "");  // the server takes the first free display itself
        } else {
            // Given a display, the server does not move on from a busy one: find one.
            for (int n = std::atoi(from); n < std::atoi(from) + kDisplays && display_ < 0; ++n)
                if (!std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                    start(xvfb, ":" + std::to_string(n));
        }
        if (lock >= 0) ::close(lock);
    }
    void start(const std::string& xvfb, const std::string& display) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the test process
            ::close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            const char* size = std::getenv("TRELLANOR_XVFB_SCREEN");
            std::string screen = std::string(size && *size ? size : "1280x800") + "x24";
            // -displayfd: the server writes its display number there once it is ready.
            std::vector<const char*> args{xvfb.c_str()};
            if (!display.empty()) args.push_back(display.c_str());
            for (const char* a : {"-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                                  "-screen", "0", screen.c_str()})
                args.push_back(a);
            args.push_back(nullptr);
            ::execv(xvfb.c_str(), const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
            return;
        }
        display_ = std::atoi(number.c_str());
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    static constexpr int kDisplays = 32;
    pid_t pid_ = 0;
    int display_ = -1;  // display 0 is a display like any other
};

}  // namespace veltrx::testing
