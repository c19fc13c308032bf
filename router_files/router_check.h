// The rules of the router check: which models and MIB versions the router file manager
// works with, which agent profile a version names, and whether the router's protocols are
// all ones that the host program supports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx::dravole {

// The check's own results besides the agent server's reply errors.
constexpr int kCheckNoReply = -1;
constexpr int kCheckUnsupported = 200;
constexpr int kCheckProtocols = 201;

// Model numbers of kxHwBpIdOpt: 16, or 20480 and above.
bool bModelAccepted(std::uint32_t model);

struct MibVersion {
    std::uint32_t number = 0;  // major x 10000 + minor scaled: "8.1" 80100, "8.10" 81000
    std::string text;          // from the first digit on: "v9.20" gives "9.20"
};
// nullopt when the text does not read as two numbers joined by a point.
std::optional<MibVersion> parseMibVersion(std::string_view text);
// 81000 up to below 120000.
bool bVersionAccepted(std::uint32_t number);
// The profile key of a version: its text less the last character ("9.20" -> "9.2"), at
// most 9 characters; empty for a version that names "8.10".
std::string versionProfileKey(const MibVersion& version);

// The host program's protocol profile for a version, in its folder; empty below 81000.
std::string protocolProfileName(std::uint32_t versionNumber);
// True when every protocol the router's map sets is among the numbers of the list
// ("3,5,12"); protocol n is bit 0x80 >> (n % 8) of byte n / 8, and 0 is always supported.
bool bProtocolsSupported(std::span<const std::uint8_t> routerMap, std::string_view supported);

// How many times in all a request is sent when the router does not answer: [SNMP RETRIES]
// under the router's address in the host program's INI file, else 3.
std::uint16_t readRetries(const std::filesystem::path& hostIni, const std::string& agentKey);

}  // namespace veltrx::dravole
