/*
 * Turns a command line into a TBLPOPUPREQ and checks such records. preparedRequest must come
 * first, as it sets the range of the table to everything; the switches then narrow it.
 * parseCommandLine applies the switches, requires an address and a group, and fills what is
 * missing from the device's access defaults. bParseCmdLine adds a message box for each kind of
 * refusal.
 */
#include "node_security/popup_request.h"

#include <cstdio>
#include <cstring>

#include "node_security/kestova_strings.h"
#include "platform/core/diagnostics.h"
#include "services/devices/karbel.h"

namespace veltrx::kestova {
namespace {

constexpr std::uint32_t kHighInteger = 0x7FFFFFFF;
constexpr std::uint16_t kHighWord = 0x7FFF;
constexpr std::size_t kHighOffsets[] = {0, 35, 39};
constexpr std::size_t kHighWordOffset = 50;
constexpr std::string_view kValueEnds = " ";  // a value keeps its hyphens: it ends at a blank

template <std::size_t N>
bool terminatedWithin(const FixedText<N>& text, std::size_t limit) {
    // strnlen gives N when there is no terminator, so such a text fails even if the limit would
    // allow it.
    std::size_t n = ::strnlen(text.bytes, N);
    return n < N && n <= limit;
}

// A community that the line left out comes from the database, and must fit as one
// from the line would; false when it does not.
template <std::size_t N>
bool fillMissing(FixedText<N>& field, const std::string& community) {
    return !field.view().empty() ||
           (community.size() <= kCommunityLimit && field.assign(community));
}

// sscanf needs a terminated text, which a view does not promise, hence the copy. out keeps its
// value when nothing can be read; its type must fit the format.
template <typename T>
bool scan(std::string_view value, const char* format, T& out) {
    std::string text(value);
    return std::sscanf(text.c_str(), format, &out) == 1;
}

}  // namespace

const std::array<CMDSWITCH, 9> kSwitches = {{
    {"-n", SW_ADDRESS, -1, 0},
    {"-c", SW_REQUEST, -1, 0},
    {"/", SW_GROUP, -1, 0},
    {"-r", SW_READ, -1, 0},
    {"-w", SW_WRITE, -1, 0},
    {"-t", SW_TIMEOUT, -1, 0},
    {"-s", SW_SLOT, -1, 0},
    {"-p", SW_PORT, -1, 0},
    {"-I", SW_INTERFACE, -1, 0},
}};

// The start of the range stays all zero and the end gets the highest values, so a request without
// -I, -s or -p covers the whole table.
TBLPOPUPREQ preparedRequest() {
    TBLPOPUPREQ r{};
    MutableByteView end(&r.ibEnd, sizeof r.ibEnd);
    std::memset(static_cast<void*>(&r.ibEnd), 0xFF, sizeof r.ibEnd);
    // Comes after the fill with 0xFF: read as signed, those bytes would be -1 and not the highest
    // value.
    for (std::size_t at : kHighOffsets) *end.record<LeUint32>(at) = kHighInteger;
    *end.record<LeUint16>(kHighWordOffset) = kHighWord;
    return r;
}

// False only for a text that is too long. A number that cannot be read leaves its field as it was
// and still gives true.
bool vSetCmdOption(std::string_view value, int id, TBLPOPUPREQ& r) {
    switch (id) {
        case SW_ADDRESS: {
            std::string text(value);
            // A bad address is cleared, so parseCommandLine later reports it as a missing one.
            if (!bParseNetAddress(&r.naDevice, text.c_str())) vClearNetAddress(&r.naDevice);
            return true;
        }
        case SW_REQUEST: {
            unsigned word = 0;
            // The word is hexadecimal: -c1F gives 31.
            if (scan(value, "%x", word)) r.wRequest = static_cast<std::uint16_t>(word);
            return true;
        }
        case SW_GROUP:
            return value.size() <= kGroupLimit && r.szGroup.assign(value);
        case SW_READ:
            return value.size() <= kCommunityLimit && r.szReadCommunity.assign(value);
        case SW_WRITE:
            return value.size() <= kCommunityLimit && r.szWriteCommunity.assign(value);
        case SW_TIMEOUT: {
            int seconds = 0;
            if (scan(value, "%d", seconds)) r.nTimeout = static_cast<std::int16_t>(seconds);
            return true;
        }
        case SW_SLOT:
        case SW_PORT: {
            int n = 0;
            // 0 means no restriction and keeps the full range; -s3 sets both ends to 3, which
            // leaves just that slot.
            if (scan(value, "%d", n) && n != 0) {
                auto low = static_cast<std::uint8_t>(n & 0xFF);
                (id == SW_SLOT ? r.ibStart.slot : r.ibStart.port) = low;
                (id == SW_SLOT ? r.ibEnd.slot : r.ibEnd.port) = low;
            }
            return true;
        }
        case SW_INTERFACE: {
            long n = -1;
            // Unlike a slot or port, interface 0 is a valid choice; negative numbers are ignored.
            if (scan(value, "%ld", n) && n >= 0) {
                r.ibStart.integer = static_cast<std::uint32_t>(n);
                r.ibEnd.integer = static_cast<std::uint32_t>(n);
            }
            return true;
        }
        default:
            return true;
    }
}

ParseOutcome parseCommandLine(std::string_view line, TBLPOPUPREQ& r) {
    for (const CMDSWITCH& s : kSwitches) {
        // An empty value counts as a switch that was not given. The table is walked in its own
        // order, so with two values too long the one listed first is reported.
        std::string_view value = switchValue(line, s.szSwitch, kValueEnds);
        if (!value.empty() && !vSetCmdOption(value, s.id, r))
            return {ParseResult::TooLong, s.szSwitch};
    }
    if (bIsNetAddressNull(&r.naDevice)) return {ParseResult::NoAddress, {}};
    if (r.szGroup.view().empty()) return {ParseResult::NoGroup, {}};
    // Looked up after the address check, as the defaults belong to that device. Without any, the
    // request stays as the line gave it.
    std::optional<AccessDefaults> access = accessDefaults(r.naDevice);
    if (!access) return {};
    if (!fillMissing(r.szReadCommunity, access->readCommunity)) return {ParseResult::TooLong, "-r"};
    if (!fillMissing(r.szWriteCommunity, access->writeCommunity))
        return {ParseResult::TooLong, "-w"};
    // 0 stands for a timeout not given, so -t0 also takes the default.
    if (r.nTimeout == 0) r.nTimeout = access->timeoutSeconds;
    return {};
}

bool bParseCmdLine(std::string_view line, TBLPOPUPREQ& r) {
    ParseOutcome o = parseCommandLine(line, r);
    switch (o.result) {
        case ParseResult::Ok:
            return true;
        case ParseResult::NoAddress:
            vShowMessage(IDS_NEEDNETADDRESS);
            return false;
        case ParseResult::NoGroup:
            vShowMessage(IDS_NOGROUPNAME);
            return false;
        case ParseResult::TooLong:
            vShowMessage(IDS_VALUETOOLONG, o.switchText);
            return false;
    }
    return false;
}

// For records that come in a block rather than from the parser: it applies the same length limits,
// and one for the title.
bool isWellFormed(const TBLPOPUPREQ& r) {
    return terminatedWithin(r.szTitle, kTitleLimit) && terminatedWithin(r.szGroup, kGroupLimit) &&
           terminatedWithin(r.szReadCommunity, kCommunityLimit) &&
           terminatedWithin(r.szWriteCommunity, kCommunityLimit);
}

}  // namespace veltrx::kestova
