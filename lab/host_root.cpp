/*
 * Serves a folder over TFTP by giving the endpoint three callbacks, for reading, for permission to
 * write and for storing what was received. Each one passes the requested name through pathInRoot
 * before it touches a file.
 */
#include "lab/host_root.h"

#include "platform/core/files.h"

namespace veltrx::lab {

namespace fs = std::filesystem;

// Works on the text of the paths alone, so the file need not exist yet.
std::optional<fs::path> pathInRoot(const fs::path& root, const std::string& name) {
    // A name with a null character would be cut short there by system calls that take C strings.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    fs::path asked(name);
    for (const auto& part : asked)
        if (part == "..") return std::nullopt;  // no way out of the folder, not even back in
    fs::path base = root.lexically_normal();
    if (!asked.is_absolute()) return (base / asked).lexically_normal();
    // With the root /srv/tftp, /srv/tftp/a/b becomes a/b, while /etc/x becomes ../../etc/x and is
    // refused.
    fs::path rel = asked.lexically_normal().lexically_relative(base);
    if (rel.empty() || rel == "." || *rel.begin() == "..") return std::nullopt;
    return base / rel;
}

HostRoot::HostRoot(fs::path root) : root_(std::move(root)), endpoint_({127, 0, 0, 1}) {}

// The callbacks capture this, so the object must stay in place while the endpoint serves.
std::string HostRoot::start(std::uint16_t port) {
    tftp::Store store;
    store.read = [this](const std::string& name, tftp::ErrorCode& code,
                        std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        auto path = pathInRoot(root_, name);
        if (!path)
            return code = tftp::ErrorCode::AccessViolation, why = "outside the root", std::nullopt;
        auto bytes = readFileBytes(*path);
        if (!bytes) return code = tftp::ErrorCode::NotFound, why = "file not found", std::nullopt;
        return bytes;
    };
    store.mayWrite = [this](const std::string& name, tftp::ErrorCode& code, std::string& why) {
        auto path = pathInRoot(root_, name);
        // The code is set in advance; an empty reason is what grants the write.
        code = tftp::ErrorCode::AccessViolation;
        why = !path                                    ? "outside the root"
              : !fs::is_directory(path->parent_path()) ? "no folder"
                                                       : "";
        return why.empty();
    };
    store.written = [this](const std::string& name, std::vector<std::uint8_t> bytes) {
        // Readable by every user, as a TFTP server's files are.
        if (auto path = pathInRoot(root_, name)) writeFileAtomically(*path, bytes, 0644);
    };
    return endpoint_.serve(port, std::move(store));
}

}  // namespace veltrx::lab
