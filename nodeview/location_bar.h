// CMvToolBar: the location bar: the monitor target's symbol and name in a framed box, and
// beside it its address and where it is ("Located at HUB Slot 2 Port 5").
#pragma once

#include <QToolBar>

#include "nodeview/target.h"

namespace veltrx::nodeview {

class CMvToolBar : public QToolBar {
  public:
    explicit CMvToolBar(QWidget* parent);
    void takeTarget(const CMvObject& target);
    int statisticCommand = 0;

  private:
    class Strip;
    Strip* strip_;
    QString symbol_, name_, right_;
    int kind_ = 1;
};

// The right-hand text of a target: its address, and where it is.
std::string locationText(const CMvObject& t);

}  // namespace veltrx::nodeview
