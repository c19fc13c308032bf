// The drawable node objects of both views. Each stands for one node of the table by its
// index (the concentrator view's last box for none) and carries whether it is selected; the
// selection itself lives in the table, so a rebuild marks the same objects again.
#pragma once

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

}  // namespace veltrx::nodeview
