// What cvtftp is asked to do: its switches and the transfer command of -c, whose words
// are read by splitCommand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx::cvtftp {

enum class Direction { Get, Put };

// Why a transfer ended; the wParam of WM_KXTFTP_DONE (0: it worked).
enum class Outcome : unsigned {
    Done = 0,
    BadCommand = 1,  // the switches or the command were not understood
    LocalFile = 2,   // the local file could not be read or written
    NoAnswer = 3,    // the router did not answer
    Refused = 4,     // the router refused the transfer (a TFTP error)
    Failed = 5,      // anything else
};

// The router's TFTP error, in the high byte of WM_KXTFTP_DONE's wParam when it refused.
enum class Refusal : unsigned {
    None = 0,
    NotFound = 1,
    AccessViolation = 2,
    DiskFull = 3,
    IllegalOperation = 4,
    UnknownTransfer = 5,
    FileExists = 6,
    NoSuchUser = 7,
};

struct Request {
    std::string host;
    double timeoutSeconds = 1.5;  // -T: how long each answer is waited for
    Direction direction = Direction::Get;
    std::string remote;  // "1a:router.cfg"
    std::string local;
    std::uint32_t window = 0;  // -P: where progress and the end are posted; 0 none
};

// The switches after the program name; nullopt with why for a wrong line.
std::optional<Request> parseRequest(const std::vector<std::string>& args, std::string& why);

}  // namespace veltrx::cvtftp
