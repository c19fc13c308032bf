// Registered messages: one table of names for the home, numbered from 0xC000.
#include <cstring>

#include "platform/core/text.h"
#include "platform/messaging/messaging_state.h"
#include "platform/messaging/windows.h"

namespace veltrx {

using namespace messaging;

// The slot's index gives the number, so slot 2 yields 0xC002, and the lock keeps two processes
// from filling one slot. Returns 0 when the table is full.
UINT RegisterWindowMessage(std::string_view name) {
    State* s = state();
    if (!s || name.empty() || name.size() >= kNameBytes) return 0;
    TableLock lock(s->file);
    auto names = s->file.names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        NameEntry& e = names[i];
        std::string_view held = textOf(e.name);
        if (held.empty()) {
            std::memcpy(e.name, name.data(), name.size());
            e.name[name.size()] = '\0';
        }
        // held was measured before the copy, so it still counts as empty and a new entry returns
        // here.
        if (held.empty() || equalsNoCase(held, name))
            return kFirstRegisteredMessage + static_cast<UINT>(i);
    }
    return 0;
}

}  // namespace veltrx
