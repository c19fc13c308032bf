/*
 * Reads and writes INI values whose names are given as string-table ids or as plain text. The
 * public functions turn ids into names through name() and file(), then hand them on as optionals
 * to readString or readInt, which fall back to the default when one is missing. The file is loaded
 * anew for each read, so no parsed copy is kept between calls. The string table must be installed
 * first, or lookups by id find nothing.
 */
#include "nodeview/common/ini_helpers.h"

#include <cstring>
#include <optional>

#include "nodeview/common/string_table.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace veltrx::nodeview {
namespace {

constexpr std::size_t kModuleDirectorySize = 270;
constexpr std::size_t kBridgePathLimit = 260;
// Shared by the whole program and applied only to the default texts of iGetIniString; the two
// variants with a literal default use kIniFileLimit.
std::size_t defaultLimit = kIniFileLimit;

// A string id as a name: nullopt when the table lacks it or it is over its limit.
std::optional<std::string> name(int id, std::size_t limit) {
    std::optional<std::string> s = loadString(id);
    if (!s || s->size() > limit) return std::nullopt;
    return s;
}

// An empty name is refused too, since it would name no file within the directory.
std::optional<std::filesystem::path> file(int fileId) {
    std::optional<std::string> f = name(fileId, kIniFileLimit);
    if (!f || f->empty()) return std::nullopt;
    return iniFilePath(*f);
}

// Copies text into out as far as it fits, NUL-terminated; the length copied.
int copyOut(std::string_view text, std::span<char> out) {
    if (out.empty()) return 0;
    // One place is kept for the NUL: "hello" into 4 characters becomes "hel", with 3 returned.
    std::size_t n = std::min(text.size(), out.size() - 1);
    std::memcpy(out.data(), text.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

int readString(const std::optional<std::filesystem::path>& path,
               const std::optional<std::string>& section, const char* key,
               std::string_view fallback, std::span<char> out) {
    // The default goes in first, so each early return and a key that is not found leave a valid,
    // terminated text in out.
    int n = copyOut(fallback, out);
    if (!path || !section || !key || std::strlen(key) > kIniNameLimit) return n;
    IniFile ini = IniFile::load(*path);
    std::optional<std::string> v = ini.get(*section, key);
    return v ? copyOut(*v, out) : n;
}

int readInt(const std::optional<std::filesystem::path>& path,
            const std::optional<std::string>& section, const char* key, int fallback) {
    if (!path || !section || !key || std::strlen(key) > kIniNameLimit) return fallback;
    return static_cast<int>(IniFile::load(*path).getInt(*section, key, fallback));
}

}  // namespace

// Falls back to the bare name, which is relative to the current directory, when the module
// directory cannot be had or is empty.
std::filesystem::path iniFilePath(const std::string& fileName) {
    char directory[kModuleDirectorySize] = {};
    if (!bGetModuleDirectory(0, directory, sizeof directory) || directory[0] == 0) return fileName;
    return findNoCase(directory, fileName);
}

void vSetIniDefaultLimit(std::size_t characters) {
    defaultLimit = characters;
}

int iGetIniInt(int sectionId, int keyId, int fallback, int fileId) {
    std::optional<std::string> key = name(keyId, kIniNameLimit);
    if (!key) return fallback;
    return readInt(file(fileId), name(sectionId, kIniNameLimit), key->c_str(), fallback);
}

int iGetIniIntKey(int sectionId, const char* key, int fallback, int fileId) {
    return readInt(file(fileId), name(sectionId, kIniNameLimit), key, fallback);
}

// A default text over defaultLimit is dropped whole, not cut, and counts as empty; only the buffer
// size cuts a text.
int iGetIniString(int sectionId, int keyId, int defaultId, std::span<char> out, int fileId) {
    std::string fallback = name(defaultId, defaultLimit).value_or("");
    std::optional<std::string> key = name(keyId, kIniNameLimit);
    if (!key) return copyOut(fallback, out);
    return readString(file(fileId), name(sectionId, kIniNameLimit), key->c_str(), fallback, out);
}

int iGetIniStringKey(int sectionId, const char* key, const char* fallback, std::span<char> out,
                     int fileId) {
    std::string_view f = fallback ? fallback : "";
    if (f.size() > kIniFileLimit) f = {};
    return readString(file(fileId), name(sectionId, kIniNameLimit), key, f, out);
}

// A null or overlong section gives the default text, even when key is null and a key list was
// asked for.
int iGetIniStringSect(const char* section, const char* key, const char* fallback,
                      std::span<char> out, int fileId) {
    std::string_view f = fallback ? fallback : "";
    if (f.size() > kIniFileLimit) f = {};
    if (!section || std::strlen(section) > kIniNameLimit) return copyOut(f, out);
    if (key) return readString(file(fileId), std::string(section), key, f, out);
    // The key list: names that fit whole, each NUL-terminated, and a final NUL.
    if (out.size() < 2) return copyOut("", out);
    std::optional<std::filesystem::path> path = file(fileId);
    std::size_t at = 0;
    if (path)
        for (const std::string& k : IniFile::load(*path).keys(section)) {
            // The 2 covers the key's own NUL and the list's final one. With 8 characters, "abc"
            // moves at to 4 and "de" needs 4 + 2 + 2 = 8, so it still fits and at becomes 7, where
            // the final NUL goes. The first key that does not fit ends the list, even if a later
            // one is shorter.
            if (at + k.size() + 2 > out.size()) break;
            std::memcpy(out.data() + at, k.c_str(), k.size() + 1);
            at += k.size() + 1;
        }
    out[at] = 0;
    return static_cast<int>(at);
}

// Gives 0 without touching the file when the section, key or file name cannot be resolved. A null
// text is written as an empty value.
int bWriteIniString(int sectionId, int keyId, const char* text, int fileId) {
    std::optional<std::string> section = name(sectionId, kIniNameLimit);
    std::optional<std::string> key = name(keyId, kIniNameLimit);
    std::optional<std::filesystem::path> path = file(fileId);
    if (!section || !key || !path) return 0;
    std::string value = text ? text : "";
    return IniFile::update(*path, [&](IniFile& ini) { ini.set(*section, *key, value); }) ? 0 : 1;
}

int bWriteIniInt(int sectionId, int keyId, int value, int fileId) {
    return bWriteIniString(sectionId, keyId, strprintf("%d", value).c_str(), fileId);
}

bool bIsOpenViewBridgeInstalled() {
    IniFile win = IniFile::load(iniFilePath("WIN.INI"));
    std::string path = win.getString("QuorvaneForOpenView", "Path");
    if (path.empty() || path.size() > kBridgePathLimit) return false;
    // With an error_code, is_regular_file reports a failed lookup as false and does not throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path) / "bin" / "brastun.exe",
                                            ec);
}

}  // namespace veltrx::nodeview
