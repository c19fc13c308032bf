#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/core/text.h"

namespace veltrx {
namespace {

template <typename Buffer>
std::optional<Buffer> readWhole(const std::filesystem::path& path, FileReadError* why) {
    auto fail = [&](FileReadError e) {
        if (why) *why = e;
        return std::nullopt;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(FileReadError::Open);
    Buffer out;
    bool ok = true;
    FileReadError error = FileReadError::Read;
    try {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            out.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[65536];
        for (;;) {
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            out.insert(out.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        error = FileReadError::Memory;
    }
    ::close(fd);
    if (!ok) return fail(error);
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                       FileReadError* why) {
    return readWhole<std::vector<std::uint8_t>>(path, why);
}

std::optional<std::string> readFileText(const std::filesystem::path& path, FileReadError* why) {
    return readWhole<std::string>(path, why);
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes, unsigned mode,
                                               FileWriteError* why) {
    auto said = [&](FileWriteError e) {
        if (why) *why = e;
    };
    std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        said(FileWriteError::Create);
        return strprintf("Cannot write %s: %s", path.c_str(), std::strerror(errno));
    }
    said(FileWriteError::Write);
    auto fail = [&](const char* what) {
        std::string reason = std::strerror(errno);
        ::close(fd);
        ::unlink(pattern.c_str());
        return strprintf("Cannot %s %s: %s", what, path.c_str(), reason.c_str());
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("write");
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail("write");
    if (::close(fd) != 0) {
        std::string reason = std::strerror(errno);
        ::unlink(pattern.c_str());
        return strprintf("Cannot write %s: %s", path.c_str(), reason.c_str());
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        said(FileWriteError::Create);
        std::string reason = std::strerror(errno);
        ::unlink(pattern.c_str());
        return strprintf("Cannot replace %s: %s", path.c_str(), reason.c_str());
    }
    return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::span<const std::uint8_t> bytes, unsigned mode,
                                               FileWriteError* why) {
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode,
        why);
}

}  // namespace veltrx
