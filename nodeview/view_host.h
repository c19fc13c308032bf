// What a view needs of its frame.
#pragma once

#include "platform/messaging/handles.h"

namespace veltrx::nodeview {

class CMvMgmtDoc;

class ViewHost {
  public:
    virtual ~ViewHost() = default;
    virtual CMvMgmtDoc* document() = 0;
    // QVRX_MV_CHANGETARGET, posted to the frame.
    virtual void postChangeTarget(int first, int second) = 0;
    // WM_COMMAND, posted to the frame.
    virtual void postCommand(int command) = 0;
    // QVRX_MV_CHANGESTATUSTEXT, sent to the frame.
    virtual void changeStatusText(int text, int pane) = 0;
    virtual HWND frameWindow() const = 0;
};

}  // namespace veltrx::nodeview
