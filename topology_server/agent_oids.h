// The agent classes by sysObjectID (VELTRX.INI [Object ID] QVRX, [QVRX agent
// sysObjectId] Bexil and Sorix) and the chassis types ([Chassis Types] Switches).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace veltrx::topo {

struct OidList {
    std::vector<std::uint32_t> prefix;
    std::vector<std::vector<std::uint32_t>> suffixes;
    // TRUE when oid is the prefix followed by exactly one of the suffixes.
    bool matches(std::span<const std::uint32_t> oid) const;
};

struct AgentClasses {
    OidList bexil, sorix;
    std::vector<std::uint8_t> switchTypes;
};

// False (with the debugger line given) when a list is missing or does not parse.
bool readOidList(const std::filesystem::path& ini, const char* key, OidList& out, std::string& why);
bool bReadChassisTypes(const std::filesystem::path& ini, std::vector<std::uint8_t>& out);

bool bIsChassisAgentType(std::uint8_t t);
bool bIsMsChassisType(std::uint8_t t);
bool bIsSwitchChassisType(const AgentClasses& c, std::uint8_t t);
bool bIsChassisType32To35(std::uint8_t t);

}  // namespace veltrx::topo
