/*
 * Finds the TFTP server's folder by trying a setting, the search path and the running processes in
 * turn, and builds a router's file names on it. An empty result from one source leads to the next.
 */
#include "router_config/tftp_root.h"

#include <fstream>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"

namespace veltrx::tolv {
namespace {

constexpr const char* kServerProgram = "QLTFTP.EXE";
constexpr const char* kServerProcess = "qltftp";

std::string folderOf(const std::filesystem::path& program) {
    std::string p = program.string();
    // Keeps the final slash: "/opt/tftp/server" gives "/opt/tftp/". Without a slash, npos + 1
    // wraps to 0 and the result is empty.
    return p.substr(0, p.rfind('/') + 1);
}

// The folder of a running server process, as the system names its program file.
std::string runningServerFolder() {
    // With an error code, a /proc that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string pid = entry.path().filename().string();
        // Process folders have names of digits only; entries such as "self" are passed over.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != kServerProcess) continue;
        auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
        // The link cannot be read when the process has ended or access is denied; the search then
        // goes on with the next process.
        if (!ec && exe.is_absolute()) return folderOf(exe);
    }
    return {};
}

}  // namespace

std::string vFindTftpRoot() {
    IniFile win = IniFile::load(homeFile("WIN.INI"));
    if (std::string root = win.getString("QLTFTP", "ROOTDIR"); !root.empty()) return root;
    if (auto program = resolveProgram(kServerProgram)) return folderOf(*program);
    return runningServerFolder();
}

ConfigPaths configPaths(const std::string& root, const NETADDRESS& router) {
    ConfigPaths p;
    p.base = root;
    if (!p.base.empty() && p.base.back() != '/') p.base += '/';
    p.base += strprintf("%02x%02x%02x%02x", router.value[0], router.value[1], router.value[2],
                        router.value[3]);
    p.remote = p.base + ".$$$";
    p.local = p.base + ".cfg";
    return p;
}

}  // namespace veltrx::tolv
