#include "services/popups/cavrin.h"

#include <QPointer>

#include <cstring>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "services/popups/popup_window.h"

using namespace veltrx;
using namespace veltrx::popups;

namespace {

std::vector<QPointer<PopupWindow>>& openPopups() {
    static std::vector<QPointer<PopupWindow>> all;
    return all;
}

template <typename D>
std::optional<PopupSource> sourceOf(const D& d, const std::string& groupName) {
    auto group = findGroup(groupName);
    if (!group) {
        messageBox(raw(toWindow(d.window)),
                   strprintf("The group %s is not in CAVRIN.INI.", printable(groupName).c_str()),
                   "Pop-up", MB_OK | MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    PopupSource s;
    s.group = *group;
    s.agent = d.address;
    s.community = std::string(d.community.view());
    s.timeout = d.timeout;
    s.label = std::string(d.label.view());
    // The interface of its counters (0: the target has none); a port number is no
    // interface index.
    s.instance.integer = interfaceOf(d);
    s.instance.slot = d.slot;
    s.instance.port = d.port;
    std::memcpy(s.instance.mac, d.mac, 6);
    return s;
}

void open(PopupStyle style, std::optional<PopupSource> source) {
    if (!source) return;
    auto* w = new PopupWindow(style, std::move(*source));
    openPopups().push_back(w);
    w->show();
}

}  // namespace

void vOpenGroupPopup(const stGROUP_POPUP& d) {
    auto s = sourceOf(d, std::string(d.group.view()));
    open(PopupStyle::Values, std::move(s));
}

void vOpenRecorderPopup(const stRECORDER_POPUP& d) {
    auto s = sourceOf(d, std::to_string(d.group.get()));
    open(PopupStyle::Recorder, std::move(s));
}

int iOpenActivityPopup(const stACTIVITY_POPUP& d) {
    auto s = sourceOf(d, std::to_string(d.group.get()));
    if (!s) return -1;
    open(PopupStyle::Activity, std::move(s));
    return 0;
}

void vClosePopups() {
    for (auto& w : openPopups())
        if (w) w->close();
}

void vReleasePopups() {
    openPopups().clear();
}

void vDetachPopups(HWND) {
    auto& all = openPopups();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const QPointer<PopupWindow>& w) { return w.isNull(); }),
              all.end());
}
