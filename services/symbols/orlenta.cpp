/*
 * Turns SVG drawings from the data directory into square pixmaps, tinted by replacing a marker
 * colour in the SVG text before rendering. File bytes and finished pixmaps are cached separately,
 * so one drawing in several sizes or colours is read from disk once.
 */
#include "services/symbols/orlenta.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/core/home.h"

namespace veltrx::symbols {
namespace {

// The colour that a drawing's tinted parts carry in the file.
constexpr const char* kTintMark = "#ff00ff";
const QColor kPlain(0xB0, 0xBE, 0xC5);

QString folder() {
    return QString::fromStdString((dataDirectory() / "symbols").string());
}

// A file that cannot be read is cached as empty bytes, so it is not looked for again. Names are
// upper-cased, which a case-sensitive file system must match.
QByteArray drawing(const QString& name) {
    static QHash<QString, QByteArray> cache;
    QString key = name.toUpper();
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QFile f(folder() + "/" + key + ".svg");
    QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    cache.insert(key, bytes);
    return bytes;
}

}  // namespace

int symbolPixels(int sizeClass) {
    switch (sizeClass) {
        case 1:
            return 16;
        case 2:
            return 20;
        default:
            return 32;
    }
}

}  // namespace veltrx::symbols

QPixmap hLoadDeviceSymbol(const QString& name, int sizeClass, int, int, const QColor& colour) {
    using namespace veltrx::symbols;
    static QHash<QString, QPixmap> rendered;
    // "hub" at size 2 in the plain colour gives "HUB/2/#b0bec5".
    QString key = name.toUpper() + "/" + QString::number(sizeClass) + "/" + colour.name();
    if (auto it = rendered.find(key); it != rendered.end()) return *it;
    QByteArray svg = drawing(name);
    if (svg.isEmpty()) return {};
    // The match is on exact, case-sensitive text: a part written as #FF00FF keeps its colour.
    svg.replace(kTintMark, colour.name().toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    int px = symbolPixels(sizeClass);
    QPixmap p(px, px);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Painting must end before the pixmap is copied into the cache.
    painter.end();
    rendered.insert(key, p);
    return p;
}

QPixmap hLoadNodeSymbol(const QString& name, int sizeClass, int a, int b) {
    return hLoadDeviceSymbol(name, sizeClass, a, b, veltrx::symbols::kPlain);
}

void vDrawSymbol(QPainter& dc, int x, int y, const QPixmap& symbol) {
    if (!symbol.isNull()) dc.drawPixmap(x, y, symbol);
}
