// The node view's launcher: a template of VELTRX.INI [Command Line] expanded for the chosen
// device and started, with the failure shown.
#pragma once

#include <string_view>

#include "platform/core/launch_template.h"

namespace veltrx::nodeview {

// Expands and starts the line; a failure shows "WinExec (LINE) : ErrCode = N". The
// result of the start (33 done, below 32 failed).
unsigned iLaunchTemplate(std::string_view line, const LaunchValues& v);

}  // namespace veltrx::nodeview
