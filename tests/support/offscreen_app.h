// The one QApplication of a test process whose widgets need no display.
#pragma once

#include <QApplication>
#include <QInputDevice>

namespace veltrx::testing {

inline QApplication& offscreenApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The list of input devices is made first, so that it outlives the application: a
    // mouse event sent in a test gives the application a pointing device, which leaves
    // that list when the application ends at exit.
    QInputDevice::devices();
    static QApplication a(argc, argv);
    return a;
}

}  // namespace veltrx::testing
