// Every test process, and every program that it starts, keeps what the desktop would keep
// in the user's own folders (Qt's settings such as a file dialog's history, font and
// shader caches, the runtime folder) in a folder of its own, removed when the test process
// ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Names the folder for the processes that a test starts (a test binary run again as a
// child among them), which use it as it is and leave it to the test that made it.
constexpr const char* kFolderVariable = "TRELLANOR_TEST_SETTINGS";

struct PrivateSettings {
    PrivateSettings() {
        if (const char* given = std::getenv(kFolderVariable);
            given && *given && std::filesystem::is_directory(given))
            return;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trellanor-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;  // mode 0700, as a runtime folder must be
        folder = pattern;
        owner = ::getpid();
        ::setenv(kFolderVariable, folder.c_str(), 1);
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            std::filesystem::path own = folder / name;
            std::filesystem::create_directory(own);
            std::filesystem::permissions(own, std::filesystem::perms::owner_all);
            ::setenv(name, own.c_str(), 1);
        }
    }
    ~PrivateSettings() {
        // A forked child that ends by exit() leaves the folder to its parent.
        if (folder.empty() || ::getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    pid_t owner = 0;
};

const PrivateSettings settings;

}  // namespace
