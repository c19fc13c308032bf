/*
 * Watches mouse, key and leave events through a filter on the application and on the buttons, and
 * turns them into one label that is moved, refilled and hidden as needed. A mouse move finds the
 * slot under the pointer, then shows the tip at once or starts a single-shot timer that shows it.
 * slot_ holds the slot being shown or waited for, and visited_ picks between the two delays. Slots
 * are indexes into both actions() and the texts, so the two lists must keep the same order.
 */
#include "platform/ui/tips_toolbar.h"

#include <QActionEvent>
#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

namespace veltrx::ui {
namespace {

constexpr int kGapBelowButton = 4;
constexpr int kTipHeight = 15;
constexpr int kTipFontPixels = 14;
constexpr int kPointerHeight = 32;  // the pointer's standard size

}  // namespace

// The result has count entries, so the index of a text is its slot: count 3 reads keys "0", "1"
// and "2".
std::vector<QString> tipTexts(const IniFile& ini, std::string_view section, int count,
                              std::size_t limit) {
    std::vector<QString> texts;
    for (int i = 0; i < count; ++i) {
        std::string text = ini.getString(section, std::to_string(i));
        if (text.size() > limit) text.resize(limit);
        texts.push_back(QString::fromStdString(text));
    }
    return texts;
}

CTipsToolBar::CTipsToolBar(QWidget* parent) : QToolBar(parent) {
    setMouseTracking(true);
    setMovable(false);
    setFloatable(false);
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, [this] {
        if (slot_ >= 0) {
            visited_ = true;
            showTip(slot_);
        }
    });
    qApp->installEventFilter(this);
}

void CTipsToolBar::setTips(TipSettings settings) {
    settings_ = std::move(settings);
    // This stops a waiting timer too, so that a slot chosen with the old texts does not index the
    // new ones, which may be fewer.
    hideTip();
}

void CTipsToolBar::actionEvent(QActionEvent* event) {
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded)
        if (QWidget* w = widgetForAction(event->action())) {
            // Without tracking, Qt reports moves over the button only while a mouse button is
            // down.
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
}

int CTipsToolBar::slotAt(QPoint p) const {
    const QList<QAction*> all = actions();
    for (int i = 0; i < all.size(); ++i) {
        QWidget* w = widgetForAction(all[i]);
        if (w && w->isVisible() && w->geometry().contains(p)) return i;
    }
    return -1;
}

QString CTipsToolBar::shownTip() const {
    return tip_ && tip_->isVisible() ? tip_->text() : QString();
}

void CTipsToolBar::hideTip() {
    delay_.stop();
    if (tip_) tip_->hide();
}

// Ends the visit, so the next tip waits delayMs again; hideTip alone keeps visited_ and with it
// followDelayMs.
void CTipsToolBar::resetTip() {
    slot_ = -1;
    visited_ = false;
    hideTip();
}

void CTipsToolBar::pointerAt(QPoint global) {
    if (!settings_.enabled) return;
    if (QApplication::mouseButtons() & Qt::LeftButton) {
        hideTip();
        return;
    }
    if (settings_.onlyWhenActive && !window()->isActiveWindow()) {
        resetTip();
        return;
    }
    pointer_ = global;
    int slot = slotAt(mapFromGlobal(global));
    const QList<QAction*> all = actions();
    bool hasTip = slot >= 0 && slot < static_cast<int>(settings_.texts.size()) &&
                  !settings_.texts[static_cast<std::size_t>(slot)].isEmpty() &&
                  !all[slot]->isSeparator();
    // visited_ stays as it is, so crossing a separator or a slot without text does not end the
    // visit.
    if (!hasTip) {
        slot_ = -1;
        hideTip();
        return;
    }
    if (slot == slot_ && (tip_ && tip_->isVisible())) return;
    slot_ = slot;
    if ((settings_.delayMs > 0 && !visited_) || (settings_.followDelayMs > 0 && visited_)) {
        if (tip_) tip_->hide();
        // A running timer starts afresh when the pointer moves again, so the tip comes once the
        // pointer rests.
        delay_.start(visited_ ? settings_.followDelayMs : settings_.delayMs);
    } else {
        showTip(slot);
    }
}

void CTipsToolBar::showTip(int slot) {
    QWidget* host = parentWidget();
    QWidget* button = widgetForAction(actions().value(slot));
    if (!host || !button) return;
    if (!tip_) {
        // A child of the toolbar would be clipped to it, so the label belongs to the parent window
        // and can lie below the bar.
        tip_ = new QLabel(host);
        tip_->setObjectName("toolbarTip");
        tip_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f("Arial");
        f.setPixelSize(kTipFontPixels);
        tip_->setFont(f);
        tip_->setTextFormat(Qt::PlainText);
    }
    tip_->setStyleSheet(QString("QLabel { background: %1; color: %2; border: 1px solid %2; "
                                "padding: 0px 1px 0px 1px; }")
                            .arg(settings_.background.name(), settings_.text.name()));
    tip_->setText(settings_.texts[static_cast<std::size_t>(slot)]);
    QFontMetrics fm(tip_->font());
    int width = fm.horizontalAdvance(tip_->text()) + 3 + 4;
    // The 2 is the frame's line above and below: a font 16 high gives 18, one 12 high gives the
    // minimum of 15.
    int height = std::max(kTipHeight, fm.height() + 2);
    QRect r;
    // With the pointer at y 40 in the parent window, the tip's top is at 40 + 16 = 56.
    if (settings_.atPointer) {
        r = QRect(host->mapFromGlobal(pointer_) + QPoint(0, kPointerHeight / 2),
                  QSize(width, height));
    } else {
        QPoint bottomLeft = button->mapTo(host, QPoint(0, button->height()));
        r = QRect(bottomLeft.x(), bottomLeft.y() + kGapBelowButton, width, height);
    }
    // Kept inside the window when a button stands at its right edge.
    if (r.right() > host->width()) r.moveRight(host->width() - 1);
    tip_->setGeometry(r);
    tip_->raise();
    tip_->show();
}

void CTipsToolBar::pressed() {
    hideTip();
    if (QWidget* host = parentWidget()) host->setFocus();
}

bool CTipsToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    bool ours = w && (w == this || w->parentWidget() == this);
    switch (event->type()) {
        case QEvent::MouseMove:
            if (ours) pointerAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Leave:
            // A button also gets Leave when the pointer goes on to its neighbour; the visit ends
            // once the pointer is outside the toolbar.
            if (ours && !rect().contains(mapFromGlobal(QCursor::pos()))) resetTip();
            break;
        case QEvent::MouseButtonPress:
            if (ours) pressed();
            break;
        case QEvent::ToolTip:
            // The toolbar draws its own tips; Qt's would cover them.
            if (ours) return true;
            break;
        case QEvent::KeyPress:
            if (settings_.hideOnKey) resetTip();
            break;
        default:
            break;
    }
    return QToolBar::eventFilter(watched, event);
}

}  // namespace veltrx::ui
