// Alarm rows as they leave the window: saved as tab-separated text, or printed.
#pragma once

#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/grid_model.h"

namespace veltrx::alarms {

// The header row and every row, or only the selected rows when any are; cells by TAB,
// lines by "\r\n".
std::string savedText(const ui::GridModel& grid);
// Writes it atomically; an error text on failure.
std::optional<std::string> saveRows(const ui::GridModel& grid, const std::filesystem::path& path);

// The rows to print: the selected ones when any, else all; visible cells only.
std::vector<QStringList> rowsToPrint(const ui::GridModel& grid);

}  // namespace veltrx::alarms
