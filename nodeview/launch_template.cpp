#include "nodeview/launch_template.h"

#include "platform/core/diagnostics.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"

namespace veltrx::nodeview {
namespace {

constexpr unsigned kStarted = 33;

}  // namespace

unsigned iLaunchTemplate(std::string_view line, const LaunchValues& v) {
    Expanded e = expandTemplate(line, v);
    unsigned code = 2;  // nothing to start
    if (!e.arguments.empty()) {
        std::vector<std::string> args(e.arguments.begin() + 1, e.arguments.end());
        StartResult r = startProgram(e.arguments.front(), args);
        code = r ? kStarted : 2;
    }
    if (code < 32)
        messageBox(0, strprintf("WinExec (%s) : ErrCode = %u", e.shown.c_str(), code), "MIRVEL",
                   MB_OK | MB_ICONEXCLAMATION);
    return code;
}

}  // namespace veltrx::nodeview
