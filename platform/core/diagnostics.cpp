#include "platform/core/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace veltrx {
namespace {

MessageBoxHandler& boxHandler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

void debugOutput(std::string_view text) {
    static const bool enabled = std::getenv("VELTRX_DEBUG") != nullptr;
    if (enabled) std::fprintf(stderr, "%.*s", static_cast<int>(text.size()), text.data());
}

int cautiousAnswer(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_RETRYCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDOK;
    }
}

int messageBox(unsigned owner, std::string_view text, std::string_view caption, unsigned flags) {
    return messageBox(owner, text, caption, flags, {});
}

int messageBox(unsigned owner, std::string_view text, std::string_view caption, unsigned flags,
               HelpTopic help) {
    MessageBoxRequest request{owner, std::string(text), std::string(caption), flags,
                              std::move(help)};
    if (auto& handler = boxHandler()) return handler(request);
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return cautiousAnswer(flags);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler old = std::move(boxHandler());
    boxHandler() = std::move(handler);
    return old;
}

}  // namespace veltrx
