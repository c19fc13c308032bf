/*
 * Keeps one process-wide map from window handles to widgets. QPointer does not own a widget and
 * turns null when it is destroyed, so a lookup then gives null.
 */
#include "platform/ui/widget_window.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace veltrx::ui {
namespace {

std::map<HWND, QPointer<QWidget>>& widgets() {
    static std::map<HWND, QPointer<QWidget>> map;
    return map;
}

}  // namespace

void setWidgetOfWindow(HWND window, QWidget* widget) {
    if (widget)
        widgets()[window] = widget;
    else
        widgets().erase(window);
}

QWidget* widgetOfWindow(HWND window) {
    auto it = widgets().find(window);
    return it == widgets().end() ? nullptr : it->second.data();
}

}  // namespace veltrx::ui
