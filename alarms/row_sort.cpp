#include "alarms/row_sort.h"

#include <vector>

namespace veltrx::alarms {

namespace {

// The grid column that sorts a display position: the hidden rank or time for those kinds.
int sortColumnOf(const AlarmRows& rows, int position) {
    switch (rows.settings().columns[static_cast<std::size_t>(position - 1)].kind) {
        case ColumnKind::Severity:
            return rows.rankColumn();
        case ColumnKind::TimeDate:
            return rows.timeColumn();
        default:
            return position - 1;
    }
}

}  // namespace

bool sortByHeader(AlarmRows& rows, int position) {
    if (position < 1 || position > rows.settings().visible() ||
        position == rows.incomingSortColumn())
        return false;
    ui::GridModel& grid = rows.grid();
    if (int old = rows.incomingSortColumn()) grid.setHeaderBold(old - 1, false);
    grid.setHeaderBold(position - 1, true);
    grid.sortRows({{sortColumnOf(rows, position), true}});
    rows.setIncomingSortColumn(position);
    return true;
}

void vApplySort(AlarmRows& rows, const SortKeys& keys) {
    ui::GridModel& grid = rows.grid();
    for (int c = 0; c < grid.visibleColumns(); ++c) grid.setHeaderBold(c, false);
    std::vector<ui::SortKey> sortKeys;
    for (int i = 0; i < 3; ++i) {
        int p = keys.key[i];
        if (p < 1 || p > rows.settings().visible()) continue;
        grid.setHeaderBold(p - 1, true);
        sortKeys.push_back({sortColumnOf(rows, p), keys.order[i] == 1});
    }
    grid.sortRows(sortKeys);
}

}  // namespace veltrx::alarms
