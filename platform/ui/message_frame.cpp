/*
 * Joins a Qt main window to a message window, so that messages to the HWND run handlers kept in
 * the frame. The class has one window procedure, which finds the frame in a process-wide map and
 * passes the message to its own procedure. Restore and shutdown requests are registered messages
 * handled the same way. The static functions are the calling side: they look for a window of the
 * class and post the restore message to it.
 */
#include "platform/ui/message_frame.h"

#include <QApplication>
#include <QDialog>

#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/shutdown.h"

namespace veltrx::ui {
namespace {

constexpr const char* kRestoreMessage = "WM_UI_RESTORE_INSTANCE";
constexpr std::uint64_t kStartingWaitMs = 5000;
constexpr std::uint32_t kStartingPollMs = 50;

// The frame of each message window of this process.
std::map<HWND, MessageFrame*>& frames() {
    static std::map<HWND, MessageFrame*> map;
    return map;
}

}  // namespace

MessageFrame::MessageFrame(const std::string& className, const std::string& title,
                           int windowWordBytes, QWidget* parent)
    : QMainWindow(parent) {
    // Registered with each frame: a class lives as long as the messaging it was
    // registered in (a test opens messaging anew), and a second registration is refused
    // harmlessly.
    RegisterClass({className,
                   [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       // A captureless function cannot hold the frame, hence the lookup by handle.
                       // A message that comes before the handle is entered or after it is erased
                       // gets the default answer.
                       auto it = frames().find(h);
                       if (it == frames().end()) return DefWindowProc(h, m, w, l);
                       return it->second->procedure(m, w, l);
                   },
                   windowWordBytes});
    hwnd_ = CreateWindow(className, title);
    if (hwnd_ != kNoWindow) frames()[hwnd_] = this;
    setWindowTitle(QString::fromStdString(title));
    onRegisteredMessage(kRestoreMessage, [this](WPARAM, LPARAM) -> LRESULT {
        // show() alone would leave a minimized window minimized.
        if (isMinimized()) showNormal();
        show();
        raise();
        activateWindow();
        return 0;
    });
}

MessageFrame::~MessageFrame() {
    if (hwnd_ != kNoWindow) {
        // Erased before the window is destroyed, so that a message during destruction cannot reach
        // this object.
        frames().erase(hwnd_);
        DestroyWindow(hwnd_);
    }
}

void MessageFrame::onMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
    // A second handler for the same message replaces the first.
    handlers_[message] = std::move(handler);
}

void MessageFrame::onRegisteredMessage(std::string_view name,
                                       std::function<LRESULT(WPARAM, LPARAM)> handler) {
    // Number 0 means the name could not be registered, and the handler is dropped.
    if (UINT m = RegisterWindowMessage(name)) onMessage(m, std::move(handler));
}

void MessageFrame::closeOnSuiteShutdown() {
    for (const char* name : kShutdownMessageNames)
        onRegisteredMessage(name, [this](WPARAM, LPARAM) -> LRESULT {
            // Closed after the message returns, as the close command would.
            QMetaObject::invokeMethod(
                this, [this] { closeForShutdown(); }, Qt::QueuedConnection);
            return 0;
        });
}

void MessageFrame::closeForShutdown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    close();
}

void MessageFrame::setFrameTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
    // The message window has a title of its own, which must follow the visible one for other
    // processes to find it.
    if (hwnd_ != kNoWindow) SetWindowText(hwnd_, title);
}

LRESULT MessageFrame::procedure(UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = handlers_.find(message);
    if (it != handlers_.end()) return it->second(wParam, lParam);
    return DefWindowProc(hwnd_, message, wParam, lParam);
}

bool MessageFrame::raiseEarlierInstance(const std::string& className) {
    return raiseEarlierInstance(className, [](HWND) { return true; });
}

bool MessageFrame::raiseEarlierInstance(const std::string& className,
                                        const std::function<bool(HWND)>& match) {
    for (HWND h : FindWindows(className))
        if (GetWindowProcess(h) != 0 && match(h)) {
            PostMessage(h, RegisterWindowMessage(kRestoreMessage), 0, 0);
            return true;
        }
    return false;
}

bool MessageFrame::raiseStartingInstance(const std::string& className,
                                         const std::function<bool(HWND)>& match) {
    // The limit is a point in time, not a duration: with the clock at 10000 it is 15000.
    return waitUntil([&] { return raiseEarlierInstance(className, match); },
                     currentClock().nowMs() + kStartingWaitMs, kStartingPollMs);
}

}  // namespace veltrx::ui
