/*
 * Keeps the fonts, colours and brushes of the node views and draws bevels, button boxes, symbols
 * and clipped text with them. The constructor sets usable defaults, vLoadIniColorsFonts then lays
 * the user's settings over them, and vRefreshSysColors can be called again when the palette
 * changes. Code normally reaches one shared object through drawRes. With the NodeSecurity share,
 * the settings file is not read and symbols are not drawn.
 */
#include "nodeview/common/draw_res.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <memory>

#include "nodeview/common/font_choice.h"
#include "nodeview/common/ini_helpers.h"
#include "platform/core/ini.h"
#include "platform/ui/colors.h"
#include "platform/ui/icons.h"

namespace veltrx::nodeview {
namespace {

// The colours have red in the lowest byte and blue in the third, as in a Windows COLORREF, so they
// must pass through ui::colorFromRef before Qt can use them.
constexpr std::uint32_t kDefaultBackground = 0x007FFFFF;
constexpr std::uint32_t kGreen = 0x0000FF00;
constexpr std::uint32_t kHardRed = 0x0000007F;
constexpr std::uint32_t kOrange = 0x00FF80FF;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::array<std::uint32_t, kStateColors> kDefaultStates = {
    kGreen, kGreen, kGreen, kHardRed, kOrange, kBlue, kRed};
// The [Colors] key of each state colour: the first three share one key.
constexpr std::array<const char*, kStateColors> kStateKeys = {"Green",  "Green", "Green", "HardRed",
                                                              "Orange", "Blue",  "Red"};

struct FontDefault {
    const char* key;
    FontChoice choice;
};
// The order must match FontSlot, because font() uses the slot's number as the index.
const std::array<FontDefault, kFontSlots> kFontDefaults = {{
    {"ToolBar", {"Arial", 7, 700}},
    {"StatisticPanel", {"MS Sans Serif", 6, 700}},
    {"ConcView", {"Arial", 6, 400}},
    {"ListView", {"Arial", 8, 400}},
}};
const FontChoice kNodeSecurityFont{"Arial", 8, 400};
constexpr int kSegmentPatternPixels = 8;

// Reads hexadecimal with or without 0x and ignores what follows the digits: "FF00" gives
// 0x0000FF00, which is green. Text that does not start with a hexadecimal number gives nullopt,
// and the caller keeps its colour.
std::optional<std::uint32_t> colorValue(const std::string& text) {
    unsigned long v = 0;
    if (std::sscanf(text.c_str(), "%lx", &v) != 1) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

CDrawRes::CDrawRes(DrawShare share) : share_(share) {
    // The resolution has to be known before the fonts are made below. Without a screen the member
    // keeps its initial value.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        logPixelsY_ = static_cast<int>(screen->logicalDotsPerInchY());
    // The cast checks that the application is a QApplication, since a plain QGuiApplication has no
    // widget style to ask.
    if (QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance())
                            ? QApplication::style()
                            : nullptr)
        hScrollHeight_ = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    vRefreshSysColors();
    for (std::size_t i = 0; i < kStateColors; ++i)
        stateColors_[i] = ui::colorFromRef(kDefaultStates[i]);
    background_ = ui::colorFromRef(kDefaultBackground);
    if (share_ == DrawShare::NodeSecurity) {
        fonts_.fill(makeFont(kNodeSecurityFont, logPixelsY_));
        return;
    }
    for (std::size_t i = 0; i < kFontSlots; ++i)
        fonts_[i] = makeFont(kFontDefaults[i].choice, logPixelsY_);
}

void CDrawRes::vLoadIniColorsFonts(const std::string& iniFile) {
    if (share_ == DrawShare::NodeSecurity) return;
    QPixmap pattern = ui::suiteIcon("segment-pattern").pixmap(kSegmentPatternPixels);
    segmentBrush_ = pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(pattern);
    IniFile ini = IniFile::load(iniFilePath(iniFile));
    // A missing or unreadable colour keeps the current one, so a second load does not bring back
    // the default of a removed key. The fonts below do return to their defaults in that case.
    if (auto v = ini.get("Colors", "SegBkColor"))
        if (auto c = colorValue(*v)) background_ = ui::colorFromRef(*c);
    for (std::size_t i = 0; i < kStateColors; ++i)
        if (auto v = ini.get("Colors", kStateKeys[i]))
            if (auto c = colorValue(*v)) stateColors_[i] = ui::colorFromRef(*c);
    for (std::size_t i = 0; i < kFontSlots; ++i) {
        const FontDefault& d = kFontDefaults[i];
        std::optional<std::string> v = ini.get("Fonts", d.key);
        fonts_[i] = makeFont(v ? parseFontChoice(*v, d.choice) : d.choice, logPixelsY_);
    }
}

void CDrawRes::vRefreshSysColors() {
    QPalette p = QGuiApplication::palette();
    buttonColors_ = {p.color(QPalette::ButtonText), p.color(QPalette::Button),
                     p.color(QPalette::Dark), p.color(QPalette::Light)};
    // Brushes copy their colours and so must be rebuilt with them. An invalid colour becomes
    // NoBrush, which the drawing methods test for in order to leave that part out.
    for (std::size_t i = 0; i < brushes_.size(); ++i)
        brushes_[i] = buttonColors_[i].isValid() ? QBrush(buttonColors_[i]) : QBrush(Qt::NoBrush);
}

// An index out of range gives an invalid colour, which vFillRectInside refuses to paint.
QColor CDrawRes::stateColor(std::size_t index) const {
    return index < kStateColors ? stateColors_[index] : QColor();
}

const QFont& CDrawRes::font(FontSlot slot) const {
    return fonts_[static_cast<std::size_t>(slot)];
}

const QFont& CDrawRes::textFont() const {
    return font(FontSlot::ToolBar);
}

// The lines lie just outside the box, whose right and bottom are exclusive. For 10, 10, 30, 20 the
// highlight runs along x 9 and y 9, the shadow along x 30 and y 20, and the top right and bottom
// left corners belong to the shadow.
void CDrawRes::vDrawBevelEdge(QPainter& dc, int left, int top, int right, int bottom) const {
    int width = right - left, height = bottom - top;
    if (highlightBrush().style() != Qt::NoBrush) {
        dc.fillRect(left - 1, top - 1, width + 1, 1, highlightBrush());
        dc.fillRect(left - 1, top - 1, 1, height + 1, highlightBrush());
    }
    if (shadowBrush().style() != Qt::NoBrush) {
        dc.fillRect(left - 1, bottom, width + 2, 1, shadowBrush());
        dc.fillRect(right, top - 1, 1, height + 2, shadowBrush());
    }
}

void CDrawRes::vDrawButtonBox(QPainter& dc, const QRect& r, bool sunken) const {
    int l = r.left(), t = r.top(), w = r.width(), h = r.height();
    if (faceBrush().style() != Qt::NoBrush) dc.fillRect(l, t, w - 1, h - 1, faceBrush());
    // Sunken only swaps the two brushes. The second is painted later, so it wins where the
    // two-pixel edges meet.
    const QBrush& first = sunken ? shadowBrush() : highlightBrush();
    const QBrush& second = sunken ? highlightBrush() : shadowBrush();
    if (first.style() != Qt::NoBrush) {
        dc.fillRect(l, t, w - 1, 2, first);
        dc.fillRect(l, t, 2, h - 1, first);
    }
    if (second.style() != Qt::NoBrush) {
        // The outer line runs the whole side, the inner one starts one pixel in.
        dc.fillRect(l + w - 1, t, 1, h, second);
        dc.fillRect(l + w - 2, t + 1, 1, h - 1, second);
        dc.fillRect(l, t + h - 1, w, 1, second);
        dc.fillRect(l + 1, t + h - 2, w - 1, 1, second);
    }
}

void CDrawRes::vDrawCenteredSymbol(QPainter& dc, const QPixmap& symbol, const QRect& rect) const {
    // The size is taken in device-independent pixels, so a high-resolution pixmap is centred too:
    // a symbol 12 wide in a rectangle of 20 starts 4 in.
    if (symbol.isNull() || share_ == DrawShare::NodeSecurity) return;
    QSize size = symbol.deviceIndependentSize().toSize();
    dc.drawPixmap(rect.left() + (rect.width() - size.width()) / 2,
                  rect.top() + (rect.height() - size.height()) / 2, symbol);
}

void CDrawRes::vDrawClippedText(std::string_view text, const QRect& rect, QPainter& dc) const {
    if (text.empty()) return;
    // The saved state keeps this clip, font and background mode from leaking into the caller's
    // later drawing.
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setFont(textFont());
    QRect inner = rect.adjusted(2, 1, -2, -1);
    dc.setClipRect(inner);
    dc.drawText(inner, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    dc.restore();
}

// Leaves a border of one pixel: a 10 by 10 rectangle gets an 8 by 8 fill. False means that nothing
// was painted.
bool vFillRectInside(QPainter& dc, const QRect& rect, const QColor& color) {
    if (!color.isValid()) return false;
    dc.fillRect(rect.adjusted(1, 1, -1, -1), QBrush(color));
    return true;
}

// The first call creates the object and fixes its share; later calls get the same object whatever
// they pass. That first call must come after the application object exists, since the constructor
// reads the screen, style and palette.
CDrawRes& drawRes(DrawShare share) {
    static std::unique_ptr<CDrawRes> one = std::make_unique<CDrawRes>(share);
    return *one;
}

}  // namespace veltrx::nodeview
