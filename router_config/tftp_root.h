// Where the host's TFTP server keeps its files, and the names of the router's files there:
// B = root + the router's IPv4 address as 8 lower-case hex digits; B.$$$ is the copy that
// the router writes, B.cfg the local file that it loads.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/netaddress.h"

namespace veltrx::tolv {

// First match: WIN.INI [QLTFTP] ROOTDIR of the home; the folder of QLTFTP.EXE on the
// search path; the folder of a running qltftp; else empty (names relative to the current
// folder).
std::string vFindTftpRoot();

struct ConfigPaths {
    std::string base;    // B
    std::string remote;  // B.$$$
    std::string local;   // B.cfg
};
// A root without a final separator still names files inside it.
ConfigPaths configPaths(const std::string& root, const NETADDRESS& router);

}  // namespace veltrx::tolv
