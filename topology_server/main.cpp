// PLUVERIN, the topology server: serves one client's topology request and ends when the
// client closes it.
#include <unistd.h>
#include <cstdio>
#include <string>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/program.h"
#include "platform/core/switches.h"
#include "platform/core/text.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "topology_server/server.h"
#include "topology_server/trace.h"
#include "translator/translator.h"

using namespace veltrx;
using namespace veltrx::topo;

namespace {

constexpr const char* kHelp =
    "Usage: pluverin -cWINDOW -iID -mMESSAGE -nADDRESS -rCOMMUNITY -tSECONDS [-zFILE | -yFILE]\n"
    "\n"
    "The topology server. A client starts it for one request: it polls the management\n"
    "modules of the flat network behind ADDRESS, builds the flat-network map and the\n"
    "map of each segment, and posts MESSAGE to WINDOW with ID and the list of maps.\n"
    "The client closes it after reading them. -z records the replies of the modules\n"
    "to FILE; -y plays a recorded FILE back instead of asking the network.\n";

bool startUp(Server& s, int argc, char** argv) {
    if (auto error = prepareHome()) {
        std::fprintf(stderr, "pluverin: %s\n", error->c_str());
        return false;
    }
    if (!bParseCommandLine(argumentsOf(argc, argv), s.line)) {
        std::fprintf(stderr, "pluverin: refused command line: %s\n", s.line.error.c_str());
        return false;
    }
    s.iniPath = homeFile("VELTRX.INI");
    std::string why;
    if (!readOidList(s.iniPath, "Bexil", s.agents.bexil, why) ||
        !bReadChassisTypes(s.iniPath, s.agents.switchTypes) ||
        !readOidList(s.iniPath, "Sorix", s.agents.sorix, why)) {
        debugOutput(why);
        std::fprintf(stderr, "pluverin: %s", why.c_str());
        return false;
    }
    auto ini = IniFile::load(s.iniPath);
    auto number = [&](const char* key) {
        auto text = ini.getString("Topology", key);
        return text.empty() ? 0L : std::strtol(text.c_str(), nullptr, 10);
    };
    trace().level = static_cast<int>(number("TraceLevel"));
    s.traceByInstance = number("TraceFileName") != 0;
    s.filter = static_cast<int>(number("Filter"));
    if (auto error = openMessaging()) {
        std::fprintf(stderr, "pluverin: %s\n", error->c_str());
        return false;
    }
    s.shutdownMessage = RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN");
    s.instance = static_cast<unsigned>(::getpid()) & 0xFFFF;
    s.bRegisterClasses();
    return s.bInitInstance();
}

}  // namespace

bool Server::bInitInstance() {
    lpRepNMMList[0] = line.representative;
    if (line.mode == ServerMode::Record && !record.create(line.file)) {
        std::fprintf(stderr, "pluverin: cannot create the record file %s\n", line.file.c_str());
        return false;
    }
    if (trace().level > 0 &&
        !trace().open(traceFileName(representative(), ".EFN", traceByInstance, instance))) {
        messageBox(0, "Failed to create log file", kCaption, MB_ICONSTOP);
        return false;
    }
    window = CreateWindow(kServerClass, formatAddress(representative()));
    if (window == kNoWindow) return false;
    if (line.mode != ServerMode::Playback) {
        std::string className = strprintf("PluvXltr-%04x", instance & 0xFFFF);
        if (iInitTranslator(instance, kNoWindow, className.c_str(), nullptr, 0, 0, &xltrWindow,
                            kNoBlock, xltr::TranslatorOptions::topologyServer()) < 0) {
            std::fprintf(stderr, "pluverin: the translator did not start\n");
            DestroyWindow(window);
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    if (auto answered = answerHelpOrVersion(argc, argv, "pluverin", kHelp)) return *answered;
    Server& s = server();
    if (!startUp(s, argc, argv)) return 1;
    onTerminationSignal([&s] { PostMessage(s.window, WM_CLOSE, 0, 0); });
    if (s.line.mode != ServerMode::Playback) PostMessage(s.window, s.line.clientMessage, 0, 0);
    int code = runMessageLoop();
    closeMessaging();
    return code;
}
