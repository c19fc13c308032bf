// Where the suite keeps its settings and stores (the home), and where its programs,
// libraries and shipped files lie.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrx {

namespace fs = std::filesystem;

// $VELTRX_HOME, else $XDG_DATA_HOME/trellanor, else ~/.local/share/trellanor.
fs::path homePath();

// Creates the home (mode 0700) when needed and copies the shipped files that it lacks.
// Returns an error text (with the path and the reason) when the home is unusable.
std::optional<std::string> prepareHome();

// The folder of the running program.
fs::path programDirectory();
// The suite's library folder: where the platform library itself lies.
fs::path libraryDirectory();
// The shipped data: share/trellanor beside the library folder.
fs::path dataDirectory();

// A file in dir whose name matches name in any case; dir/name when none does.
fs::path findNoCase(const fs::path& dir, std::string_view name);
// A file of the home, found in any case.
fs::path homeFile(std::string_view name);

}  // namespace veltrx

// The home, with a final separator, as text: nonzero when it fit into size bytes.
int bGetModuleDirectory(unsigned module, char* text, int size);
// 0: dialogs get the grey look. VELTRX.INI [Display] PlainDialogs=1 turns it off.
int bIsPlainDialogLook();
