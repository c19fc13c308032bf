// The file list's tab stops: each tab-separated column as wide as its widest text so far,
// plus a gap, in dialog units (4 to an average character).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx::dravole {

class TabStops {
  public:
    using Measure = std::function<int(std::string_view)>;  // a text's width in pixels
    TabStops(int averageWidth, Measure measure);

    // A row added: true when a column reached or passed its width (the stops changed).
    bool add(std::string_view row);
    // A row about to be deleted, and the rows that stay: true when the stops changed.
    bool remove(std::string_view row, const std::vector<std::string>& remaining);
    void reset();
    bool setGap(int gap);                 // in average characters; false when it is the same
    std::vector<int> stops() const;       // dialog units
    std::vector<int> stopPixels() const;  // the same in pixels
    const std::vector<int>& widths() const { return widths_; }

  private:
    bool measureRow(std::string_view row, bool update);
    int average_;
    Measure measure_;
    int gap_ = 2;
    std::vector<int> widths_;
};

}  // namespace veltrx::dravole
