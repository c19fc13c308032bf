// The widget that stands for a message window of this process, so that a library loaded
// by name can place its own widgets in a window whose handle it was given.
#pragma once

#include "platform/messaging/handles.h"

class QWidget;

namespace veltrx::ui {

// Until the widget is destroyed (or another one takes the handle).
void setWidgetOfWindow(HWND window, QWidget* widget);
// Null when the handle names no widget of this process.
QWidget* widgetOfWindow(HWND window);

}  // namespace veltrx::ui
