/*
 * Moves UDP datagrams between a non-blocking socket and a queue in memory. Once announce has
 * registered the descriptor, the loop calls readOne when the socket is readable; it queues one
 * datagram and posts a notice, and the window then collects it with take. open must come before
 * announce, which watches the descriptor that open made. Addresses and ports are in host order at
 * this interface, except in Datagram::from, which stays as the socket filled it in.
 */
#include "platform/transports/datagram_port.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/text.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"

namespace veltrx::transport {
namespace {

// 4 MiB, asked of the system, which may grant less; the result is not checked because a smaller
// buffer still works.
constexpr int kReceiveBuffer = 4 << 20;
// More than the largest UDP payload over IPv4, 65507 bytes, so recvfrom does not truncate.
constexpr std::size_t kMaxDatagram = 65536;
// Beyond this many unread datagrams new ones are dropped (and counted).
constexpr std::size_t kMaxQueued = 65536;

}  // namespace

std::uint32_t ipv4Of(const std::uint8_t* ip4) {
    return std::uint32_t{ip4[0]} << 24 | std::uint32_t{ip4[1]} << 16 | std::uint32_t{ip4[2]} << 8 |
           ip4[3];
}

DatagramPort::~DatagramPort() {
    close();
}

std::optional<std::string> DatagramPort::open(std::uint32_t address, std::uint16_t port,
                                              bool shared) {
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return strprintf("cannot make a UDP socket: %s", std::strerror(errno));
    int size = kReceiveBuffer;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    if (shared) {
        // Has effect only when set before bind.
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    local.sin_port = htons(port);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        // Copied before close(), whose system calls may overwrite errno.
        std::string reason = std::strerror(errno);
        close();
        char text[INET_ADDRSTRLEN];
        in_addr a{htonl(address)};
        ::inet_ntop(AF_INET, &a, text, sizeof text);
        return strprintf("cannot bind UDP %s:%u: %s", text, port, reason.c_str());
    }
    return std::nullopt;
}

bool DatagramPort::announce(HWND window, UINT notice) {
    window_ = window;
    notice_ = notice;
    // The loop's wait is level-triggered: one datagram is read each time it reports the
    // socket readable, so that a reply costs one wait and one read.
    return watchDescriptor(fd_, [this] { readOne(); });
}

void DatagramPort::close() {
    if (fd_ < 0) return;
    // The watch goes before the descriptor is closed, because the system may give the same number
    // to the next file opened, and the loop would then report that one here.
    unwatchDescriptor(fd_);
    ::close(fd_);
    fd_ = -1;
    queue_.clear();
}

void DatagramPort::readOne() {
    // One buffer serves all ports, so they must be read from a single thread.
    static std::uint8_t buffer[kMaxDatagram];
    for (;;) {
        Datagram d;
        socklen_t length = sizeof d.from;
        ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&d.from),
                               &length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: nothing waits
        }
        // The datagram has already left the socket here, so it is lost; it is counted and no
        // notice is posted.
        if (queue_.size() >= kMaxQueued) {
            ++dropped_;
            return;
        }
        d.bytes.assign(buffer, buffer + n);
        queue_.push_back(std::move(d));
        // Posted after the datagram is queued, so that the notice does not arrive ahead of it.
        if (window_ != kNoWindow) PostMessage(window_, notice_, 0, 0);
        return;
    }
}

bool DatagramPort::sendTo(std::uint32_t address, std::uint16_t port, const std::uint8_t* bytes,
                          std::size_t length) {
    if (fd_ < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    for (;;) {
        ssize_t n = ::sendto(fd_, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (n >= 0) return static_cast<std::size_t>(n) == length;
        if (errno != EINTR) return false;
    }
}

std::optional<Datagram> DatagramPort::take() {
    if (queue_.empty()) {
        // This read posts a notice too, though its datagram is handed out at once. A window may
        // therefore get a notice and find nothing waiting, and must accept nullopt.
        if (fd_ >= 0) readOne();  // a reader that came before the loop did
        if (queue_.empty()) return std::nullopt;
    }
    Datagram d = std::move(queue_.front());
    queue_.pop_front();
    return d;
}

}  // namespace veltrx::transport
