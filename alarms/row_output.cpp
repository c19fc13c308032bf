#include "alarms/row_output.h"

#include "platform/core/files.h"

namespace veltrx::alarms {

std::string savedText(const ui::GridModel& grid) {
    std::string out = grid.headerLine().toStdString() + "\r\n";
    bool all = grid.selectedCount() == 0;
    for (int r = 0; r < grid.rows(); ++r)
        if (all || grid.row(r).selected) out += grid.visibleText(r).toStdString() + "\r\n";
    return out;
}

std::optional<std::string> saveRows(const ui::GridModel& grid, const std::filesystem::path& path) {
    return writeFileAtomically(path, savedText(grid));
}

std::vector<QStringList> rowsToPrint(const ui::GridModel& grid) {
    std::vector<QStringList> out;
    bool all = grid.selectedCount() == 0;
    for (int r = 0; r < grid.rows(); ++r) {
        if (!all && !grid.row(r).selected) continue;
        QStringList cells;
        for (int c = 0; c < grid.visibleColumns(); ++c) cells << grid.cellText(r, c);
        out.push_back(std::move(cells));
    }
    return out;
}

}  // namespace veltrx::alarms
