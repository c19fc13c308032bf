// Waiting inside Qt's loop when the process runs one, so that a nested GetMessage keeps
// the toolkit's windows and timers alive. Without a QCoreApplication nothing here runs.
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "platform/messaging/messaging_state.h"

namespace veltrx::messaging {

bool toolkitLoopRuns() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

void toolkitWait(int fd, int timeoutMs) {
    if (timeoutMs == 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (timeoutMs > 0) timer.start(timeoutMs);
    loop.exec();
}

void toolkitQuit(int exitCode) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->exit(exitCode);
}

}  // namespace veltrx::messaging
