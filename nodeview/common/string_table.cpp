/*
 * Keeps a view of the installed table and searches it in order; before installation it is empty,
 * and entries with null text are passed over.
 */
#include "nodeview/common/string_table.h"

namespace veltrx::nodeview {
namespace {

std::span<const StringEntry>& table() {
    static std::span<const StringEntry> t;
    return t;
}

}  // namespace

void vSetStringTable(std::span<const StringEntry> entries) {
    table() = entries;
}

std::optional<std::string> loadString(int id) {
    for (const StringEntry& e : table())
        if (e.id == id && e.text) return std::string(e.text);
    return std::nullopt;
}

}  // namespace veltrx::nodeview
