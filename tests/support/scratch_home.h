// A private home for one test: VELTRX_HOME points into a fresh folder that is removed
// afterwards, so tests run side by side.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace veltrx::testing {

class ScratchHome {
  public:
    ScratchHome() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("trellanor-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
        ::setenv("VELTRX_HOME", path_.c_str(), 1);
    }
    ~ScratchHome() {
        ::unsetenv("VELTRX_HOME");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace veltrx::testing
