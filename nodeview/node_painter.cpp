#include "nodeview/node_painter.h"

#include "nodeview/common/draw_res.h"
#include "platform/core/text.h"
#include "services/symbols/orlenta.h"

namespace veltrx::nodeview {
namespace {

constexpr int kSymbolWidth = 40;
constexpr int kLabelLeft = 44;
constexpr int kLabelRight = 4;
constexpr int kPercentInset = 16;
constexpr int kSymbolClass = 3;

// A text line of the font's height centred in r; the selected text inverted.
void drawLine(QPainter& dc, const QRect& r, const QString& text, const QFont& font, int flags,
              bool invert) {
    dc.save();
    dc.setFont(font);
    dc.setClipRect(r);
    QFontMetrics fm(font);
    int h = fm.height();
    QRect line(r.left(), r.top() + (r.height() - h) / 2, r.width(), h);
    dc.setPen(drawRes().buttonText());
    dc.drawText(line, flags | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (invert) {
        int w =
            text.isEmpty() ? r.width() - 4 : std::min(fm.horizontalAdvance(text) + 2, r.width());
        QRect box(flags & Qt::AlignRight ? line.right() - w : line.left() - 1, line.top() - 1,
                  w + 1, h + 2);
        dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        dc.fillRect(box, Qt::white);
    }
    dc.restore();
}

}  // namespace

QColor stateColour(int index) {
    if (index < 0 || index >= static_cast<int>(kStateColors)) return Qt::white;
    return drawRes().stateColor(static_cast<std::size_t>(index));
}

QColor notYetReadColour() {
    return QColor(0xB4, 0xB4, 0xB4);
}

QColor nodeColour(const CMvNodeTable& t, int node) {
    return t.bNotYetRead(node) ? notYetReadColour() : stateColour(t.iGetColorState(node));
}

void vDrawNamedSymbol(QPainter& dc, const QRect& r, int sizeClass, const QString& name,
                      const QColor& colour, const QString& fallback) {
    QPixmap p = hLoadDeviceSymbol(name, sizeClass, 1, 1, colour);
    if (p.isNull()) p = hLoadDeviceSymbol(fallback, sizeClass, 1, 1, colour);
    if (p.isNull()) return;
    vDrawSymbol(dc, r.left() + (r.width() - p.width()) / 2, r.top() + (r.height() - p.height()) / 2,
                p);
}

void vDrawNodeSymbol(QPainter& dc, const QRect& r, int sizeClass, const CMvNodeTable& t, int node) {
    const stNODE_RECORD* rec = t.peek(node);
    if (!rec) return;
    QColor colour = nodeColour(t, node);
    QString name = (rec->flags & kFlagSharedPort)
                       ? QStringLiteral("MULMAC")
                       : QString::fromLatin1(rec->topo.symbol.view().data(),
                                             static_cast<int>(rec->topo.symbol.view().size()));
    QString generic = rec->topo.nodeKind == nodes::kKindAgent ? "GENERIC" : "GENERICNODE";
    vDrawNamedSymbol(dc, r, sizeClass, name, colour, generic);
}

void vDrawPropertyText(QPainter& dc, const QRect& r, int property, const QFont& font, bool invert,
                       bool selected, const CMvNodeTable& t, int node) {
    if (property == 0 || r.isEmpty() || (property >= 7 && property <= 9)) return;
    std::string text;
    t.iGetNodeProperty(node, property, text);
    QString shown = QString::fromStdString(printable(text));
    if (property == kPropPercent)
        drawLine(dc, r.adjusted(0, 0, -kPercentInset, 0), shown, font, Qt::AlignRight,
                 invert && selected);
    else
        drawLine(dc, r, shown, font, Qt::AlignLeft, invert && selected);
}

void vDrawCell(QPainter& dc, const QRect& r, int property, bool invert, bool selected,
               const CMvNodeTable& t, int node) {
    vDrawNodeSymbol(dc, QRect(r.left(), r.top(), kSymbolWidth, r.height()), kSymbolClass, t, node);
    std::string text;
    t.iGetNodeProperty(node, property, text);
    QString label = QString::fromStdString(printable(text));
    const QFont& font = drawRes().font(FontSlot::ConcView);
    QRect area(r.left() + kLabelLeft, r.top() + r.height() / 2,
               r.width() - kLabelLeft - kLabelRight, r.height() - r.height() / 2);
    if (property == kPropAddress && label.contains(':')) {
        // The part up to the colon stands on the line above.
        int colon = label.indexOf(':') + 1;
        QFontMetrics fm(font);
        drawLine(dc, area.translated(0, -(fm.height() - 2)), label.left(colon), font, Qt::AlignLeft,
                 false);
        label = label.mid(colon);
    }
    drawLine(dc, area, label, font, Qt::AlignLeft, invert && selected);
}

}  // namespace veltrx::nodeview
