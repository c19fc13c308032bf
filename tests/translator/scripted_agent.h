// An SNMP agent for tests whose every answer a test decides: lost, late, repeated, cut or
// garbled. It runs on its own thread and a loopback port, and speaks only through UDP.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/snmp/message.h"

namespace veltrx::testing {

// Answers UDP datagrams on a loopback port from a script, so that a test decides what each request
// gets back. A thread of the object's own decodes a datagram, calls the script with the request
// and its running count, and queues the answers until their delay has passed. An empty list from
// the script means silence, and several entries mean several datagrams. The script runs on that
// thread, so state it shares with the test needs its own locking; the request count is atomic for
// that reason.
struct Answer {
    std::vector<std::uint8_t> bytes;
    int delayMs = 0;
    // Sent from another socket on this loopback address (host order) instead of the
    // agent's own: someone else answering.
    std::uint32_t from = 0;
};

class ScriptedAgent {
  public:
    using Script = std::function<std::vector<Answer>(const snmp::Message& request, int count)>;

    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
    // thread starts last because serve() uses the socket at once.
    explicit ScriptedAgent(Script script) : script_(std::move(script)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread must have ended before the socket closes, as it may still be polling it. Answers
    // that are not yet due are dropped.
    ~ScriptedAgent() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    int requests() const { return count_; }

    // The response that a well-behaved agent would give.
    static snmp::Message responseTo(const snmp::Message& request) {
        snmp::Message m = request;
        m.pdu.type = snmp::PduType::GetResponse;
        return m;
    }
    static std::vector<std::uint8_t> bytes(const snmp::Message& m) { return *snmp::encode(m); }

  private:
    void serve() {
        struct Later {
            std::chrono::steady_clock::time_point due;
            sockaddr_in to;
            Answer answer;
        };
        std::vector<Later> later;
        while (!stop_) {
            // The 10 ms limit lets the loop notice stop_ and late answers while nothing arrives.
            // An answer with delayMs 50 leaves on the first pass at or after 50 ms.
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 10);
            auto now = std::chrono::steady_clock::now();
            for (auto it = later.begin(); it != later.end();) {
                if (it->due <= now) {
                    send(it->answer, it->to);
                    it = later.erase(it);
                } else {
                    ++it;
                }
            }
            // This check comes after the queue is served, so a quiet socket does not hold back
            // answers that are due.
            if (!(p.revents & POLLIN)) continue;
            std::uint8_t buffer[4096];
            sockaddr_in from{};
            socklen_t n = sizeof from;
            ssize_t got =
                ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got <= 0) continue;
            auto request = snmp::decode(ByteView(buffer, static_cast<std::size_t>(got)));
            if (!request) continue;
            // The first decoded request has count 1; datagrams that fail to decode are not
            // counted.
            for (Answer& a : script_(*request, ++count_))
                later.push_back({now + std::chrono::milliseconds(a.delayMs), from, std::move(a)});
        }
    }
    void send(const Answer& a, const sockaddr_in& to) {
        int fd = fd_;
        if (a.from != 0) {
            fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in own{};
            own.sin_family = AF_INET;
            own.sin_addr.s_addr = htonl(a.from);
            ::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own);
        }
        ::sendto(fd, a.bytes.data(), a.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
        if (fd != fd_) ::close(fd);
    }
    Script script_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::thread thread_;
};

}  // namespace veltrx::testing
