#include "platform/core/library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx {

std::filesystem::path libraryPath(std::string_view name) {
    std::string base = toLower(name);
    if (base.find('/') != std::string::npos) return base;
    if (base.ends_with(".dll")) base.resize(base.size() - 4);
    if (!base.ends_with(".so")) base += ".so";
    return libraryDirectory() / base;
}

Library::Library(std::string_view name) {
    auto path = libraryPath(name);
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = ::dlerror();
        error_ = e ? e : path.string() + ": cannot be loaded";
    }
}

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

Library::~Library() { unload(); }

void Library::unload() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* Library::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace veltrx
