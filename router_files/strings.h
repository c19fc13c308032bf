// The router file manager's string table: the texts its boxes, status bar and prompts
// show, by their established numbers.
#pragma once

#include <string>

namespace veltrx::dravole {

enum StringId : int {
    IDS_COPY_PROMPT = 2,  // status-bar prompts 2 to 12
    IDS_RUI_FILE_OVERWRITE = 309,
    IDS_GETTING_FILES = 400,
    IDS_NAME_FIRST_LETTER = 401,
    IDS_NAME_EMPTY = 402,
    IDS_NAME_ALNUM = 403,
    IDS_NAME_TOO_LONG = 404,
    IDS_FILE_NOT_FOUND = 405,
    IDS_COPYING = 406,
    IDS_DELETING = 407,
    IDS_COMPACTING = 408,
    IDS_FORMATTING = 409,
    IDS_TO_PC = 410,
    IDS_TO_ROUTER = 411,
    IDS_UPDATING_MIB = 500,
    IDS_REFRESHING = 502,
    IDS_COPY_NO_ROOM = 503,
    IDS_COPY_ONTO_ITSELF = 504,
    IDS_PUT_PROTECTED = 505,
    IDS_COPY_PROTECTED = 506,
    IDS_DELETE_PROTECTED = 507,
    IDS_COMPACT_PROTECTED = 508,
    IDS_FORMAT_PROTECTED = 509,
    IDS_CARD_REMOVED = 510,
    IDS_CAPTION = 511,
    IDS_SELECT_COPY = 513,
    IDS_SELECT_DELETE = 514,
    IDS_SNMP_LOCK = 515,
    IDS_PUT_NO_ROOM = 516,
    IDS_NO_CARD_VOLUME = 518,
    IDS_NO_CARD_ROUTER = 519,
    IDS_GET_NO_ROOM = 520,
    IDS_MODEL_UNSUPPORTED = 521,
    IDS_READY = 57345,
    IDS_HELP_PROMPT = 57666,
};

// The text of a string id; empty for an unknown one.
std::string loadString(int id);

}  // namespace veltrx::dravole
