/*
 * Polls the X server's lock lights and shows them as status bar labels, enabled while the lock is
 * on. The constructor and the timer both go through refresh, which does the reading. Panes, atoms
 * and kLocks are matched by index, so they must keep the same length and order.
 */
#include "platform/ui/key_indicators.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

#include <X11/XKBlib.h>

namespace veltrx::ui {
namespace {

struct Lock {
    const char* text;
    const char* indicator;  // the X server's name of its light
};
constexpr Lock kLocks[] = {{"CAPS", "Caps Lock"}, {"NUM", "Num Lock"}, {"SCRL", "Scroll Lock"}};
constexpr int kPollMs = 300;

// Null when Qt is not running on X11; refresh then shows the locks as off.
Display* display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

KeyIndicators::KeyIndicators(QStatusBar* bar) : QObject(bar) {
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QString::fromLatin1(kLocks[i].text));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(QFontMetrics(pane->font()).horizontalAdvance("SCRL") + 12);
        bar->addPermanentWidget(pane);
        panes_[i] = pane;
    }
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_.start(kPollMs);
    // The first tick comes only after kPollMs, so the panes are filled at once.
    refresh();
}

void KeyIndicators::refresh() {
    Display* d = display();
    // Shared by all instances; the atoms are looked up again when the display pointer changes.
    static Display* named = nullptr;
    static std::array<Atom, 3> atoms{};
    if (d && d != named) {
        // True asks only for names the server already knows; an unknown one gives None and its
        // pane stays grey.
        for (std::size_t i = 0; i < atoms.size(); ++i)
            atoms[i] = XInternAtom(d, kLocks[i].indicator, True);
        named = d;
    }
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        Bool on = False;
        if (d && (atoms[i] == None ||
                  !XkbGetNamedIndicator(d, atoms[i], nullptr, &on, nullptr, nullptr)))
            on = False;
        // Off is the text greyed, as a lock light that is dark.
        panes_[i]->setText(QString::fromLatin1(kLocks[i].text));
        panes_[i]->setEnabled(on);
    }
}

}  // namespace veltrx::ui
