/*
 * Holds two constant tables, one of command texts and one of help contexts, both searched from the
 * top by command id. promptText and tipText split the one prompt string of a command at its
 * newline, while the main frame takes menu text, icon and shortcut straight from the entry. An
 * unknown id is no error: the lookups answer with null, an empty text or context 0.
 */
#include "report_manager/command_table.h"

namespace veltrx::zeda {
namespace {

// Ids must be unique, as a search stops at the first match. A null icon or shortcut means none,
// and the main frame tests for both before it sets them.
constexpr CommandInfo kCommands[] = {
    {kCreateNew, "Create New...", "Start a new collection for a report\nCreate New ...",
     "create-new", nullptr},
    {kCreateFromCopy, "Create From Copy...",
     "Start a collection from an existing report template\nCreate From Copy ...", "create-copy",
     nullptr},
    {kViewParams, "View Collection Parameters",
     "View the collection parameters of the selected report\nView Collection Parameters",
     "view-params", "Alt+V"},
    {kDisplayReport, "Display Report",
     "Display data samples of the selected report\nDisplay Report", "display-report", "Alt+R"},
    {kSaveAs, "Save As...", "Save the selected report with a new name\nSave As", "save", nullptr},
    {kStopCollection, "Stop Data Collection",
     "Stop the selected data collection\nStop Data Collection", "stop", "Alt+S"},
    {kPauseCollection, "Pause Data Collection",
     "Pause the selected data collection\nPause Data Collection", "pause", "Alt+P"},
    {kResumeCollection, "Resume Data Collection",
     "Resume the selected data collection\nResume Data Collection", "resume", "Alt+M"},
    {kFindReport, "Find Report", "Find the report based on Description\nFind Report", "find",
     "Alt+F"},
    {kUpdateStatus, "Update Status", "Update Collection status\nUpdate Status", "update", "Alt+U"},
    {kDeleteReport, "Delete", "Delete the selected report from the database\nDelete", "delete",
     "Del"},
    {kDeleteAll, "Delete All", "Delete all the reports and reset the database\nDelete All",
     "delete-all", "Alt+A"},
    {kExit, "Exit", "Quit the application; prompts to stop the collections\nExit", nullptr,
     nullptr},
    {kHelpIndex, "Report Manager Index", "List Help topics\nHelp Index", nullptr, nullptr},
    {kUsingHelp, "Using Help", "Display instructions about how to use help\nHelp", nullptr,
     nullptr},
    {kAbout, "About Report Manager...",
     "Display program information, version number and copyright\nAbout", nullptr, nullptr},
    {kContextHelp, "Help", "Display help for clicked on buttons, menus and windows\nHelp", "help",
     "Shift+F1"},
    {kHelp, "Help", "Display help for the current task or command\nHelp", nullptr, "F1"},
};

struct HelpContext {
    int command;
    int context;
};
// Commands not listed here, such as kExit and kAbout, get context 0.
constexpr HelpContext kHelpContexts[] = {
    {kCreateNew, 21},      {kCreateFromCopy, 22},  {kViewParams, 23},       {kDisplayReport, 24},
    {kStopCollection, 25}, {kPauseCollection, 26}, {kResumeCollection, 27}, {kSaveAs, 28},
    {kFindReport, 30},     {kUpdateStatus, 31},    {kDeleteReport, 32},     {kDeleteAll, 33},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid and must not be deleted.
const CommandInfo* commandInfo(int id) {
    for (const CommandInfo& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// In the prompt of kHelpIndex the newline is at index 16, so this gives the first 16 characters,
// "List Help topics".
QString promptText(int id) {
    const CommandInfo* c = commandInfo(id);
    if (!c) return {};
    QString p = c->prompt;
    int nl = p.indexOf('\n');
    return nl < 0 ? p : p.left(nl);
}

// Starts one past the newline: for kHelpIndex from index 17 on, "Help Index".
QString tipText(int id) {
    const CommandInfo* c = commandInfo(id);
    if (!c) return {};
    QString p = c->prompt;
    int nl = p.indexOf('\n');
    return nl < 0 ? p : p.mid(nl + 1);
}

int iHelpContextOfCommand(int id) {
    for (const HelpContext& h : kHelpContexts)
        if (h.command == id) return h.context;
    return 0;
}

}  // namespace veltrx::zeda
