#include "alarms/sort_criteria.h"

#include <algorithm>

namespace veltrx::alarms {

SortCriteria::SortCriteria(int visibleColumns, const SortKeys& keys) {
    for (int i = 0; i < 3 && keys.key[i] >= 1; ++i)
        sort_.push_back({keys.key[i] - 1, keys.order[i] == 1 ? 1 : 0});
    for (int p = 0; p < visibleColumns; ++p)
        if (keys.iSortKeyPosition(p + 1) == 0) available_.push_back(p);
}

void SortCriteria::giveBack(int position) {
    auto at = std::find_if(available_.begin(), available_.end(),
                           [position](int p) { return p >= position; });
    available_.insert(at, position);
}

void SortCriteria::add(int index) {
    if (index < 0 || index >= static_cast<int>(available_.size())) return;
    int position = available_[static_cast<std::size_t>(index)];
    available_.erase(available_.begin() + index);
    sort_.insert(sort_.begin(), {position, 0});
    if (sort_.size() > 3) {
        giveBack(sort_.back().position);
        sort_.pop_back();
    }
}

void SortCriteria::remove(int index) {
    if (index < 0 || index >= static_cast<int>(sort_.size())) return;
    giveBack(sort_[static_cast<std::size_t>(index)].position);
    sort_.erase(sort_.begin() + index);
}

void SortCriteria::setOrder(int index, int order) {
    if (index >= 0 && index < static_cast<int>(sort_.size()))
        sort_[static_cast<std::size_t>(index)].order = order == 1 ? 1 : 0;
}

SortKeys SortCriteria::keys() const {
    SortKeys k;
    for (std::size_t i = 0; i < sort_.size() && i < 3; ++i) {
        k.key[i] = sort_[i].position + 1;
        k.order[i] = sort_[i].order;
    }
    return k;
}

}  // namespace veltrx::alarms
