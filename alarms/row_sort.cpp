#include "alarms/row_sort.h"

#include <vector>

namespace veltrx::alarms {

namespace {

// The grid column that sorts a display position: the hidden rank or time for those kinds.
int sortColumnOf(const CMySpread& rows, int position) {
    switch (rows.settings().columns[static_cast<std::size_t>(position - 1)].kind) {
        case ColumnKind::Severity:
            return rows.rankColumn();
        case ColumnKind::TimeDate:
            return rows.timeColumn();
        default:
            return position - 1;
    }
}

// Dialog key i as a sort key of the grid; false when it is none.
bool dialogKey(const CMySpread& rows, const SortKeys& keys, int i, ui::SortKey& out) {
    int p = keys.key[i];
    if (p < 1 || p > rows.settings().visible()) return false;
    out = {sortColumnOf(rows, p), keys.order[i] == 1};
    return true;
}

}  // namespace

bool sortByHeader(CMySpread& rows, int position, const SortKeys& last) {
    if (position < 1 || position > rows.settings().visible() ||
        position == rows.incomingSortColumn())
        return false;
    ui::GridModel& grid = rows.grid();
    if (int old = rows.incomingSortColumn()) grid.setHeaderBold(old - 1, false);
    grid.setHeaderBold(position - 1, true);
    std::vector<ui::SortKey> keys = {{sortColumnOf(rows, position), true}};
    for (int i = 1; i < 3; ++i)
        if (ui::SortKey k; dialogKey(rows, last, i, k)) keys.push_back(k);
    grid.sortRows(keys);
    rows.setIncomingSortColumn(position);
    return true;
}

void vApplySort(CMySpread& rows, const SortKeys& keys) {
    ui::GridModel& grid = rows.grid();
    for (int c = 0; c < grid.visibleColumns(); ++c) grid.setHeaderBold(c, false);
    std::vector<ui::SortKey> sortKeys;
    for (int i = 0; i < 3; ++i) {
        ui::SortKey k;
        if (!dialogKey(rows, keys, i, k)) continue;
        grid.setHeaderBold(keys.key[i] - 1, true);
        sortKeys.push_back(k);
    }
    grid.sortRows(sortKeys);
}

}  // namespace veltrx::alarms
