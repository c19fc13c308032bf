// The one QApplication of a test process whose widgets need no display.
#pragma once

#include <QApplication>

namespace veltrx::testing {

inline QApplication& offscreenApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

}  // namespace veltrx::testing
