#include "services/nodes/salvekt.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/text.h"

namespace veltrx::nodes {
namespace {

struct Words {
    std::string slot, port;
};

// The formatters of the process, by handle. Handles run 1 to 65535 and are not reused
// at once.
struct Formatters {
    std::map<std::uint16_t, Words> byHandle;
    std::uint16_t next = 1;
};
Formatters& formatters() {
    static Formatters f;
    return f;
}

}  // namespace

std::uint16_t hMakeFieldFormatter(const std::string& slotWord, const std::string& portWord) {
    Formatters& f = formatters();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        std::uint16_t h = f.next;
        f.next = static_cast<std::uint16_t>(f.next == 0xFFFF ? 1 : f.next + 1);
        if (f.byHandle.emplace(h, Words{slotWord, portWord}).second) return h;
    }
    return 0;
}

void vFreeFieldFormatter(std::uint16_t formatter) {
    formatters().byHandle.erase(formatter);
}

}  // namespace veltrx::nodes

void vFormatFieldValue(std::uint16_t formatter, int kind, int widthClass, unsigned value, int,
                       int limit, std::span<char> out) {
    using namespace veltrx::nodes;
    if (out.empty()) return;
    const auto& all = formatters().byHandle;
    auto it = all.find(formatter);
    bool slot = kind == static_cast<int>(FieldKind::Slot);
    std::string word =
        it == all.end() ? (slot ? "Slot" : "Port") : (slot ? it->second.slot : it->second.port);
    std::string text = widthClass == kShortForm ? veltrx::strprintf("%.1s%u", word.c_str(), value)
                                                : veltrx::strprintf("%s %u", word.c_str(), value);
    std::size_t n =
        std::min({text.size(), static_cast<std::size_t>(std::max(limit, 0)), out.size() - 1});
    std::memcpy(out.data(), text.data(), n);
    out[n] = 0;
}
