// The sort dialog's lists apart from its widgets: the available columns and up to three
// sort keys, newest first, each with its order.
#pragma once

#include <optional>
#include <vector>

#include "alarms/row_sort.h"

namespace veltrx::alarms {

class SortCriteria {
  public:
    struct Item {
        int position = 0;  // display position - 1
        int order = 0;     // 0 ascending, 1 descending
    };
    SortCriteria(int visibleColumns, const SortKeys& keys);

    const std::vector<int>& available() const { return available_; }
    const std::vector<Item>& sortItems() const { return sort_; }
    // Available item i becomes key 1 (ascending); a fourth key goes back.
    void add(int availableIndex);
    // Sort item i goes back to the available list at its place.
    void remove(int sortIndex);
    void setOrder(int sortIndex, int order);
    // The keys as OK gives them: all none when the list is empty.
    SortKeys keys() const;

  private:
    void giveBack(int position);
    std::vector<int> available_;
    std::vector<Item> sort_;
};

}  // namespace veltrx::alarms
