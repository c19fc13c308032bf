// A program's About box: its icon, its text and OK, wide enough for its whole title.
#pragma once

#include <QString>
#include <QWidget>

namespace veltrx::ui {

// Shows the box modally (object name "aboutBox") until OK or Escape.
void showAboutBox(QWidget* parent, const QString& title, const char* icon, const QString& text);

}  // namespace veltrx::ui
