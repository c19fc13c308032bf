#include "router_files/hidden_window.h"

namespace veltrx::dravole {

namespace {
constexpr const char* kClass = "DravoleHidden";
}

LRESULT hiddenProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<HiddenWindow*>(GetProp(h, kClass));
    if (!self || !self->procedure_) return DefWindowProc(h, m, w, l);
    return self->procedure_(m, w, l);
}

HiddenWindow::HiddenWindow(HWND parent, std::string_view title, Procedure procedure)
    : procedure_(std::move(procedure)) {
    RegisterClass({kClass, hiddenProc});  // refused harmlessly once it exists
    hwnd_ = CreateWindow(kClass, title, parent);
    if (hwnd_ != kNoWindow) SetProp(hwnd_, kClass, reinterpret_cast<std::uintptr_t>(this));
}

HiddenWindow::~HiddenWindow() {
    if (hwnd_ != kNoWindow && IsWindow(hwnd_)) {
        RemoveProp(hwnd_, kClass);
        DestroyWindow(hwnd_);
    }
}

}  // namespace veltrx::dravole
