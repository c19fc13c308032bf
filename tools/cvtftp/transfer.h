// One TFTP transfer by libcurl: a get lands in a temporary file beside the local name and
// takes that name only when it is whole; a put reads the local file as it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/cvtftp/command.h"

namespace veltrx::cvtftp {

struct Result {
    Outcome outcome = Outcome::Done;
    std::string why;  // for the user, when it failed
    Refusal refusal = Refusal::None;
};

// progress: bytes moved so far, called as they grow.
Result runTransfer(const Request& request, std::uint16_t port,
                   const std::function<void(std::uint64_t)>& progress);

}  // namespace veltrx::cvtftp
