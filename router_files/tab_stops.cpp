#include "router_files/tab_stops.h"

namespace veltrx::dravole {
namespace {
constexpr std::size_t kColumns = 4;
}

TabStops::TabStops(int averageWidth, Measure measure)
    : average_(averageWidth > 0 ? averageWidth : 1), measure_(std::move(measure)) {
    reset();
}

void TabStops::reset() {
    widths_.assign(kColumns, 0);
}

bool TabStops::measureRow(std::string_view row, bool update) {
    bool reached = false;
    std::size_t column = 0, start = 0;
    for (;;) {
        std::size_t tab = row.find('\t', start);
        std::string_view text =
            row.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (column >= widths_.size()) widths_.resize(column + 1, 0);
        int w = measure_(text);
        if (w >= widths_[column]) {
            reached = true;
            if (update) widths_[column] = w;
        }
        if (tab == std::string_view::npos) break;
        start = tab + 1;
        ++column;
    }
    return reached;
}

bool TabStops::add(std::string_view row) {
    return measureRow(row, true);
}

bool TabStops::remove(std::string_view row, const std::vector<std::string>& remaining) {
    if (!measureRow(row, false)) return false;
    reset();
    for (auto it = remaining.rbegin(); it != remaining.rend(); ++it) measureRow(*it, true);
    return true;
}

bool TabStops::setGap(int gap) {
    if (gap == gap_) return false;
    gap_ = gap;
    return true;
}

std::vector<int> TabStops::stops() const {
    std::vector<int> out;
    int previous = 0;
    for (int w : widths_) {
        int stop = ((average_ * gap_ + w) * 4) / average_ + previous;
        out.push_back(stop);
        previous = stop;
    }
    return out;
}

std::vector<int> TabStops::stopPixels() const {
    std::vector<int> out;
    for (int s : stops()) out.push_back(s * average_ / 4);
    return out;
}

}  // namespace veltrx::dravole
