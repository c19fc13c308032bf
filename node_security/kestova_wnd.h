// The node security tool's hidden main window: it takes the pop-up requests that this
// instance and later ones send (iCreateTblPopup), keeps the open pop-ups, purges the
// closed ones every second and closes the program after 20 ticks without any.
#pragma once

#include <functional>
#include <memory>

#include "node_security/tag_object.h"
#include "platform/ui/message_window.h"

namespace veltrx::kestova {

constexpr const char* kMainTitle = "Quorvane TR NodeSecurity Main Window";
constexpr const char* kCreatePopupMessage = "iCreateTblPopup";
constexpr UINT kIdleTimer = 1001;
constexpr UINT kIdleTickMs = 1000;
constexpr int kIdleTicksToClose = 20;

class CKestovaWnd {
  public:
    // closed: what ends the program once the window has closed.
    explicit CKestovaWnd(std::function<void()> closed);
    ~CKestovaWnd();
    CKestovaWnd(const CKestovaWnd&) = delete;
    CKestovaWnd& operator=(const CKestovaWnd&) = delete;

    bool ok() const { return window_ && translator_ != kNoWindow; }
    HWND hwnd() const { return window_ ? window_->hwnd() : kNoWindow; }
    void vStartIdleTimer();

    LRESULT OnCreateTblPopup(WPARAM wParam, LPARAM lParam);
    void OnTimer();
    void OnClose();
    // The suite shuts down: as a close; the answer is 1.
    LRESULT OnSystemShutdown();
    // The session ends (ending) or goes on.
    void OnEndSession(bool ending);
    CTagList* tags() const { return tags_.get(); }
    int idleTicks() const { return idleTicks_; }

  private:
    std::unique_ptr<ui::MessageWindow> window_;
    HWND translator_ = kNoWindow;
    std::unique_ptr<CTagList> tags_;
    UINT timerId_ = 0;
    int idleTicks_ = 0;
    CTagObject* creating_ = nullptr;  // the pop-up whose hub is being identified
    bool closed_ = false;
    std::function<void()> onClosed_;
};

}  // namespace veltrx::kestova
