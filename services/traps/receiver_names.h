// The names by which the receiver and its clients find each other in a home.
#pragma once

namespace veltrx::traps {

constexpr const char* kReceiverProgram = "bildorn";
constexpr const char* kReceiverClass = "BildornReceiver";
constexpr const char* kClientClass = "BildornClient";
// Posted by the receiver to every client window after a commit: new rows wait.
constexpr const char* kNewTrapsMessage = "WM_BILDORN_NEW_TRAPS";

}  // namespace veltrx::traps
