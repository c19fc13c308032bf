#include "platform/core/home.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace veltrx {

fs::path homePath() {
    if (const char* h = std::getenv("VELTRX_HOME"); h && *h) return h;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "trellanor";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local/share/trellanor";
}

fs::path programDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

fs::path libraryDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryDirectory), &info) && info.dli_fname)
        return fs::weakly_canonical(fs::path(info.dli_fname)).parent_path();
    return programDirectory();
}

fs::path dataDirectory() {
    fs::path lib = libraryDirectory();
    // Built: build/lib beside build/share/trellanor; installed: PREFIX/lib/trellanor.
    fs::path up = lib.filename() == "trellanor" ? lib.parent_path().parent_path() : lib.parent_path();
    return up / "share" / "trellanor";
}

fs::path findNoCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return dir / name;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (equalsNoCase(entry.path().filename().string(), name)) return entry.path();
    return dir / name;
}

fs::path homeFile(std::string_view name) { return findNoCase(homePath(), name); }

std::optional<std::string> prepareHome() {
    fs::path home = homePath();
    std::error_code ec;
    if (!fs::exists(home, ec)) {
        fs::create_directories(home, ec);
        if (ec) return strprintf("Cannot create the home %s: %s", home.c_str(), ec.message().c_str());
        ::chmod(home.c_str(), 0700);
    }
    struct stat st{};
    if (::stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return strprintf("The home %s is not a folder", home.c_str());
    if (st.st_uid != ::geteuid())
        return strprintf("The home %s belongs to another user", home.c_str());
    if ((st.st_mode & 077) != 0) ::chmod(home.c_str(), 0700);
    if (::access(home.c_str(), W_OK | X_OK) != 0)
        return strprintf("The home %s is not writable: %s", home.c_str(), std::strerror(errno));

    // Shipped settings that the home lacks are copied once and never overwritten.
    fs::path shipped = dataDirectory() / "home";
    for (const auto& entry : fs::directory_iterator(shipped, ec)) {
        if (!entry.is_regular_file()) continue;
        fs::path target = findNoCase(home, entry.path().filename().string());
        if (fs::exists(target)) continue;
        std::error_code copyError;
        fs::copy_file(entry.path(), home / entry.path().filename(), copyError);
        if (copyError)
            return strprintf("Cannot copy %s into the home: %s",
                             entry.path().filename().c_str(), copyError.message().c_str());
        ::chmod((home / entry.path().filename()).c_str(), 0600);
    }
    return std::nullopt;
}

}  // namespace veltrx

int bGetModuleDirectory(unsigned /*module*/, char* text, int size) {
    std::string dir = veltrx::homePath().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    if (!text || size <= 0 || dir.size() + 1 > static_cast<std::size_t>(size)) return 0;
    std::memcpy(text, dir.c_str(), dir.size() + 1);
    return 1;
}

int bIsPlainDialogLook() {
    auto ini = veltrx::IniFile::load(veltrx::homeFile("VELTRX.INI"));
    return ini.getInt("Display", "PlainDialogs", 0) != 0 ? 1 : 0;
}
