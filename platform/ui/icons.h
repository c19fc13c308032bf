// The suite's icons: SVG files of our own in the shipped icons folder, by name.
#pragma once

#include <QIcon>
#include <QString>

namespace veltrx::ui {

// icons/NAME.svg; an empty icon when the file is missing.
QIcon suiteIcon(const QString& name);

}  // namespace veltrx::ui
