#include "services/devices/change_notice.h"

#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"

namespace veltrx {

void notifyDeviceChange(std::uint16_t kind, std::int64_t key) {
    if (openMessaging()) return;  // no messaging: no program can be listening
    UINT message = RegisterWindowMessage("WM_QVRX_DB_CHANGE");
    if (message) PostMessage(HWND_BROADCAST, message, kind, static_cast<LPARAM>(key));
}

}  // namespace veltrx
