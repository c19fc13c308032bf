// The messages between the messaging tests and their helper process.
#pragma once

#include "platform/messaging/windows.h"

namespace veltrx::peer {

constexpr char kClass[] = "MessagingPeer";
constexpr UINT kSumBlock = WM_USER + 1;  // lParam: a block; posts kSumAnswer to wParam
constexpr UINT kSumAnswer = WM_USER + 2;
constexpr UINT kDouble = WM_USER + 3;        // returns wParam * 2
constexpr UINT kAskBack = WM_USER + 4;       // sends kDouble(wParam) to window lParam, returns +1
constexpr UINT kBusy = WM_USER + 5;          // stays busy for lParam ms
constexpr UINT kSequence = WM_USER + 6;      // lParam: the next number of a run
constexpr UINT kSequenceDone = WM_USER + 7;  // posts kSequenceAnswer(errors, count) to wParam
constexpr UINT kSequenceAnswer = WM_USER + 8;
constexpr UINT kHang = WM_USER + 9;  // prints "hanging" and never answers
constexpr UINT kPong = WM_USER + 10;
constexpr char kPing[] = "TrellanorPeerPing";  // registered; posts kPong(pid) to wParam

}  // namespace veltrx::peer
