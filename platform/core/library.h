// Loading the suite's libraries by their established names ("GRENDAL.DLL" is grendal.so
// in the suite's library folder).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace veltrx {

std::filesystem::path libraryPath(std::string_view name);

class Library {
public:
    Library() = default;
    // Loads the named library; check loaded() and error().
    explicit Library(std::string_view name);
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    ~Library();

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    void* symbol(const char* name) const;
    template <typename F>
    F function(const char* name) const {
        return reinterpret_cast<F>(symbol(name));
    }
    void unload();

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace veltrx
