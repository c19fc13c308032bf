/*
 * Runs one TFTP get or put through a libcurl easy handle and turns the outcome into a Result.
 * runTransfer builds the URL, opens the local side and blocks in curl_easy_perform, which calls
 * onWrite or onRead with a Progress as their user data; they move the bytes between libcurl and
 * the stdio file and count them. A get takes the local name by a rename after the data is flushed
 * and synced, and its temporary file is unlinked if the transfer or that last step fails. failure
 * sorts libcurl's codes into a silent router, a refusal, a local file problem and the rest.
 */
#include "tools/cvtftp/transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/core/text.h"

namespace veltrx::cvtftp {
namespace {

// Answers waited for in a row before the router is taken as silent.
constexpr int kSilences = 4;

// Lets unique_ptr end the handle on each of runTransfer's early returns.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Progress is counted where the bytes pass (libcurl's own counters of TFTP stand still
// until the end), and reported every few blocks.
constexpr std::uint64_t kReportEvery = 8192;

// Borrows the file and the report function, so both must outlive curl_easy_perform. moved is the
// running total and reported the total at the last report, so their difference is what the caller
// has not heard of yet.
struct Progress {
    std::FILE* file = nullptr;
    const std::function<void(std::uint64_t)>* report = nullptr;
    std::uint64_t moved = 0;
    std::uint64_t reported = 0;

    // With blocks of 512 bytes the sixteenth brings the difference to 8192 and causes a report. An
    // empty report function is skipped, and reported then stays 0.
    void add(std::size_t n) {
        moved += n;
        if (*report && moved - reported >= kReportEvery) {
            reported = moved;
            (*report)(moved);
        }
    }
};

std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* p) {
    auto* progress = static_cast<Progress*>(p);
    // A short fwrite returns a smaller count than libcurl offered, which makes it stop with
    // CURLE_WRITE_ERROR; failure turns that into LocalFile.
    std::size_t n = std::fwrite(data, size, count, progress->file);
    progress->add(n * size);
    return n;
}

std::size_t onRead(char* data, std::size_t size, std::size_t count, void* p) {
    auto* progress = static_cast<Progress*>(p);
    std::size_t n = std::fread(data, size, count, progress->file);
    // fread gives 0 both at the end of the file and on an error, and libcurl takes 0 as the end of
    // the upload. Without this test a read error would pass for the end of the file.
    if (n == 0 && std::ferror(progress->file)) return CURL_READFUNC_ABORT;
    progress->add(n * size);
    return n;
}

Result refused(const std::string& why, Refusal refusal) {
    return {Outcome::Refused, "the router refused the transfer (" + why + ")", refusal};
}

// detail is the handle's error buffer: it may be empty but not null. Where it is empty, the
// general text of curl_easy_strerror stands in.
Result failure(CURLcode rc, const char* detail) {
    std::string why = curl_easy_strerror(rc);
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            return {Outcome::NoAnswer, "the router did not answer (" + why + ")"};
        case CURLE_TFTP_NOTFOUND:
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return refused(why, Refusal::NotFound);
        case CURLE_TFTP_PERM:
            return refused(why, Refusal::AccessViolation);
        case CURLE_REMOTE_DISK_FULL:
            return refused(why, Refusal::DiskFull);
        case CURLE_TFTP_ILLEGAL:
            return refused(why, Refusal::IllegalOperation);
        case CURLE_TFTP_UNKNOWNID:
            return refused(why, Refusal::UnknownTransfer);
        case CURLE_TFTP_EXISTS:
            return refused(why, Refusal::FileExists);
        case CURLE_TFTP_NOSUCHUSER:
            return refused(why, Refusal::NoSuchUser);
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return {Outcome::NoAnswer, std::string(*detail ? detail : why.c_str())};
        case CURLE_WRITE_ERROR:
        case CURLE_READ_ERROR:
            return {Outcome::LocalFile, "the local file could not be used (" + why + ")"};
        default:
            return {Outcome::Failed, *detail ? std::string(detail) : why};
    }
}

}  // namespace

