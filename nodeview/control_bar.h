// CMvControlBar: a bar of the main frame of a fixed height, docked along its top, with a
// border line along its bottom. Its window, of the class "MvControlBar", is the one that
// outside libraries drawing into the bar are given.
#pragma once

#include <QWidget>

#include "platform/ui/message_window.h"

class QPainter;

namespace veltrx::nodeview {

class CMvControlBar : public QWidget {
  public:
    CMvControlBar(const char* title, QWidget* parent);
    ~CMvControlBar() override;
    HWND window() const { return window_.hwnd(); }
    // The bar's fixed height; the frame lays its bars out again.
    void vSetBarHeight(int height);

  protected:
    // The bar's face and its border line.
    void paintBar(QPainter& dc);

  private:
    ui::MessageWindow window_;
};

}  // namespace veltrx::nodeview
