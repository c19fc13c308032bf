// The server's command line: -c client window, -i client id, -m message, -n
// representative, -r community, -t timeout in seconds; -y playback or -z record file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"

namespace veltrx::topo {

enum class ServerMode : std::int16_t { Normal = 0, Record = 99, Playback = -99 };

struct ServerCommandLine {
    std::uint16_t clientWindow = 0;
    std::int16_t clientId = 0;
    std::uint16_t clientMessage = 0;
    NETADDRESS representative{};
    std::string representativeText;
    std::string community;
    bool communityGiven = false;
    std::uint16_t timeoutMs = 0;
    ServerMode mode = ServerMode::Normal;
    std::string file;
    std::string error;  // why the line was refused
};

// bParseCommandLine on the program's arguments, each a switch glued to its value: false
// (with the reason) unless exactly six counted switches came.
bool bParseCommandLine(const std::vector<std::string>& arguments, ServerCommandLine& out);

}  // namespace veltrx::topo
