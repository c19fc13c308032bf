#include "platform/ui/colors.h"

#include "platform/core/text.h"

namespace veltrx::ui {

QColor colorFromRef(std::uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

QColor colorFromText(const QString& text, QColor fallback) {
    auto ref = parseRgb(text.toStdString());
    return ref ? colorFromRef(*ref) : fallback;
}

}  // namespace veltrx::ui
