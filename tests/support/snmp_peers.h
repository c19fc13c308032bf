// Real SNMP daemons as test peers, unpacked into the build folder: snmpd and snmptrapd on
// free loopback ports, each with a configuration of the test's own.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace veltrx::testing {

// A UDP port on loopback that was free a moment ago.
inline std::uint16_t freeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The daemons lie in peers/ of the build folder, beside bin/.
inline std::filesystem::path peerProgram(const char* package, const char* program) {
    const char* bin = std::getenv("TRELLANOR_BIN");
    return std::filesystem::path(bin ? bin : "bin").parent_path() / "peers" / package / "usr/sbin" /
           program;
}

// A daemon started in the foreground with its output in a log file; stopped on destruction.
class PeerDaemon {
  public:
    PeerDaemon() = default;
    PeerDaemon(const PeerDaemon&) = delete;
    PeerDaemon& operator=(const PeerDaemon&) = delete;
    ~PeerDaemon() { stop(); }

    bool start(const std::filesystem::path& program, std::vector<std::string> args,
               const std::filesystem::path& folder) {
        folder_ = folder;
        std::filesystem::create_directories(folder);
        log_ = folder / "log";
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string persistent = "SNMP_PERSISTENT_DIR=" + (folder / "persist").string();
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.push_back(persistent.data());
        env.push_back(nullptr);
        int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = 0;
        return pid_ > 0;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    std::string log() const {
        std::ifstream in(log_);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    pid_t pid_ = 0;
    std::filesystem::path folder_, log_;
};

// snmpd on 127.0.0.1:port with communities public (read) and private (write), and a
// 2,000-line table (nsExtendOutLine."big".1 to .2000).
class Snmpd {
  public:
    explicit Snmpd(const std::filesystem::path& folder, const std::string& extra = {},
                   const std::vector<std::string>& moreArgs = {}) {
        port_ = freeUdpPort();
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "snmpd.conf")
            << "agentaddress udp:127.0.0.1:" << port_ << "\n"
            << "rocommunity public 127.0.0.1\nrwcommunity private 127.0.0.1\n"
            << "extend big /usr/bin/seq 1 2000\n"
            << extra;
        auto program = peerProgram("snmpd", "snmpd");
        std::vector<std::string> args{
            "-f", "-Lo", "-C", "-c", (folder / "snmpd.conf").string(), "-M", "/dev/null"};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        available_ = std::filesystem::exists(program) && daemon_.start(program, args, folder);
        if (available_) available_ = waitReady();
    }
    bool available() const { return available_; }
    std::uint16_t port() const { return port_; }
    std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return daemon_.log(); }

  private:
    // Ready once snmpget reads sysUpTime.
    bool waitReady() {
        for (int i = 0; i < 100; ++i) {
            std::string cmd = "snmpget -v1 -c public -r0 -t0.2 " + endpoint() +
                              " 1.3.6.1.2.1.1.3.0 >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::uint16_t port_ = 0;
    bool available_ = false;
    PeerDaemon daemon_;
};

// snmpd playing a switch through the test's own pass_persist agent (switch_agent, beside
// the tests): 24 ports on interfaces 100001 to 100024 (port 13 names none), 500 stations
// in its forwarding and ARP tables (the last without ARP entry), and a table under
// 1.3.6.1.4.1.32473.7.1 of three rows whose instances are two sub-ids too long. snmpd's
// own interfaces and IP groups stand aside.
class SwitchSnmpd : public Snmpd {
  public:
    explicit SwitchSnmpd(const std::filesystem::path& folder)
        : Snmpd(folder, passLines(folder), {"-I", "-ifTable,ifXTable,interfaces,ifNumber,ip"}) {}
    static constexpr int kPorts = 24, kStations = 500, kPortWithoutInterface = 13;
    static constexpr std::uint32_t kFirstInterface = 100001;
    // The port of station k (0 to 499) and its MAC 02:00:00:01:hi:lo.
    static int portOf(int k) { return k % kPorts + 1; }

  private:
    // snmpd splits a pass_persist line at blanks, so the agent is named by a link in the
    // daemon's own folder: the build folder's path may hold a blank.
    static std::string passLines(const std::filesystem::path& folder) {
        const char* bin = std::getenv("TRELLANOR_BIN");
        std::filesystem::path program = std::filesystem::path(bin ? bin : "bin") / "switch_agent";
        std::filesystem::path agent = folder / "switch_agent";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::remove(agent, ec);
        std::filesystem::create_symlink(std::filesystem::absolute(program, ec), agent, ec);
        std::string out;
        for (const char* subtree :
             {".1.3.6.1.2.1.2", ".1.3.6.1.2.1.17", ".1.3.6.1.2.1.4.22", ".1.3.6.1.4.1.32473.7"})
            out += std::string("pass_persist ") + subtree + " " + agent.string() + " " + subtree +
                   "\n";
        return out;
    }
};

// A word for the shell, whatever it holds (blanks in a path above all).
inline std::string shellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a command and gives what it printed.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace veltrx::testing
