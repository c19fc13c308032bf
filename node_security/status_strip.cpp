#include "node_security/status_strip.h"

#include "agent_server/agent_srv.h"
#include "node_security/table_walk.h"
#include "platform/core/text.h"
#include "translator/request_block.h"

namespace veltrx::kestova {

StatePane statePane(const StripState& s) {
    std::uint8_t t = static_cast<std::uint8_t>(s.lastStatus >> 8);
    bool overflow = isAreaFull(s.lastStatus);
    if (s.lastStatus != 0 && !overflow) {
        const QColor red(255, 0, 0);
        if (t == xltr::XS_AGENT_ERROR + 2) return {red, "Invalid objects"};
        if (t == xltr::XS_TIMEOUT) return {red, "  Time out"};
        // An error the agent reported has no translator status: its word is shown.
        return {red, strprintf(" Error(%d)", t ? t : s.lastStatus)};
    }
    const QColor blue(0, 0, 255);
    if (overflow) return {blue, "Ovfl,get again"};
    if (s.hold) return {blue, "  Hold"};
    if (!s.gotData) return {blue, "  Get..."};
    return {QColor(0, 255, 0), ""};
}

std::string totalText(long rows) {
    return strprintf("Total: %ld", rows);
}

std::string updateText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, "%x , %X ", &local);
    return text;
}

}  // namespace veltrx::kestova
