#include "platform/core/program.h"

#include <cstdio>
#include <string>

namespace veltrx {

std::string_view suiteVersion() {
    return TRELLANOR_VERSION;
}

std::optional<int> answerHelpOrVersion(int argc, char** argv, std::string_view program,
                                       std::string_view help) {
    if (argc != 2) return std::nullopt;
    std::string_view arg = argv[1];
    if (arg == "--version") {
        std::printf("%.*s (Trellanor) %.*s\n", int(program.size()), program.data(),
                    int(suiteVersion().size()), suiteVersion().data());
        return 0;
    }
    if (arg == "--help") {
        std::printf("%.*s", int(help.size()), help.data());
        if (!help.empty() && help.back() != '\n') std::printf("\n");
        return 0;
    }
    return std::nullopt;
}

}  // namespace veltrx
