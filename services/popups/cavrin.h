// CAVRIN, the pop-ups of the node view: windows that show the live values of a named
// group of objects of a device (CAVRIN.INI [Group NAME]), as a table of values, of their
// rates (activity), or a plot of the rates over time (recorder).
#pragma once

#include <cstdint>

#include "platform/messaging/handles.h"
#include "services/popups/popup_records.h"

void vOpenGroupPopup(const veltrx::popups::stGROUP_POPUP& request);
void vOpenRecorderPopup(const veltrx::popups::stRECORDER_POPUP& request);
int iOpenActivityPopup(const veltrx::popups::stACTIVITY_POPUP& request);
// The pop-ups of the process: closed, their polls ended, and let go of the frame.
void vClosePopups();
void vReleasePopups();
void vDetachPopups(veltrx::HWND frame);

// KARBEL's describe action: a dialog that edits the name and label of the device with
// that address in the device database, which tells every program of the change.
int iRunDescAction(veltrx::HWND frame, const char* description, int id, const NETADDRESS* address,
                   const char* name, const std::uint8_t* mac, int flag);
