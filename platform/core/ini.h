// INI files as the suite writes them: sections and keys in any case, comments, blank
// lines and order kept; values taken whole (no quoting, escaping or comma lists).
// Saving replaces the file atomically; update() serialises writers of one file, so two
// processes that each change a key both keep their change.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx {

class IniFile {
  public:
    IniFile() = default;
    // A missing or unreadable file reads as empty.
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(std::string_view text);

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view fallback = {}) const;
    // Leading blanks, then an optional sign and decimal digits; anything else is fallback.
    long getInt(std::string_view section, std::string_view key, long fallback) const;
    bool hasSection(std::string_view section) const;
    std::vector<std::string> sections() const;
    // The keys of a section in file order (the key list that a null key name asks for).
    std::vector<std::string> keys(std::string_view section) const;

    void set(std::string_view section, std::string_view key, std::string_view value);
    void remove(std::string_view section, std::string_view key);

    std::string text() const;
    // Writes atomically; an error text on failure, and the old file is then untouched.
    std::optional<std::string> save(const std::filesystem::path& path) const;

    // Locks the file against other writers, reads it afresh, applies change and saves.
    static std::optional<std::string> update(const std::filesystem::path& path,
                                             const std::function<void(IniFile&)>& change);

  private:
    struct Line {
        std::string raw;      // the line as it stands in the file
        std::string section;  // the section it belongs to ("" before the first)
        bool header = false;
        std::string key;  // set for key lines
    };
    std::vector<Line> lines_;

    const Line* find(std::string_view section, std::string_view key) const;
};

}  // namespace veltrx
