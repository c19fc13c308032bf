// Debug output and message boxes. Debug output reaches stderr only when VELTRX_DEBUG is
// set. A message box goes through a handler that a program (the window kit) or a test
// replaces: by default it is written to stderr and takes its cautious answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace veltrx {

void debugOutput(std::string_view text);

// Buttons and icons of a message box, combinable as the flags of the old call.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_ICONSTOP = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    MB_DEFBUTTON2 = 0x0100,
    MB_DEFBUTTON3 = 0x0200,
    MB_HELP = 0x4000,  // a Help button: it opens the box's help topic, and the box stays
};
constexpr unsigned MB_TYPEMASK = 0x000F;
constexpr unsigned MB_ICONMASK = 0x00F0;
constexpr unsigned MB_DEFMASK = 0x0F00;
enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

// The page of a help file that a box's Help button opens.
struct HelpTopic {
    std::string file;
    int context = 0;
};

struct MessageBoxRequest {
    unsigned owner = 0;  // window handle value, 0 for none
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
    HelpTopic help;  // with MB_HELP
};
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

int messageBox(unsigned owner, std::string_view text, std::string_view caption, unsigned flags);
int messageBox(unsigned owner, std::string_view text, std::string_view caption, unsigned flags,
               HelpTopic help);
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);
// The answer that risks least: Cancel, No, Abort, or OK where there is nothing else.
int cautiousAnswer(unsigned flags);

}  // namespace veltrx
