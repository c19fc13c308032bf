#include "router_files/strings.h"

#include <map>

namespace veltrx::dravole {

std::string loadString(int id) {
    static const std::map<int, const char*> table = {
        {2, "Copies file"},
        {3, "Deletes file"},
        {4, "Compacts Flash card"},
        {5, "Formats Flash card"},
        {6, "Quits Router File Manager"},
        {8, "Displays program information and version"},
        {9, "Refreshes the volume list"},
        {10, "Refreshes the current volume"},
        {11, "Transfers a file from the router via TFTP"},
        {12, "Transfers a file to the router via TFTP"},
        {309, "The specified file already exists. Do you want to overwrite it?"},
        {400, "Getting files from router..."},
        {401, "Router requires file name's first character to be a letter."},
        {402, "No file name is specified."},
        {403, "Router requires alphanumeric file names."},
        {404, "File name cannot exceed 15 characters."},
        {405,
         "Router File Manager cannot find the specified file on the Flash card\n"
         "Please check the file name again."},
        {406, "Copying file..."},
        {407, "Deleting file..."},
        {408, "Compacting volume..."},
        {409, "Formatting volume..."},
        {410, "Transferring file to PC..."},
        {411, "Transferring file to router..."},
        {500, "Updating MIB file system..."},
        {502, "Refreshing..."},
        {503, "There is not enough contiguous space left on the volume to copy."},
        {504, "Cannot copy a file onto itself."},
        {505, "Cannot transfer file because Flash card is write-protected."},
        {506, "Cannot copy file because Flash card is write-protected."},
        {507, "Cannot delete file because Flash card is write-protected."},
        {508, "Cannot compact Flash card because it is write-protected."},
        {509, "Cannot format Flash card because it is write-protected."},
        {510, "Flash card has been removed. Discovering file system(s)..."},
        {511, "Router File Manager"},
        {513, "Please select a file name to be copied."},
        {514, "Please select a file name to be deleted."},
        {515, "SNMP lock set. "},
        {516,
         "There is not enough contiguous free space available to transfer a file to this "
         "Flash card."},
        {518,
         "There is no Flash card in this volume.\nInsert a Flash card and select Refresh "
         "Current Volume."},
        {519,
         "There is no Flash card in the router.\nInsert a Flash card and select Refresh Volume "
         "List."},
        {520, "There is not enough disk space available to transfer a file to this PC."},
        {521,
         "This router model is not supported by Fernwick. Please try another router "
         "connection."},
        {57345, "Ready"},
        {57666, "Lists help topics"},
    };
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

}  // namespace veltrx::dravole
