// TFTP (RFC 1350, octet mode) for the lab's devices: a server that serves a device's files
// from a store of its own, and clients that send a file to or fetch one from a host's
// server, all over UDP on the device's own address. Every transfer has a socket of its
// own (its transfer id); the lab polls the descriptors and calls tick for time-outs.
#pragma once

#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/bytes.h"

namespace veltrx::lab::tftp {

using Clock = std::chrono::steady_clock;

enum class Opcode : std::uint16_t { Rrq = 1, Wrq = 2, Data = 3, Ack = 4, Error = 5 };

// Error codes of an ERROR packet.
enum class ErrorCode : std::uint16_t {
    Undefined = 0,
    NotFound = 1,
    AccessViolation = 2,
    DiskFull = 3,
    IllegalOperation = 4,
    UnknownTid = 5,
    FileExists = 6,
};

constexpr std::size_t kBlockSize = 512;
constexpr int kRetries = 5;
constexpr std::chrono::milliseconds kRetransmit{1000};

struct Packet {
    Opcode op = Opcode::Error;
    std::string file;                        // Rrq, Wrq
    std::string mode;                        // Rrq, Wrq
    std::uint16_t block = 0;                 // Data, Ack
    std::vector<std::uint8_t> data;          // Data
    ErrorCode error = ErrorCode::Undefined;  // Error
    std::string message;                     // Error
};

// nullopt for a packet that is not TFTP (unknown opcode, unterminated text, short).
std::optional<Packet> parse(ByteView bytes);
std::vector<std::uint8_t> request(Opcode op, const std::string& file);
std::vector<std::uint8_t> data(std::uint16_t block, ByteView bytes);
std::vector<std::uint8_t> ack(std::uint16_t block);
std::vector<std::uint8_t> error(ErrorCode code, const std::string& message);

// What a server serves. The texts given back are the ERROR packets' messages.
struct Store {
    // False: the service is switched off, and requests get an access violation.
    std::function<bool()> open = [] { return true; };
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& file, ErrorCode&,
                                                           std::string& why)>
        read;
    // A write request, before any data: may it go on?
    std::function<bool(const std::string& file, ErrorCode&, std::string& why)> mayWrite;
    // The whole file arrived.
    std::function<void(const std::string& file, std::vector<std::uint8_t> bytes)> written;
};

// Ends a client transfer: ok, or why not; a get hands its bytes.
using Done = std::function<void(bool ok, std::vector<std::uint8_t> bytes, const std::string& why)>;

class Endpoint {
  public:
    explicit Endpoint(std::array<std::uint8_t, 4> address);
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    // Serves the store on this port (0: a free one); an error text on failure.
    std::string serve(std::uint16_t port, Store store);
    std::uint16_t port() const { return port_; }
    void stop();

    // Client transfers to a host's server (loopback only); false when none could start.
    bool put(const sockaddr_in& server, const std::string& file, std::vector<std::uint8_t> bytes,
             Done done);
    bool get(const sockaddr_in& server, const std::string& file, Done done);

    // What the lab polls.
    void descriptors(std::vector<int>& out) const;
    void ready(int fd);
    std::optional<Clock::time_point> due() const;
    void tick(Clock::time_point now);
    std::size_t transfers() const { return transfers_.size(); }

  private:
    struct Transfer;
    void serveRequest(const sockaddr_in& from, const Packet& p);
    std::unique_ptr<Transfer> open(const sockaddr_in& peer);
    void finish(Transfer& t, bool ok, const std::string& why);

    std::array<std::uint8_t, 4> address_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    Store store_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace veltrx::lab::tftp
