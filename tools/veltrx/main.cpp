// veltrx: what the surrounding platform does for the suite, from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/program.h"
#include "platform/messaging/loop.h"
#include "tools/veltrx/device_command.h"
#include "tools/veltrx/shutdown_command.h"
#include "tools/veltrx/topology_command.h"

namespace {

// Also printed to stderr when no command is given. The commands parse their options in their own
// sources, so a new option has to be added to this text by hand.
constexpr const char* kHelp =
    "Usage: veltrx COMMAND\n"
    "\n"
    "  device add ADDRESS [--name N] [--label L] [--read C] [--write C] [--timeout S]\n"
    "             [--representative]   add a device, or update the known one\n"
    "  device list                     list the devices (communities are not shown)\n"
    "  device remove ADDRESS           remove a device\n"
    "  topology ADDRESS [--json] [--record FILE | --playback FILE]\n"
    "                                  print the topology of the flat network of a\n"
    "                                  representative module; record the modules'\n"
    "                                  replies, or play a recording back\n"
    "  shutdown                        close every program of the suite in this home\n"
    "\n"
    "ADDRESS is an IP address (10.1.2.3) or an IPX address (0000ABCD:00A0C9123456).\n"
    "The home is $VELTRX_HOME, else $XDG_DATA_HOME/trellanor, else\n"
    "~/.local/share/trellanor.\n";

}  // namespace

// Picks the handler by the first word and returns its exit code; a missing or unknown command
// gives 2.
int main(int argc, char** argv) {
    if (auto answered = veltrx::answerHelpOrVersion(argc, argv, "veltrx", kHelp)) return *answered;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    // The handler gets what follows its own name: "veltrx device list" passes just "list" on.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Starts as the usage error, so that the unknown-command branch needs only its message.
    int code = 2;
    if (args[0] == "device")
        code = veltrx::cli::runDeviceCommand(rest);
    else if (args[0] == "topology")
        code = veltrx::cli::runTopologyCommand(rest);
    else if (args[0] == "shutdown")
        code = veltrx::cli::runShutdownCommand(rest);
    else
        std::fprintf(stderr, "veltrx: unknown command %s (see veltrx --help)\n", args[0].c_str());
    // A command that joined the home's messaging (the shutdown, a device change's notice)
    // leaves it, so that its entry in the process table goes with it.
    veltrx::closeMessaging();
    // The branches above store their code instead of returning it, so that each of them passes
    // through closeMessaging first. A return added inside a branch would skip that step.
    return code;
}
