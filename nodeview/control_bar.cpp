#include "nodeview/control_bar.h"

#include <QPainter>

#include "nodeview/common/draw_res.h"
#include "platform/ui/widget_window.h"

namespace veltrx::nodeview {

CMvControlBar::CMvControlBar(const char* title, QWidget* parent)
    : QWidget(parent), window_("MvControlBar", title) {
    ui::setWidgetOfWindow(window_.hwnd(), this);
}

CMvControlBar::~CMvControlBar() {
    ui::setWidgetOfWindow(window_.hwnd(), nullptr);
}

void CMvControlBar::vSetBarHeight(int height) {
    setFixedHeight(height);
    update();
}

void CMvControlBar::paintBar(QPainter& dc) {
    const CDrawRes& res = drawRes();
    dc.fillRect(rect(), res.faceBrush());
    dc.fillRect(QRect(0, height() - 1, width(), 1), res.shadowBrush());
}

}  // namespace veltrx::nodeview
