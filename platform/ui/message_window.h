// A hidden message window of the home owned by an object: a dialog or a logic object that
// receives posted and sent messages (agent replies, registered messages) without being a
// frame. Messages without a handler get the default answer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/messaging/windows.h"

namespace veltrx::ui {

class MessageWindow {
  public:
    MessageWindow(const std::string& className, const std::string& title);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    void onMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);
    // By name; the message number, 0 when it cannot be registered.
    UINT onRegisteredMessage(std::string_view name, std::function<LRESULT(WPARAM, LPARAM)> handler);

  private:
    LRESULT procedure(UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = kNoWindow;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> handlers_;
};

}  // namespace veltrx::ui
