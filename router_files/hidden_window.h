// A hidden message window that belongs to an object: its messages go to a procedure of
// the object, and the window goes when the object does.
#pragma once

#include <functional>
#include <string_view>

#include "platform/messaging/windows.h"

namespace veltrx::dravole {

class HiddenWindow {
  public:
    using Procedure = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
    HiddenWindow(HWND parent, std::string_view title, Procedure procedure);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    explicit operator bool() const { return hwnd_ != kNoWindow; }

  private:
    HWND hwnd_ = kNoWindow;
    Procedure procedure_;
    friend LRESULT hiddenProc(HWND, UINT, WPARAM, LPARAM);
};

}  // namespace veltrx::dravole
