// Private-profile values whose section, key, default and file names are string-table ids
// (string_table.h). The file lies in the program's module directory, the home; when that
// cannot be had, the bare name is used. The helpers never fail outward: they give the
// default, or the length of what the buffer holds.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace veltrx::nodeview {

constexpr std::size_t kIniNameLimit = 40;     // section and key names
constexpr std::size_t kIniFileLimit = 120;    // file names and default texts
constexpr std::size_t kIniShortDefault = 80;  // default texts in the node security share

// Where an INI file of the program lies.
std::filesystem::path iniFilePath(const std::string& fileName);
// The limit of default texts for iGetIniString (kIniFileLimit, or kIniShortDefault for
// the node security tool's share).
void vSetIniDefaultLimit(std::size_t characters);

int iGetIniInt(int sectionId, int keyId, int fallback, int fileId);
int iGetIniIntKey(int sectionId, const char* key, int fallback, int fileId);
// out receives the default text first (an id without text gives an empty one), then the
// value; the result is the length of what out holds (at most out.size() - 1).
int iGetIniString(int sectionId, int keyId, int defaultId, std::span<char> out, int fileId);
int iGetIniStringKey(int sectionId, const char* key, const char* fallback, std::span<char> out,
                     int fileId);
// With key null: the section's keys, each followed by a NUL, the list by another.
int iGetIniStringSect(const char* section, const char* key, const char* fallback,
                      std::span<char> out, int fileId);
int bWriteIniString(int sectionId, int keyId, const char* text, int fileId);
int bWriteIniInt(int sectionId, int keyId, int value, int fileId);

// WIN.INI [QuorvaneForOpenView] Path names a folder that holds bin/brastun.exe.
bool bIsOpenViewBridgeInstalled();

}  // namespace veltrx::nodeview
