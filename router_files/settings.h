// The router file manager's own settings (DRAVOLE.INI in the home) and where the host
// program's files are looked for.
#pragma once

#include <filesystem>
#include <string>

namespace veltrx::dravole {

constexpr const char* kSettingsFile = "DRAVOLE.INI";
constexpr const char* kShippedCommunity = "tavrel";

// [Router] DefaultCommunity: the community of reads, and of writes until one is given.
std::string defaultCommunity();
// The host program's INI file (FERNWIK.INI in the home); empty when there is none.
std::filesystem::path hostIniFile();
// A protocol profile of the host program in the home; empty when there is none.
std::filesystem::path hostProfile(const std::string& name);

}  // namespace veltrx::dravole
