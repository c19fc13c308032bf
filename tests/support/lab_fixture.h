// The lab started for a test: its own network description, a free port, and its command
// input, so that a test can set faults and values while it runs.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace veltrx::testing {

class LabProcess {
  public:
    // description: the text of the network file; the home is VELTRX_HOME's.
    // extra: more of the lab's switches ("--tftp-root", DIR).
    bool start(const std::filesystem::path& folder, const std::string& description,
               std::vector<std::string> extra = {}) {
        std::filesystem::create_directories(folder);
        auto file = folder / "LAB.INI";
        std::ofstream(file) << description;
        const char* bin = std::getenv("TRELLANOR_BIN");
        std::string lab = std::string(bin ? bin : "bin") + "/lab";
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<std::string> args{lab, "--network", file.string(), "--port", "0"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(lab.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = ::fdopen(in[1], "w");
        output_ = ::fdopen(out[0], "r");
        char line[256];
        while (output_ && std::fgets(line, sizeof line, output_)) {
            std::sscanf(line, "tftp %hu", &tftpPort_);
            std::sscanf(line, "host-tftp %hu", &hostTftpPort_);
            if (std::sscanf(line, "listening %hu", &port_) == 1) return true;
        }
        return false;
    }
    // A command and its one-line answer.
    std::string command(const std::string& text) {
        std::fprintf(input_, "%s\n", text.c_str());
        std::fflush(input_);
        char line[256] = {};
        if (!std::fgets(line, sizeof line, output_)) return {};
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    std::uint16_t port() const { return port_; }
    // The TFTP port of the devices that serve it; 0 when none does.
    std::uint16_t tftpPort() const { return tftpPort_; }
    // The host's TFTP server of --tftp-root; 0 without one.
    std::uint16_t hostTftpPort() const { return hostTftpPort_; }
    // Quits the lab and waits until it has ended.
    void stop() {
        if (input_) {
            std::fprintf(input_, "quit\n");
            std::fclose(input_);
            input_ = nullptr;
        }
        if (output_) std::fclose(output_);
        output_ = nullptr;
        if (pid_ > 0) {
            int status;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = 0;
    }
    ~LabProcess() { stop(); }

  private:
    pid_t pid_ = 0;
    std::FILE* input_ = nullptr;
    std::FILE* output_ = nullptr;
    std::uint16_t port_ = 0;
    std::uint16_t tftpPort_ = 0;
    std::uint16_t hostTftpPort_ = 0;
};

}  // namespace veltrx::testing
