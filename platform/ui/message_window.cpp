/*
 * Gives an object that is no widget its own message window and runs the handler stored for each
 * message number. The object's address is kept as a property of the window, where the class
 * procedure reads it back, so the object must stay where it was built.
 */
#include "platform/ui/message_window.h"

namespace veltrx::ui {
namespace {

constexpr const char* kObjectProperty = "MessageWindowObject";

}  // namespace

MessageWindow::MessageWindow(const std::string& className, const std::string& title) {
    // Registered with each window: a class lives as long as the messaging it was registered
    // in, and a second registration is refused harmlessly.
    RegisterClass({className, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       auto* self = reinterpret_cast<MessageWindow*>(GetProp(h, kObjectProperty));
                       // No property is set until CreateWindow has returned, so an earlier message
                       // gets the default answer.
                       return self ? self->procedure(m, w, l) : DefWindowProc(h, m, w, l);
                   }});
    hwnd_ = CreateWindow(className, title);
    if (hwnd_ != kNoWindow) SetProp(hwnd_, kObjectProperty, reinterpret_cast<std::uintptr_t>(this));
}

MessageWindow::~MessageWindow() {
    if (hwnd_ == kNoWindow) return;
    // Removed first, so that a message during DestroyWindow no longer finds the object.
    RemoveProp(hwnd_, kObjectProperty);
    DestroyWindow(hwnd_);
}

void MessageWindow::onMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
    handlers_[message] = std::move(handler);
}

UINT MessageWindow::onRegisteredMessage(std::string_view name,
                                        std::function<LRESULT(WPARAM, LPARAM)> handler) {
    UINT m = RegisterWindowMessage(name);
    // Without a number there is nothing to file the handler under, so it is dropped.
    if (m) onMessage(m, std::move(handler));
    return m;
}

LRESULT MessageWindow::procedure(UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = handlers_.find(message);
    if (it != handlers_.end()) return it->second(wParam, lParam);
    return DefWindowProc(hwnd_, message, wParam, lParam);
}

}  // namespace veltrx::ui
