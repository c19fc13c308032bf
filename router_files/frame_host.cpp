/*
 * Shows message boxes owned by the main window. The other two functions end in the overload that
 * takes a text, so the owner and caption are set in one place.
 */
#include "router_files/frame_host.h"

#include "platform/core/diagnostics.h"
#include "router_files/strings.h"

namespace veltrx::dravole {

int frameBox(FrameHost& host, const std::string& text, unsigned flags) {
    return messageBox(raw(host.frameWindow()), text, loadString(IDS_CAPTION), flags);
}

int frameBox(FrameHost& host, int stringId, unsigned flags) {
    return frameBox(host, loadString(stringId), flags);
}

void noAnswerBox(FrameHost& host) {
    frameBox(host, "The router did not answer. Please try again.", MB_OK | MB_ICONSTOP);
}

}  // namespace veltrx::dravole
