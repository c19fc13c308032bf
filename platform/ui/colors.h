// Colours as the INI files write them: a colour number 0x00BBGGRR, or the text "r g b".
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

namespace veltrx::ui {

QColor colorFromRef(std::uint32_t colorRef);
// "r g b" to a colour, each part clamped to 0..255; fallback when the text does not
// start with three numbers.
QColor colorFromText(const QString& text, QColor fallback);

}  // namespace veltrx::ui
