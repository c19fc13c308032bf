// The drawing resources of a program: screen metrics, the button colours and their
// brushes, and in the node view the segment background, the seven state colours and the
// four fonts of MIRVEL.INI; and the routines that draw 3-D edges, button boxes, centred
// symbols and clipped text with them. The node security tool uses a reduced share: no
// segment background, no state colours, one font (Arial 8 points) and a filled-rectangle
// painter of its own.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>

#include <array>
#include <cstdint>
#include <string_view>

class QPainter;

namespace veltrx::nodeview {

enum class DrawShare { NodeView, NodeSecurity };

// The fonts of the node view's [Fonts] section, in order.
enum class FontSlot { ToolBar, StatisticPanel, ConcView, ListView };
constexpr std::size_t kFontSlots = 4;
constexpr std::size_t kStateColors = 7;

class CDrawRes {
  public:
    explicit CDrawRes(DrawShare share);
    CDrawRes(const CDrawRes&) = delete;
    CDrawRes& operator=(const CDrawRes&) = delete;

    // The node view: the segment background brush, then [Colors] and [Fonts] of iniFile.
    void vLoadIniColorsFonts(const std::string& iniFile = "MIRVEL.INI");
    // The four button colours and their brushes, read again (on a palette change).
    void vRefreshSysColors();

    DrawShare share() const { return share_; }
    int logPixelsY() const { return logPixelsY_; }
    int horizontalScrollHeight() const { return hScrollHeight_; }
    QColor buttonText() const { return buttonColors_[0]; }
    QColor buttonFace() const { return buttonColors_[1]; }
    QColor buttonShadow() const { return buttonColors_[2]; }
    QColor buttonHighlight() const { return buttonColors_[3]; }
    const QBrush& textBrush() const { return brushes_[0]; }
    const QBrush& faceBrush() const { return brushes_[1]; }
    const QBrush& shadowBrush() const { return brushes_[2]; }
    const QBrush& highlightBrush() const { return brushes_[3]; }
    const QBrush& segmentBrush() const { return segmentBrush_; }
    QColor stateColor(std::size_t index) const;
    QColor segmentBackground() const { return background_; }
    const QFont& font(FontSlot slot) const;
    // The font of clipped text: the tool bar font, or the node security tool's one font.
    const QFont& textFont() const;

    // A one-pixel frame just outside the rectangle (right and bottom exclusive):
    // highlight above and left, shadow below and right. A missing brush is skipped.
    void vDrawBevelEdge(QPainter& dc, int left, int top, int right, int bottom) const;
    // The rectangle as a raised or sunken button with 2-pixel edges.
    void vDrawButtonBox(QPainter& dc, const QRect& rect, bool sunken) const;
    // The symbol centred in the rectangle (node view only).
    void vDrawCenteredSymbol(QPainter& dc, const QPixmap& symbol, const QRect& rect) const;
    // Text (empty: nothing) in the text font, transparent, at the bottom left of the
    // rectangle shrunk by 2 pixels across and 1 down, clipped to it.
    void vDrawClippedText(std::string_view text, const QRect& rect, QPainter& dc) const;

  private:
    DrawShare share_;
    int logPixelsY_ = 96;
    int hScrollHeight_ = 16;
    QBrush segmentBrush_{Qt::NoBrush};
    std::array<QBrush, 4> brushes_;
    std::array<QColor, 4> buttonColors_;
    std::array<QColor, kStateColors> stateColors_;
    QColor background_;
    std::array<QFont, kFontSlots> fonts_;
};

// The node security tool's filled rectangle: the rectangle less its 1-pixel border in a
// solid colour; false when no brush can be made of it (an invalid colour).
bool vFillRectInside(QPainter& dc, const QRect& rect, const QColor& color);

// The program's one CDrawRes, made on first use with the share given (the first call
// decides); it lives until the program ends.
CDrawRes& drawRes(DrawShare share = DrawShare::NodeView);

}  // namespace veltrx::nodeview
