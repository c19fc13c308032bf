// A pop-up request: the device launch command line of KESTOVA parsed into TBLPOPUPREQ,
// the record that a later instance hands to the first one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/core/switches.h"
#include "services/mib/records.h"

namespace veltrx::kestova {

constexpr std::size_t kTitleLimit = 26;
constexpr std::size_t kGroupLimit = 28;
constexpr std::size_t kCommunityLimit = 25;

struct TBLPOPUPREQ {
    LeUint16 wRequest;                   // -c, hexadecimal
    NETADDRESS naDevice;                 // -n
    FixedText<kTitleLimit + 1> szTitle;  // filled by the receiver
    FixedText<kGroupLimit + 1> szGroup;  // "/"
    LeInt16 nTimeout;                    // -t, seconds; 0 not given
    FixedText<26> szReadCommunity;       // -r
    FixedText<28> szWriteCommunity;      // -w (at most 25 characters)
    INSTANCEBLOCK ibStart;               // -I, -s, -p; else all zero
    INSTANCEBLOCK ibEnd;                 // -I, -s, -p; else all high
    std::uint8_t unused[16];
};
static_assert(sizeof(TBLPOPUPREQ) == 245 && alignof(TBLPOPUPREQ) == 1);
static_assert(offsetof(TBLPOPUPREQ, szTitle) == 13 && offsetof(TBLPOPUPREQ, nTimeout) == 69 &&
              offsetof(TBLPOPUPREQ, szWriteCommunity) == 97 && offsetof(TBLPOPUPREQ, ibEnd) == 177);

enum SwitchId : int {
    SW_ADDRESS = 1,
    SW_REQUEST = 2,
    SW_GROUP = 3,
    SW_READ = 4,
    SW_WRITE = 5,
    SW_TIMEOUT = 6,
    SW_SLOT = 7,
    SW_PORT = 8,
    SW_INTERFACE = 9,
};

extern const std::array<CMDSWITCH, 9> kSwitches;

// A request with nothing given: zero, and the end instance that covers the whole table.
TBLPOPUPREQ preparedRequest();

// Stores one switch value; false (with the switch for the message) when it does not fit.
bool vSetCmdOption(std::string_view value, int id, TBLPOPUPREQ& request);

enum class ParseResult {
    Ok,
    NoAddress,  // message 3
    NoGroup,    // message 4
    TooLong,    // message 7, with the switch
};
struct ParseOutcome {
    ParseResult result = ParseResult::Ok;
    std::string switchText;  // the value that was too long
};

// Parses a command line into a prepared request and takes what it lacks (communities,
// timeout) from the device database. No message is shown: bParseCmdLine does that.
ParseOutcome parseCommandLine(std::string_view line, TBLPOPUPREQ& request);
// As above, with the message of a failure shown; TRUE when the request is complete.
bool bParseCmdLine(std::string_view line, TBLPOPUPREQ& request);

// A request received from another process: its texts are terminated within their
// fields and no longer than their limits.
bool isWellFormed(const TBLPOPUPREQ& request);

}  // namespace veltrx::kestova
