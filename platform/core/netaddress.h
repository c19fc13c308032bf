// Network address records: 11 bytes, a type byte and 10 value bytes, stored inline in
// every table. Type 1 is IP (4 value bytes), type 2 is IPX (4 network, 6 node bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrx {

enum class AddressType : std::uint8_t { None = 0, Ip = 1, Ipx = 2 };

struct NETADDRESS {
    std::uint8_t type;
    std::uint8_t value[10];
};
static_assert(sizeof(NETADDRESS) == 11 && alignof(NETADDRESS) == 1);

constexpr std::size_t kNetAddressTextSize = 32;  // room for the longest display text

}  // namespace veltrx

// The platform core's address calls, by their established names.
using veltrx::NETADDRESS;

// Parses "a.b.c.d" or "NNNNNNNN:HHHHHHHHHHHH"; nonzero when it was an address.
int bParseNetAddress(NETADDRESS* record, const char* text);
void vSetNetAddressType(NETADDRESS* record, std::uint8_t type);
std::uint8_t byGetNetAddressType(const NETADDRESS* record);
// Writes the display text, NUL-terminated; text must hold kNetAddressTextSize bytes.
void vFormatNetAddress(const NETADDRESS* record, char* text);
void vCopyNetAddress(NETADDRESS* destination, const NETADDRESS* source);
void vAssignNetAddress(NETADDRESS* destination, const NETADDRESS* source);
// A total order: by type, then by value bytes.
int iCompareNetAddress(const NETADDRESS* a, const NETADDRESS* b);
// Empty: all 11 bytes zero.
int bIsNetAddressNull(const NETADDRESS* record);
// Holds an address: type 1 or 2. A record of type 0 with a nonzero value is neither.
int bIsNetAddressValid(const NETADDRESS* record);
int bIsSameNetAddress(const NETADDRESS* a, const NETADDRESS* b);
void vClearNetAddress(NETADDRESS* record);
// Prepares a record for a host-name lookup: cleared, and of the type that kind selects
// (1 = IP, 2 = IPX).
void vPresetNetAddress(NETADDRESS* record, int reserved, int kind);

namespace veltrx {

// C++ conveniences over the same record.
std::string formatAddress(const NETADDRESS& a);
bool parseAddress(std::string_view text, NETADDRESS& out);
NETADDRESS ipAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
std::uint32_t ipv4HostOrder(const NETADDRESS& a);  // the 4 IP bytes as a.b.c.d -> 0xaabbccdd

}  // namespace veltrx
