#include "platform/ui/screen_fit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace veltrx::ui {
namespace {

// How long after a window is shown its moves and resizes are still the window manager's
// placing and framing rather than the user's.
constexpr int kPlacingMs = 1500;
constexpr int kFramedMs = 400;
// A window manager's frame, in the screen's pixels: borders, and a title bar at the top.
const QMargins kCommonFrame(4, 30, 4, 8);
constexpr const char* kPlacingUntil = "veltrxPlacingUntil";
constexpr const char* kFitQueued = "veltrxFitQueued";

// Menus, tool tips and splash screens place themselves; these are the windows a user
// moves and resizes.
bool isFramedWindow(const QWidget& w) {
    if (!w.isWindow()) return false;
    switch (w.windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            return !(w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
        default:
            return false;
    }
}

// A framed window's margins; at a scale that splits the screen's pixels, one more on each
// side, so that a margin rounded down still keeps the frame inside.
QMargins marginsOf(const QWidget& w) {
    QRect frame = w.frameGeometry();
    QRect inner = w.geometry();
    QMargins m(inner.left() - frame.left(), inner.top() - frame.top(),
               frame.right() - inner.right(), frame.bottom() - inner.bottom());
    if (m.isNull()) return m;
    qreal ratio = w.devicePixelRatioF();
    return ratio == std::floor(ratio) ? m : m + QMargins(1, 1, 1, 1);
}

// The frame's margins: the window's own once it is framed, else another framed window's,
// else a common frame's. A window manager may not take a resize that comes while it frames
// the window, so a window is sized for a frame before it is mapped.
QMargins frameMargins(const QWidget& window, bool mapped) {
    if (!marginsOf(window).isNull()) return marginsOf(window);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && isFramedWindow(*w) && !marginsOf(*w).isNull())
            return marginsOf(*w);
    if (mapped) return {};  // on the screen and not framed: there is no window manager
    auto pixels = [&](int n) {
        return static_cast<int>(std::ceil(n / window.devicePixelRatioF()));
    };
    return {pixels(kCommonFrame.left()), pixels(kCommonFrame.top()), pixels(kCommonFrame.right()),
            pixels(kCommonFrame.bottom())};
}

// Fits a window; before it is mapped, for the frame that it is about to get.
void fit(QWidget& window, bool mapped) {
    if (!isFramedWindow(window)) return;
    const QRect area = availableArea(window);
    const QMargins margins = frameMargins(window, mapped);
    const QRect frame = window.geometry().marginsAdded(margins);
    const QRect fitted = fittedFrame(frame, area);
    if (fitted == frame) return;
    QSize inner = fitted.size().shrunkBy(margins);
    // A stated or laid-out minimum that the screen cannot hold gives way to the screen.
    if (window.minimumWidth() > inner.width() || window.minimumHeight() > inner.height())
        window.setMinimumSize(window.minimumSize().boundedTo(inner));
    window.resize(inner);
    // A window that nobody placed yet is placed by Qt or the window manager, within the
    // area for the size it has now; once it is on the screen its frame is moved in.
    if (!window.testAttribute(Qt::WA_Moved) && !mapped) return;
    // A window's position is that of its frame, once Qt knows the frame; until then it is
    // the position of the window's inside, which the frame then surrounds.
    QPoint at = fitted.topLeft();
    if (marginsOf(window).isNull()) at += QPoint(margins.left(), margins.top());
    window.move(at);
}

class ScreenKeeper : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::Show:
                if (!isFramedWindow(*w)) break;
                // Fitted before a dialog centres itself on its owner, so that it centres
                // the size it will have; fitted again once the window manager framed it.
                fit(*w, false);
                w->setProperty(kPlacingUntil, QDeadlineTimer(kPlacingMs).deadline());
                queueFit(w);
                // The window manager frames a window when it gets to it, and a frame that
                // does not change the window's position moves nothing in Qt.
                QTimer::singleShot(kFramedMs, w, [guard = QPointer<QWidget>(w)] {
                    if (guard && guard->isVisible()) fitToScreen(*guard);
                });
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (isFramedWindow(*w) && w->isVisible() && (placing(*w) || tooLarge(*w)))
                    queueFit(w);
                break;
            default:
                break;
        }
        return false;
    }

  private:
    static bool placing(const QWidget& w) {
        QVariant until = w.property(kPlacingUntil);
        return until.isValid() && !QDeadlineTimer(until.toLongLong()).hasExpired();
    }
    static bool tooLarge(const QWidget& w) {
        QRect area = availableArea(w);
        QSize frame = w.frameGeometry().size();
        return frame.width() > area.width() || frame.height() > area.height();
    }
    // Once the events of this move or resize are through.
    static void queueFit(QWidget* w) {
        if (w->property(kFitQueued).toBool()) return;
        w->setProperty(kFitQueued, true);
        QTimer::singleShot(0, w, [guard = QPointer<QWidget>(w)] {
            if (!guard) return;
            guard->setProperty(kFitQueued, false);
            if (guard->isVisible()) fitToScreen(*guard);
        });
    }
};

}  // namespace

QRect fittedFrame(const QRect& wanted, const QRect& area) {
    QSize size = wanted.size().boundedTo(area.size());
    int x = std::clamp(wanted.x(), area.left(), area.left() + area.width() - size.width());
    int y = std::clamp(wanted.y(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}

QRect availableArea(const QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::screenAt(window.geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : window.frameGeometry();
}

void fitToScreen(QWidget& window) {
    fit(window, true);
}

void keepWindowsOnScreen(QApplication& app) {
    app.installEventFilter(new ScreenKeeper(&app));
}

}  // namespace veltrx::ui
