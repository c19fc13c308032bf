// How a node is drawn in both views: its symbol in its state colour, centred, and the
// text of one of its properties, clipped and vertically centred, inverted when selected.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>

#include "nodeview/node_table.h"

namespace veltrx::nodeview {

// The colour of a colour index (0 to 6; others white).
QColor stateColour(int index);
// The colour of a node whose statistics are not yet read: a neutral grey, no state's.
QColor notYetReadColour();
// A node's colour: its state's, or not yet read.
QColor nodeColour(const CMvNodeTable& t, int node);
// The node's symbol (MULMAC for a shared port, else its own, else the generic one).
void vDrawNodeSymbol(QPainter& dc, const QRect& r, int sizeClass, const CMvNodeTable& t, int node);
// A named symbol in a colour, centred.
void vDrawNamedSymbol(QPainter& dc, const QRect& r, int sizeClass, const QString& name,
                      const QColor& colour, const QString& fallback);
// The list view's text cell: properties 7 to 9 draw nothing, 22 right-aligned 16 pixels in.
void vDrawPropertyText(QPainter& dc, const QRect& r, int property, const QFont& font, bool invert,
                       bool selected, const CMvNodeTable& t, int node);
// The concentrator view's cell: symbol in the left 40 pixels, the label in the lower half.
void vDrawCell(QPainter& dc, const QRect& r, int property, bool invert, bool selected,
               const CMvNodeTable& t, int node);

}  // namespace veltrx::nodeview
