// Every top-level window of a program opens inside the available area of its screen: a
// window whose size does not fit becomes the largest that does, and one placed partly off
// the area moves in. Application installs this for every window the program shows.
#pragma once

#include <QMargins>
#include <QRect>

class QApplication;
class QWidget;

namespace veltrx::ui {

// The rectangle that a window of that frame size takes when it is placed at wanted but
// kept inside area (frame included): the size shrunk to fit, then moved in.
QRect fittedFrame(const QRect& wanted, const QRect& area);

// The screen's available area for the window: the screen it is on, else the one under its
// centre, else the primary one.
QRect availableArea(const QWidget& window);

// Shrinks and moves a shown top-level window so that its frame lies within its available
// area.
// The frame's margins are the window's own once it has been shown, else those of another
// visible window of the program (none without a window manager).
void fitToScreen(QWidget& window);

// Fits each top-level window as it is shown and again once the window manager has placed
// and framed it.
void keepWindowsOnScreen(QApplication& app);

}  // namespace veltrx::ui
