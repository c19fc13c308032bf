// Sorting alarm rows: by a header, or by the sort dialog's keys.
#pragma once

#include "alarms/alarm_rows.h"

namespace veltrx::alarms {

// The dialog's keys (display positions, -1 = none) and orders (0 ascending, 1 descending).
struct SortKeys {
    int key[3] = {-1, -1, -1};
    int order[3] = {-1, -1, -1};
    // 1 to 3 when display position p is sort key 1 to 3, else 0.
    int iSortKeyPosition(int position) const {
        for (int i = 0; i < 3; ++i)
            if (key[i] == position) return i + 1;
        return 0;
    }
};

// A header double-click on display position p (1-based): sorts descending by it, then by
// keys 2 and 3 of the last dialog sort, and makes it the incoming sort column. False when
// nothing happened.
bool sortByHeader(CMySpread& rows, int position, const SortKeys& last = {});
void vApplySort(CMySpread& rows, const SortKeys& keys);

}  // namespace veltrx::alarms
