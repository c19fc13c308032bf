// The node security tool's string table: its messages, in the program's own words.
#pragma once

#include <string>

namespace veltrx::kestova {

enum KestovaMessage : int {
    IDS_NOMEMORY = 1,
    IDS_NOARGUMENT = 2,
    IDS_NEEDNETADDRESS = 3,
    IDS_NOGROUPNAME = 4,
    IDS_NOMIBDEFINITIONS = 5,
    IDS_CANNOTIDENTIFY = 6,
    IDS_VALUETOOLONG = 7,  // "%s": the switch
    IDS_ENTRYTOOLONG = 8,  // "%s", "%s": the section and the key
};

constexpr const char* kMessageCaption = "Node Security";

// Installs the table for the shared module's lookups (once, at start).
void vInstallKestovaStrings();
// The text of a message id; empty when there is none.
std::string messageText(int id);
// Shows a message of the table in a box with the OK button.
void vShowMessage(int id);
// Shows a message whose text is a format with its one or two arguments.
void vShowMessage(int id, const std::string& first, const std::string& second = {});

}  // namespace veltrx::kestova
