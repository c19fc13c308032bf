// A program's string table: the texts that its INI helpers and messages name by id. Each
// program installs its own table once at start.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace veltrx::nodeview {

struct StringEntry {
    int id;
    const char* text;
};

// The table stays the caller's: it must outlive every lookup (a static array).
void vSetStringTable(std::span<const StringEntry> table);
// The text of an id; nullopt when the table has no such id.
std::optional<std::string> loadString(int id);

}  // namespace veltrx::nodeview
