#include "platform/messaging/shared_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace veltrx::messaging {

namespace {

std::optional<std::string> initialise(Header& header) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    int rc = pthread_mutex_init(&header.mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (rc != 0) return strprintf("cannot make the shared mutex: %s", std::strerror(rc));
    header.nextBlockHandle = 0;
    header.nextWindowHandle = 0;
    header.nextSlot = 0;
    header.nextOrder = 1;
    header.version = kLayoutVersion;
    __atomic_store_n(&header.magic, kMagic, __ATOMIC_RELEASE);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SharedFile::open(const std::string& path, SharedFile& out) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return strprintf("cannot open %s: %s", path.c_str(), std::strerror(errno));
    // Whoever creates the file initialises it while holding the file lock, so two
    // simultaneous starts cannot both do it.
    ::flock(fd, LOCK_EX);
    struct stat st {};
    ::fstat(fd, &st);
    bool fresh = static_cast<std::size_t>(st.st_size) < kFileBytes;
    if (fresh && ::ftruncate(fd, static_cast<off_t>(kFileBytes)) != 0) {
        std::string error = strprintf("cannot size %s: %s", path.c_str(), std::strerror(errno));
        ::close(fd);
        return error;
    }
    void* base = ::mmap(nullptr, kFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        std::string error = strprintf("cannot map %s: %s", path.c_str(), std::strerror(errno));
        ::close(fd);
        return error;
    }
    // Slots are touched here and there, never in sequence: read-ahead around a fault would
    // fill the page cache with the zeros of free slots, and fault-around would map them.
    ::madvise(base, kFileBytes, MADV_RANDOM);
    out.base_ = static_cast<std::uint8_t*>(base);
    out.fd_ = fd;
    std::optional<std::string> error;
    if (out.header().magic != kMagic)
        error = initialise(out.header());
    else if (out.header().version != kLayoutVersion)
        error = strprintf("%s has layout %u, not %u", path.c_str(), out.header().version,
                          kLayoutVersion);
    ::flock(fd, LOCK_UN);
    return error;
}

SharedFile::~SharedFile() {
    if (base_) ::munmap(base_, kFileBytes);
    if (fd_ >= 0) ::close(fd_);
}

void SharedFile::lock() {
    int rc = pthread_mutex_lock(&header().mutex);
    // The holder died mid-update: the records are each written whole enough to go on.
    if (rc == EOWNERDEAD) pthread_mutex_consistent(&header().mutex);
}

void SharedFile::unlock() {
    pthread_mutex_unlock(&header().mutex);
}

void SharedFile::punch(std::size_t firstSlot, std::size_t count) {
    off_t offset = static_cast<off_t>(kTableBytes + firstSlot * kSlotBytes);
    off_t length = static_cast<off_t>(count * kSlotBytes);
    if (::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) != 0)
        std::memset(slot(firstSlot), 0, count * kSlotBytes);
}

bool SharedFile::registerProcess(int pid, std::uint64_t startTime) {
    ProcessEntry* freeEntry = nullptr;
    for (ProcessEntry& p : processes()) {
        if (p.pid == pid) {
            p.startTime = startTime;
            return true;
        }
        if (p.pid == 0 && !freeEntry) freeEntry = &p;
    }
    if (!freeEntry) return false;
    freeEntry->pid = pid;
    freeEntry->startTime = startTime;
    return true;
}

void SharedFile::unregisterProcess(int pid) {
    for (ProcessEntry& p : processes())
        if (p.pid == pid) p = ProcessEntry{};
}

void SharedFile::releaseOwner(int pid) {
    for (WindowEntry& w : windows())
        if (w.handle != 0 && w.ownerPid == pid) w = WindowEntry{};
    for (BlockEntry& b : blocks()) {
        if (b.handle == 0 || b.ownerPid != pid) continue;
        // Only the slots that still carry the block's handle: an owner that died between
        // freeing a run and clearing its entry left slots that others may hold by now.
        for (std::size_t i = b.firstSlot; i < b.firstSlot + b.slotCount && i < kBlockSlots; ++i)
            releaseSlotOf(i, b.handle);
        b = BlockEntry{};
    }
}

void SharedFile::releaseSlotOf(std::size_t index, SlotOwner handle) {
    if (slotMap()[index] != handle) return;
    slotMap()[index] = 0;
    punch(index, 1);
}

void SharedFile::releaseStraySlots() {
    std::vector<bool> held(std::size_t{kLastHandle} + 1);
    for (const BlockEntry& b : blocks())
        if (b.handle != 0) held[b.handle] = true;
    for (std::size_t i = 0; i < kBlockSlots; ++i)
        if (SlotOwner owner = slotMap()[i]; owner != 0 && (owner > kLastHandle || !held[owner]))
            releaseSlotOf(i, owner);
}

std::size_t SharedFile::reclaimDead(std::span<int> endedPids) {
    std::size_t ended = 0;
    std::set<int> live;
    for (ProcessEntry& p : processes()) {
        if (p.pid == 0) continue;
        if (processAlive(p.pid, p.startTime)) {
            live.insert(p.pid);
            continue;
        }
        if (ended < endedPids.size()) endedPids[ended++] = p.pid;
        p = ProcessEntry{};
    }
    std::set<int> orphans;
    for (const WindowEntry& w : windows())
        if (w.handle != 0 && !live.contains(w.ownerPid)) orphans.insert(w.ownerPid);
    for (const BlockEntry& b : blocks())
        if (b.handle != 0 && !live.contains(b.ownerPid)) orphans.insert(b.ownerPid);
    for (int pid : orphans) releaseOwner(pid);
    // An owner that died between marking a run and writing its entry left slots that no
    // block names.
    if (ended > 0 || !orphans.empty()) releaseStraySlots();
    return ended;
}

std::uint64_t processStartTime(int pid) {
    std::string text = readFileText(strprintf("/proc/%d/stat", pid)).value_or("");
    // The command name may hold blanks and parentheses: the fields start after the last ')'.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    char state = 0;
    fields >> state;
    if (state == 'Z' || state == 'X') return 0;
    // State is field 3; the start time is field 22.
    for (int i = 4; i <= 22 && (fields >> field); ++i)
        if (i == 22) return std::stoull(field);
    return 0;
}

bool processAlive(int pid, std::uint64_t startTime) {
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::uint64_t now = processStartTime(pid);
    return now != 0 && (startTime == 0 || now == startTime);
}

}  // namespace veltrx::messaging
