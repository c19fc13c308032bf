// Message boxes as Qt's. With VELTRX_BOX_ANSWERS naming a file, boxes are not shown: each
// takes the next answer of that file (one a line: OK, Cancel, Yes, No, Abort, Retry,
// Ignore; none left: the cautious answer), and "caption: text" is appended to the same
// file name with ".shown" added, so that a test drives a real program through its boxes.
#pragma once

#include <filesystem>

#include "platform/core/diagnostics.h"

namespace veltrx::ui {

void installMessageBoxes();
// The scripted handler on its own, for a test in the same process.
MessageBoxHandler scriptedMessageBoxes(const std::filesystem::path& answers);
int answerFromText(std::string_view word);

}  // namespace veltrx::ui
