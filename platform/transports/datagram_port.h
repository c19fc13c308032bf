// A UDP socket whose datagrams the loop reads as they come; each one queued here and
// announced to the translator window with one notice.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/messaging/handles.h"

namespace veltrx::transport {

struct Datagram {
    std::vector<std::uint8_t> bytes;
    sockaddr_in from{};
};

class DatagramPort {
  public:
    DatagramPort() = default;
    DatagramPort(const DatagramPort&) = delete;
    DatagramPort& operator=(const DatagramPort&) = delete;
    ~DatagramPort();

    // Binds address:port (port 0: any free one) with a large receive buffer; the error text
    // on failure. shared: other sockets may bind the same port on other local addresses.
    std::optional<std::string> open(std::uint32_t address, std::uint16_t port, bool shared = false);
    // From now on each datagram read is announced with notice to window.
    bool announce(HWND window, UINT notice);
    void close();

    bool sendTo(std::uint32_t address, std::uint16_t port, const std::uint8_t* bytes,
                std::size_t length);
    // The oldest waiting datagram, if any.
    std::optional<Datagram> take();
    int descriptor() const { return fd_; }
    std::uint64_t dropped() const { return dropped_; }

  private:
    void readOne();
    int fd_ = -1;
    HWND window_ = kNoWindow;
    UINT notice_ = 0;
    std::deque<Datagram> queue_;
    std::uint64_t dropped_ = 0;
};

// Host-order IPv4 of 4 address bytes a.b.c.d.
std::uint32_t ipv4Of(const std::uint8_t* ip4);

}  // namespace veltrx::transport