Result runTransfer(const Request& r, std::uint16_t port,
                   const std::function<void(std::uint64_t)>& progress) {
    // The static runs the global initialisation once for the process, on the first transfer; if it
    // fails, later calls fail too without trying again.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, CurlDeleter> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) return {Outcome::Failed, "libcurl cannot start"};
    CURL* c = curl.get();
    // Escaping keeps a space, '?' or '#' in the remote name from being read as URL syntax: "a b"
    // goes in as "a%20b". The buffer is libcurl's and is released with curl_free once the URL
    // holds a copy.
    char* escaped = curl_easy_escape(c, r.remote.c_str(), static_cast<int>(r.remote.size()));
    if (!escaped) return {Outcome::Failed, "libcurl cannot start"};
    std::string url = strprintf("tftp://%s:%u/%s", r.host.c_str(), port, escaped);
    curl_free(escaped);

    namespace fs = std::filesystem;
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string temporary;
    if (r.direction == Direction::Get) {
        // Beside the local name, so that the rename stays on one file system.
        fs::path target(r.local);
        fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        // mkstemp fills in the X's in place, so pattern becomes the real name: "cfg/r.bin" may
        // give "cfg/.r.bin.k3Xa9Q". It creates the file for the owner alone, hence the wider mode
        // set afterwards.
        int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return {Outcome::LocalFile,
                    strprintf("cannot write in %s: %s", folder.c_str(), std::strerror(errno))};
        ::fchmod(fd, 0644);
        temporary = pattern;
        file.reset(::fdopen(fd, "wb"));
    } else {
        file.reset(std::fopen(r.local.c_str(), "rb"));
        if (!file)
            return {Outcome::LocalFile,
                    strprintf("cannot read %s: %s", r.local.c_str(), std::strerror(errno))};
    }
    // For a put, temporary is empty, so the user's own file is closed but not unlinked.
    auto dropTemporary = [&] {
        file.reset();
        if (!temporary.empty()) ::unlink(temporary.c_str());
    };

    char detail[CURL_ERROR_SIZE] = {};
    Progress state{file.get(), &progress};
    long waitMs = std::lround(r.timeoutSeconds * 1000);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "tftp");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, waitMs * kSilences);
    // A transfer that stops moving for as long is as silent as one that never began.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This option counts whole seconds, so the wait is rounded up: 0.3 s gives 1200 ms and then 2
    // s. The lower bound of 1 matters because 0 would switch the check off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (waitMs * kSilences + 999) / 1000));
    if (r.direction == Direction::Get) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    } else {
        struct stat st {};
        // fopen for reading can succeed on a directory, and a pipe has no size to announce, so
        // anything but a regular file is turned down here.
        if (::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode))
            return {Outcome::LocalFile, r.local + " is not a file"};
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(c, CURLOPT_READDATA, &state);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
    }
    CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        dropTemporary();
        return failure(rc, detail);
    }
    if (r.direction == Direction::Get) {
        // A successful fwrite may only have reached the stdio buffer; a full disk can show up as
        // late as here. Syncing before the rename keeps the local name from pointing at data that
        // is not on the disk yet.
        bool written = std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
        file.reset();
        std::error_code ec;
        // The rename replaces an existing local file in one step; until then the old one is
        // untouched.
        if (written) fs::rename(temporary, r.local, ec);
        if (!written || ec) {
            ::unlink(temporary.c_str());
            return {Outcome::LocalFile,
                    strprintf("cannot write %s: %s", r.local.c_str(),
                              written ? ec.message().c_str() : std::strerror(errno))};
        }
    }
    // Reports the tail below the last threshold: 20000 bytes in blocks of 512 are reported at
    // 8192, 16384 and, here, 20000.
    if (progress && state.moved != state.reported) progress(state.moved);
    return {};
}

}  // namespace veltrx::cvtftp
