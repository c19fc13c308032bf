/*
 * Holds the tool's messages in one table, which is handed to the shared module and also searched
 * by messageText. The vShowMessage calls look a text up by its id, fill in arguments where given
 * and show the result in a message box.
 */
#include "node_security/kestova_strings.h"

#include <array>

#include "nodeview/common/string_table.h"
#include "platform/core/diagnostics.h"

namespace veltrx::kestova {
namespace {

const std::array<nodeview::StringEntry, 8> kStrings = {{
    {IDS_NOMEMORY, "KESTOVA-001 : Not Enough Memory."},
    {IDS_NOARGUMENT, "KESTOVA-002 : No Argument."},
    {IDS_NEEDNETADDRESS, "KESTOVA-003 : Need netaddress."},
    {IDS_NOGROUPNAME, "KESTOVA-004 : Cannot find group name for this popup."},
    {IDS_NOMIBDEFINITIONS, "KESTOVA-005 : Cannot find the MIB definitions."},
    {IDS_CANNOTIDENTIFY, "KESTOVA-006 : Cannot identify the device."},
    {IDS_VALUETOOLONG, "KESTOVA-007 : The value of %s is too long."},
    {IDS_ENTRYTOOLONG, "KESTOVA-008 : TBLPOPUP.INI [%s] %s is too long."},
}};

// Replaces the first and second %s of a text; a format is never built from outside text.
std::string fill(std::string text, const std::string& first, const std::string& second) {
    std::size_t at = 0;
    for (const std::string* arg : {&first, &second}) {
        // When no %s is left the loop stops, so an empty second argument does no harm to a text
        // with one place.
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, *arg);
        // Continues behind the inserted text, so a %s inside the first argument is not taken for
        // the place of the second.
        at += arg->size();
    }
    return text;
}

}  // namespace

void vInstallKestovaStrings() {
    nodeview::vSetStringTable(kStrings);
}

// An unknown id gives an empty text, so vShowMessage would show an empty box.
std::string messageText(int id) {
    for (const auto& e : kStrings)
        if (e.id == id) return e.text;
    return {};
}

void vShowMessage(int id) {
    messageBox(0, messageText(id), kMessageCaption, MB_OK | MB_ICONSTOP);
}

void vShowMessage(int id, const std::string& first, const std::string& second) {
    messageBox(0, fill(messageText(id), first, second), kMessageCaption, MB_OK | MB_ICONSTOP);
}

}  // namespace veltrx::kestova
