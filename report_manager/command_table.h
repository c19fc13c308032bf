// What the report manager shows of each command: its menu text, its prompt (the status
// bar's text and, after the newline, the tip of its button), its icon and its help
// context; and the toolbar's slots.
#pragma once

#include <QString>

#include <array>
#include <string>

#include "report_manager/report_list.h"

namespace veltrx::zeda {

struct CommandInfo {
    int id;
    const char* menuText;
    const char* prompt;  // "long\nshort"
    const char* icon;
    const char* shortcut;  // a QKeySequence text, or null
};

const CommandInfo* commandInfo(int id);
// The status-bar part of a prompt (before the newline) and the tip (after it; the whole
// prompt when it has none).
QString promptText(int id);
QString tipText(int id);
int iHelpContextOfCommand(int id);

// The toolbar, left to right; 0 is a separator.
constexpr std::array<int, 15> kToolbarSlots{
    kCreateNew,  kCreateFromCopy, kViewParams,      kDisplayReport,    kSaveAs,
    0,           kStopCollection, kPauseCollection, kResumeCollection, 0,
    kFindReport, kUpdateStatus,   kDeleteReport,    kDeleteAll,        kContextHelp};

constexpr const char* kHelpFile = "ZEDA.HLP";
constexpr int kQuestionHelpContext = 32;  // the Help of the Yes/No questions
constexpr int kUsingHelpContext = 1;

}  // namespace veltrx::zeda
