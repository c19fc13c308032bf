// ORLENTA, the device symbols: SVG drawings of our own (data/symbols/NAME.svg), whose
// tint the caller gives (a node's state colour). Size classes: 1 small (16 pixels, the
// list view), 2 middle (20, the location bar), 3 large (32, the concentrator view).
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;

namespace veltrx::symbols {

int symbolPixels(int sizeClass);

}  // namespace veltrx::symbols

// A device's symbol tinted with colour; a null pixmap when there is no such symbol.
QPixmap hLoadDeviceSymbol(const QString& name, int sizeClass, int, int, const QColor& colour);
// The generic symbols of nodes and hubs, in their plain colour.
QPixmap hLoadNodeSymbol(const QString& name, int sizeClass, int, int);
void vDrawSymbol(QPainter& dc, int x, int y, const QPixmap& symbol);
