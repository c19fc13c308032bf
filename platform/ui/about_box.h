// A program's About box: its icon, its text and OK, wide enough for its whole title.
#pragma once

#include <QString>
#include <QWidget>

namespace veltrx::ui {

// Where the box opens: over its parent (as the toolkit places it), or in the middle of the
// screen.
enum class AboutPlace { OverParent, ScreenCentre };

// Shows the box modally (object name "aboutBox") until OK or Escape.
void showAboutBox(QWidget* parent, const QString& title, const char* icon, const QString& text,
                  AboutPlace place = AboutPlace::OverParent);

}  // namespace veltrx::ui
