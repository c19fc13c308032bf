// CMvMgmtView: the management view base that the concentrator view is built on: the
// statistic it shows and the sort command it keeps between rebuilds.
#pragma once

#include "nodeview/scroll_view.h"

namespace veltrx::nodeview {

class CMvMgmtView : public CMvScrollView {
  public:
    using CMvScrollView::CMvScrollView;
    int selectedStatistic() const { return selectedStatistic_; }

  protected:
    int selectedStatistic_ = 0;  // a statistic property, 0 none
    int sortCommand_ = 0;
};

}  // namespace veltrx::nodeview
