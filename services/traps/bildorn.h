// The trap store's calls, by their established names: registering a window for live
// traps, reading a live trap, querying and deleting stored traps, and the severity tables.
// The receiver (the bildorn program) is started by the first registration of the home.
#pragma once

#include <cstdint>

#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "services/traps/trap_records.h"

using veltrx::traps::stBILDORN_TRAP;
using veltrx::traps::TRAPHISTREC;
using veltrx::traps::TRAPQUERY;

// From now on the window receives WM_TRAP_NOTIFY for each trap the home receives. The
// nine words after the window are reserved (pass zeros). Above 0: registered; otherwise
// no receiver could be started (its reason is on stderr).
int iRegisterTrapWindow(veltrx::HWND window, int, int, int, int, int, int, int, int, int);
void vUnregisterTrapWindow(veltrx::HWND window);

// Reading a live trap (the locked block of WM_TRAP_NOTIFY).
int bGetTrapSource(const stBILDORN_TRAP* trap, NETADDRESS* source);
std::uint16_t iGetTrapSeverity(const stBILDORN_TRAP* trap);
void vGetTrapDescription(veltrx::HGLOBAL trap, int size, char* text);
std::int32_t lGetTrapTime(const stBILDORN_TRAP* trap);
// The length of the type text, 0 when the trap has none.
int iGetTrapTypeText(const stBILDORN_TRAP* trap, char* text, int size);
std::int16_t iGetTrapNumberA(const stBILDORN_TRAP* trap);  // help context
std::int16_t iGetTrapNumberB(const stBILDORN_TRAP* trap);  // trap id
std::int64_t lGetTrapRow(const stBILDORN_TRAP* trap);      // the store's number of it
void vFreeTrap(veltrx::HGLOBAL trap);

// Kind 1: with count 0 the number of stored traps of the addresses; with a buffer of count
// records, the newest count of them, oldest first; the number filled. -1 on failure. While
// a window of this process is registered, only the traps already handed to it live count:
// the later ones reach it as WM_TRAP_NOTIFY.
int iQueryTrapList(const TRAPQUERY* query, int count, TRAPHISTREC* buffer);
// Kinds 5 and 7: deletes; the number deleted, -1 when the store failed. With rows, only
// those of the stored traps that match go.
std::int32_t lTrapRecordQuery(const TRAPQUERY* query);

void vGetSeverityLabel(int index, char* text);  // text holds 32 bytes
void vGetSeverityColor(int index, std::uint32_t* color);
void vGetSeverityAttr(int index, std::uint16_t* rank);

namespace veltrx::traps {
constexpr int kSeverityLabelSize = 32;
// The receiver's window, or kNoWindow when none runs in the home.
HWND receiverWindow();
}  // namespace veltrx::traps
