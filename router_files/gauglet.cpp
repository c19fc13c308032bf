// GAUGLET: Qt's progress bar as the suite's "ProgressBar" control.
#include "router_files/gauglet.h"

#include <QProgressBar>

using namespace veltrx::dravole;

extern "C" {

// A parent, when given, owns the bar. The range is 0 to 100 until PBM_SETRANGE changes it.
__attribute__((visibility("default"))) QWidget* GaugletCreateControl(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(kProgressBarClass);
    bar->setProperty("windowClass", kProgressBarClass);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    return bar;
}

__attribute__((visibility("default"))) long GaugletSendMessage(QWidget* control, unsigned message,
                                                               unsigned long wParam) {
    // A null control or another kind of widget gives 0.
    auto* bar = qobject_cast<QProgressBar*>(control);
    if (!bar) return 0;
    // Capped before the cast, so that a large value such as 0xFFFFFFFF does not turn negative.
    int value = static_cast<int>(wParam > 0x7FFFFFFF ? 0x7FFFFFFF : wParam);
    if (message == PBM_SETRANGE) {
        bar->setRange(0, value);
        return 1;
    }
    if (message == PBM_SETPOS) {
        int old = bar->value();
        // QProgressBar ignores a value outside its range, so 120 of 100 is shown as 100. The
        // previous position is returned.
        bar->setValue(std::min(value, bar->maximum()));
        return old;
    }
    return 0;
}
}
