// The drawable node objects of both views. Each stands for one node of the table by its
// index (the concentrator view's last box for none) and carries whether it is selected; the
// selection itself lives in the table, so a rebuild marks the same objects again.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace veltrx::nodeview {

struct CMvBase {
    CMvBase(int nodeIndex, bool isSelected) : node(nodeIndex), selected(isSelected) {}
    int node = -1;
    bool selected = false;
};

// The concentrator view's objects: a station, and a box with the stations that hang on it.
struct CMvCviewBase : CMvBase {
    using CMvBase::CMvBase;
};

struct CMvCviewStation : CMvCviewBase {
    using CMvCviewBase::CMvCviewBase;
};

struct CMvCviewConc : CMvCviewBase {
    using CMvCviewBase::CMvCviewBase;
    std::vector<CMvCviewStation> stations;
};

// A row of the list view.
struct CMvLviewBase : CMvBase {
    using CMvBase::CMvBase;
};

// The list view's segment row: the segment or ring itself, its name, its symbol and, on a
// ring, its number and speed.
struct CMvLviewSpecial : CMvBase {
    CMvLviewSpecial(std::string nameText, std::string symbolName, std::string ringText)
        : CMvBase(-1, false),
          name(std::move(nameText)),
          symbol(std::move(symbolName)),
          text(std::move(ringText)) {}
    std::string name;
    std::string symbol;
    std::string text;  // empty on Ethernet
};

}  // namespace veltrx::nodeview
