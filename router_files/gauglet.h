// GAUGLET, the progress-bar control that the router file manager loads by name: a
// control of the window class "ProgressBar" whose range is set with WM_USER+1 (wParam the
// maximum) and position with WM_USER+3 (wParam the position).
#pragma once

class QWidget;

namespace veltrx::dravole {

constexpr const char* kGaugletLibrary = "GAUGLET.DLL";
constexpr const char* kProgressBarClass = "ProgressBar";
constexpr unsigned PBM_SETRANGE = 0x0400 + 1;
constexpr unsigned PBM_SETPOS = 0x0400 + 3;

// The library's entry points, by these names.
using GaugletCreateFn = QWidget* (*)(QWidget* parent);
using GaugletSendFn = long (*)(QWidget* control, unsigned message, unsigned long wParam);
constexpr const char* kGaugletCreate = "GaugletCreateControl";
constexpr const char* kGaugletSend = "GaugletSendMessage";

}  // namespace veltrx::dravole
