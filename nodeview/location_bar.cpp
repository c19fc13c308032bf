#include "nodeview/location_bar.h"

#include <QPainter>

#include "nodeview/common/draw_res.h"
#include "nodeview/node_menu.h"
#include "nodeview/node_painter.h"
#include "platform/core/text.h"
#include "services/nodes/salvekt.h"

namespace veltrx::nodeview {
namespace {

constexpr int kBoxMost = 160;
constexpr int kBoxInset = 12;
constexpr int kSymbolArea = 20;
constexpr int kNarrowest = 50;
constexpr int kGap = 10;

}  // namespace

std::string locationText(const CMvObject& t) {
    std::string address = bIsNetAddressNull(&t.address) ? "" : formatAddress(t.address);
    std::string location;
    if (!bIsNetAddressNull(&t.agent) && t.objectKind != 0 && t.slot != 0) {
        if (t.formatter != 0)
            location = "Located at " + printable(t.hubText) + " " +
                       slotPortLabel(t.formatter, t.slot, t.port);
        else
            location = strprintf("Located at %s Slot %d Port %d", printable(t.hubText).c_str(),
                                 t.slot, t.port);
    }
    if (address.empty()) return location;
    return location.empty() ? address : address + "  " + location;
}

class CMvToolBar::Strip : public QWidget {
  public:
    explicit Strip(CMvToolBar* bar) : QWidget(bar), bar_(bar) {
        setObjectName("locationStrip");
        setMinimumHeight(26);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (width() <= kNarrowest) return;
        QPainter dc(this);
        const CDrawRes& res = drawRes();
        int boxWidth = std::min(width() - kBoxInset, kBoxMost);
        QRect box(4, 3, boxWidth, height() - 6);
        dc.fillRect(box, res.faceBrush().color().lighter(108));
        res.vDrawBevelEdge(dc, box.left(), box.top(), box.right() + 1, box.bottom() + 1);
        QString fallback = bar_->kind_ == 1 ? "GENERIC" : "GENERICNODE";
        vDrawNamedSymbol(dc, QRect(box.left(), box.top(), kSymbolArea, box.height()), 2,
                         bar_->symbol_.isEmpty() ? fallback : bar_->symbol_,
                         QColor(0xB0, 0xBE, 0xC5), fallback);
        dc.setFont(res.font(FontSlot::ToolBar));
        dc.setPen(res.buttonText());
        QRect name = box.adjusted(kSymbolArea + 2, 0, -2, 0);
        dc.setClipRect(name);
        dc.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, bar_->name_);
        dc.setClipping(false);
        int rest = width() - box.right() - kGap;
        if (rest > 40)
            dc.drawText(QRect(box.right() + kGap, 0, rest, height()),
                        Qt::AlignLeft | Qt::AlignVCenter, bar_->right_);
    }

  private:
    CMvToolBar* bar_;
};

CMvToolBar::CMvToolBar(QWidget* parent) : QToolBar("Location", parent), strip_(new Strip(this)) {
    setObjectName("locationBar");
    setMovable(false);
    addWidget(strip_);
}

void CMvToolBar::takeTarget(const CMvObject& t) {
    name_ = QString::fromStdString(printable(t.name));
    symbol_ = QString::fromStdString(t.symbol);
    kind_ = t.targetKind;
    right_ = QString::fromStdString(locationText(t));
    strip_->update();
}

}  // namespace veltrx::nodeview
