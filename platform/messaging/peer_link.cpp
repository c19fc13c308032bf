/*
 * Carries frames between processes over Unix stream sockets, one connection for each direction of
 * asking. Posts and sends leave on a connection this process opened, and their replies come back
 * on that same one; what others ask arrives on accepted connections. One epoll set gathers the
 * listening socket, the accepted connections, the wake and timer descriptors and the watched ones,
 * and drainReady hands each event on by its tag. A write that does not fit stays in that
 * connection's backlog until epoll reports room. open must succeed before the rest is used.
 */
#include "platform/messaging/peer_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/core/text.h"

namespace veltrx::messaging {

namespace {

// The tag alone tells drainReady what an event belongs to, so the ranges must not overlap. The
// outgoing connection to pid 1234 has the tag 2^61 + 1234, for example.
constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = 1;
constexpr std::uint64_t kTimerTag = 2;
constexpr std::uint64_t kFirstIncoming = 16;
constexpr std::uint64_t kFirstOutgoing = 1ull << 61;  // + the peer's pid
constexpr std::uint64_t kFirstWatch = 1ull << 62;     // above every connection's tag
// What a closing link still owes its peers goes out for at most this long, all peers
// together: a program that gets SIGTERM or SIGINT must end within a second, also when a peer
// stopped reading.
constexpr int kCloseFlushMs = 300;
constexpr std::size_t kReadChunk = 64u << 10;
// A backlog drops the bytes already sent once they are this many and half of it.
constexpr std::size_t kCompactBytes = 64u << 10;

std::int64_t realMs() {
    using namespace std::chrono;
    // The steady clock keeps the closing deadline right when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // A path that just fills sun_path is refused too, as the terminating zero needs a byte.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Level-triggered: a descriptor that is not read empty is reported again by the next epoll_wait,
// so no handler has to finish all its work in one turn.
void watch(int epoll, int fd, std::uint64_t tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
}

// Appends what can be read now; false at the end of the stream or on an error.
bool readAvailable(int fd, std::vector<std::uint8_t>& buffer) {
    // Shared by all calls, so only one thread may read through the link.
    static std::uint8_t chunk[kReadChunk];
    for (;;) {
        ssize_t n = ::recv(fd, chunk, kReadChunk, MSG_DONTWAIT);
        if (n > 0) buffer.insert(buffer.end(), chunk, chunk + n);
        // A short read means that the socket is empty for now. An end of stream behind it shows up
        // at the next read.
        if (n > 0 && static_cast<std::size_t>(n) < kReadChunk) return true;
        if (n > 0) continue;
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Takes the whole frames off the front of buffer.
template <typename Each>
void takeFrames(std::vector<std::uint8_t>& buffer, Each each) {
    // A stream does not keep frame borders. With two and a half frames in the buffer, two are
    // handed on and the half stays at the front until its rest arrives.
    std::size_t used = 0;
    while (buffer.size() - used >= sizeof(Frame)) {
        Frame frame;
        // Copied out, because the bytes in the buffer need not be aligned for a Frame.
        std::memcpy(&frame, buffer.data() + used, sizeof frame);
        used += sizeof frame;
        each(frame);
    }
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace

PeerLink::~PeerLink() {
    close();
}

std::string PeerLink::socketPath(int pid) const {
    std::string direct = (folder_ / strprintf("%d.sock", pid)).string();
    // Strictly less, to leave room for the terminating zero.
    if (direct.size() < sizeof(sockaddr_un{}.sun_path)) return direct;
    // A long home: reach the folder through its open descriptor.
    return strprintf("/proc/self/fd/%d/%d.sock", folderFd_, pid);
}

// Returns an error text, or nothing on success. After a failure the descriptors made so far stay
// in the members, where close finds them.
std::optional<std::string> PeerLink::open(const std::filesystem::path& folder, int pid) {
    folder_ = folder;
    pid_ = pid;
    ::mkdir(folder.c_str(), 0700);
    ::chmod(folder.c_str(), 0700);
    // Needed before socketPath, which builds the path for a long folder name from this descriptor.
    folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return strprintf("cannot open %s: %s", folder.c_str(), std::strerror(errno));
    std::string path = socketPath(pid);
    sockaddr_un address;
    fillAddress(path, address);
    ::unlink(path.c_str());  // left by an earlier process with our pid, which has ended
    // Non-blocking, so that acceptAll ends when no connection is left instead of sleeping in
    // accept.
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_ < 0 ||
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, SOMAXCONN) != 0)
        return strprintf("cannot listen on %s: %s", path.c_str(), std::strerror(errno));
    ::chmod(path.c_str(), 0600);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0 || timer_ < 0)
        return strprintf("cannot make the loop's descriptors: %s", std::strerror(errno));
    watch(epoll_, listen_, kListenTag);
    watch(epoll_, wake_, kWakeTag);
    watch(epoll_, timer_, kTimerTag);
    return std::nullopt;
}

// The deadline is shared: if the first peer takes 200 ms to drain, the others have 100 ms
// together. A break leaves only the current peer's loop, and once the time is up each further
// backlog is given up at its first check.
void PeerLink::flushBeforeClose() {
    std::int64_t deadline = realMs() + kCloseFlushMs;
    for (auto& [pid, out] : outgoing_)
        while (!out.backlog.empty()) {
            int left = static_cast<int>(deadline - realMs());
            pollfd fd{out.fd, POLLOUT, 0};
            if (left <= 0 || ::poll(&fd, 1, left) <= 0) break;
            // A connection with a backlog is already in the epoll set, hence watched is true here.
            if (!flush(out.fd, out.backlog, kFirstOutgoing + static_cast<std::uint64_t>(pid), false,
                       true))
                break;
        }
}

void PeerLink::close() {
    flushBeforeClose();
    // Before folderFd_ is closed, since the path may lead through that descriptor.
    if (listen_ >= 0) ::unlink(socketPath(pid_).c_str());
    for (auto& [id, in] : incoming_) ::close(in.fd);
    for (auto& [pid, out] : outgoing_) ::close(out.fd);
    incoming_.clear();
    outgoing_.clear();
    replies_.clear();
    watches_.clear();
    sends.clear();
    // Each descriptor is set to -1 as it is closed, so a second close, such as the destructor's,
    // does not close a number that has been given out again.
    for (int* fd : {&listen_, &epoll_, &wake_, &timer_, &folderFd_})
        if (*fd >= 0) ::close(std::exchange(*fd, -1));
}

// Opens the connection on first use and keeps it for later frames. False when the peer has no
// listening socket or the greeting cannot be written.
bool PeerLink::connectTo(int pid) {
    if (outgoing_.contains(pid)) return true;
    sockaddr_un address;
    if (!fillAddress(socketPath(pid), address)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A blocking connect to a listening socket completes at once (or is refused).
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    Outgoing& out = outgoing_[pid];
    out.fd = fd;
    // Goes first, so the peer knows our pid before any other frame and can name us when the
    // connection ends.
    Frame hello{FrameKind::hello, 0, 0, 0, 0, 0, 0, pid_, 0};
    if (!queueWrite(fd, out.backlog, hello, kFirstOutgoing + static_cast<std::uint64_t>(pid))) {
        dropOutgoing(pid);
        return false;
    }
    return true;
}

// Frames still in the backlog are lost with the connection. Replies already stored in replies_
// stay.
void PeerLink::dropOutgoing(int pid) {
    auto it = outgoing_.find(pid);
    if (it == outgoing_.end()) return;
    ::close(it->second.fd);
    outgoing_.erase(it);
}

void PeerLink::dropIncoming(std::uint64_t id) {
    auto it = incoming_.find(id);
    if (it == incoming_.end()) return;
    // Read before the erase. The entry is gone when onPeerGone runs, and a peer that never said
    // hello, with pid 0, is not reported.
    int peer = it->second.peerPid;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    ::close(it->second.fd);
    incoming_.erase(it);
    if (peer != 0 && onPeerGone) onPeerGone(peer);
}

// True means that the connection still works, not that everything went out. reading marks an
// accepted connection, which stays in the epoll set for input; watched says whether epoll already
// waits for room on it.
bool PeerLink::flush(int fd, Backlog& backlog, std::uint64_t tag, bool reading, bool watched) {
    while (!backlog.empty()) {
        // MSG_NOSIGNAL turns a write to an ended peer into an error return; otherwise SIGPIPE
        // could end this process.
        ssize_t n = ::send(fd, backlog.bytes.data() + backlog.sent, backlog.size(),
                           MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            backlog.sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    bool wants = !backlog.empty();
    // Sent bytes are skipped by offset and erased rarely, to avoid moving the rest after each
    // write. With 200,000 bytes held, the erase waits until 100,000 are sent, as 65,536 is not yet
    // half.
    if (!wants) {
        backlog.bytes.clear();
        backlog.sent = 0;
    } else if (backlog.sent >= kCompactBytes && backlog.sent * 2 >= backlog.bytes.size()) {
        backlog.bytes.erase(backlog.bytes.begin(),
                            backlog.bytes.begin() + static_cast<std::ptrdiff_t>(backlog.sent));
        backlog.sent = 0;
    }
    if (watched == wants) return true;
    // The loop watches a connection for room only while something waits for it.
    epoll_event event{};
    event.data.u64 = tag;
    // An accepted connection is always registered, so its events are modified. An outgoing one is
    // in the set only while it has a backlog, so it is added and removed.
    if (reading) {
        event.events = EPOLLIN | (wants ? EPOLLOUT : 0u);
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
    } else if (wants) {
        event.events = EPOLLOUT;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    } else {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    }
    return true;
}

// The frame goes out as its bytes in memory, so both processes must agree on the layout of Frame.
bool PeerLink::queueWrite(int fd, Backlog& backlog, const Frame& frame, std::uint64_t tag) {
    bool waiting = !backlog.empty();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&frame);
    backlog.bytes.insert(backlog.bytes.end(), bytes, bytes + sizeof frame);
    // Behind others the frame waits its turn, which the loop gives it when there is room.
    if (waiting) return true;
    // Tags below kFirstOutgoing belong to accepted connections. The backlog was empty before this
    // frame, so epoll is not yet watching for room.
    return flush(fd, backlog, tag, tag < kFirstOutgoing, false);
}

// True means sent or queued, not that the peer has read it. A refusal for a full backlog keeps the
// connection; a failed write drops it.
bool PeerLink::deliver(int pid, const Frame& frame) {
    if (!connectTo(pid)) return false;
    Outgoing& out = outgoing_[pid];
    // A peer this far behind is not reading: refuse rather than hold without end.
    if (out.backlog.size() / sizeof(Frame) >= kMaxPending) return false;
    if (queueWrite(out.fd, out.backlog, frame, kFirstOutgoing + static_cast<std::uint64_t>(pid)))
        return true;
    dropOutgoing(pid);
    return false;
}

// The answer returns on the connection that brought the request, and the sender finds it by the
// sequence number it chose.
void PeerLink::reply(std::uint64_t connection, std::uint32_t sequence, std::int32_t result) {
    auto it = incoming_.find(connection);
    if (it == incoming_.end()) return;  // the sender has gone
    Frame answer{FrameKind::reply, 0, 0, 0, 0, result, sequence, pid_, 0};
    if (!queueWrite(it->second.fd, it->second.backlog, answer, kFirstIncoming + connection))
        dropIncoming(connection);
}

void PeerLink::flushOutgoing(int pid) {
    auto it = outgoing_.find(pid);
    if (it == outgoing_.end()) return;
    if (!flush(it->second.fd, it->second.backlog, kFirstOutgoing + static_cast<std::uint64_t>(pid),
               false, true))
        dropOutgoing(pid);
}

void PeerLink::flushIncoming(std::uint64_t id) {
    auto it = incoming_.find(id);
    if (it == incoming_.end()) return;
    if (!flush(it->second.fd, it->second.backlog, kFirstIncoming + id, true, true))
        dropIncoming(id);
}

void PeerLink::acceptAll() {
    for (;;) {
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Ids are not reused, so an event or a reply meant for an ended connection cannot reach a
        // newer one.
        std::uint64_t id = nextIncoming_++;
        incoming_[id].fd = fd;
        watch(epoll_, fd, kFirstIncoming + id);
    }
}

// Sends are only stored here, with their connection id, and answered later through reply. Posts go
// to onPost at once.
void PeerLink::readIncoming(std::uint64_t id) {
    auto it = incoming_.find(id);
    if (it == incoming_.end()) return;
    Incoming& in = it->second;
    bool open = readAvailable(in.fd, in.buffer);
    takeFrames(in.buffer, [&](const Frame& frame) {
        switch (frame.kind) {
            case FrameKind::hello:
                in.peerPid = frame.senderPid;
                break;
            case FrameKind::post:
                if (onPost) onPost(frame);
                break;
            case FrameKind::send:
                sends.push_back({id, frame});
                break;
            case FrameKind::reply:
                break;  // replies come on our own connections only
        }
    });
    // Dropped after the frames are handled, so what a process posted just before it ended still
    // arrives.
    if (!open) dropIncoming(id);
}

bool PeerLink::readReplies(int pid) {
    auto it = outgoing_.find(pid);
    if (it == outgoing_.end()) return false;
    bool open = readAvailable(it->second.fd, it->second.buffer);
    takeFrames(it->second.buffer, [&](const Frame& frame) {
        // One map serves all peers, so sequence numbers must be unique within this process, not
        // just for each peer.
        if (frame.kind == FrameKind::reply) replies_[frame.sequence] = frame.lParam;
    });
    if (!open) dropOutgoing(pid);
    return open;
}

void PeerLink::drainReady(int timeoutMs) {
    epoll_event events[32];
    // Events beyond 32 stay ready for the next call. An interrupted wait gives -1, and the loop
    // below does not run.
    int n = ::epoll_wait(epoll_, events, 32, timeoutMs);
    for (int i = 0; i < n; ++i) {
        std::uint64_t tag = events[i].data.u64;
        if (tag == kListenTag)
            acceptAll();
        else if (tag >= kFirstWatch) {
            // Looked up anew, because a callback earlier in this batch may have removed the watch.
            auto it = watches_.find(tag);
            if (it != watches_.end()) {
                auto onReadable = it->second.second;  // may unwatch itself
                onReadable();
            }
        } else if (tag >= kFirstOutgoing) {
            flushOutgoing(static_cast<int>(tag - kFirstOutgoing));
        } else if (tag >= kFirstIncoming) {
            // Room is used before input is read. If the flush drops the connection, readIncoming
            // no longer finds it and returns.
            if (events[i].events & EPOLLOUT) flushIncoming(tag - kFirstIncoming);
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                readIncoming(tag - kFirstIncoming);
        } else
            acknowledgeWake();
    }
}

// With awaitingPid set, false means that the connection to that peer is gone or the poll failed.
// True does not promise a reply: the caller checks takeReply after each return, also after false,
// as the last read may have brought it.
bool PeerLink::wait(int timeoutMs, int awaitingPid) {
    if (awaitingPid == 0) {
        drainReady(timeoutMs);
        return true;
    }
    auto it = outgoing_.find(awaitingPid);
    if (it == outgoing_.end()) return false;
    // An epoll descriptor can itself be polled, so one sleep covers both the reply and everything
    // else. Two processes that send to each other at once therefore still receive each other's
    // requests.
    pollfd fds[2] = {{it->second.fd, POLLIN, 0}, {epoll_, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) return false;
    if (fds[1].revents & POLLIN) drainReady(0);
    // Looks the connection up again by pid, since drainReady may have dropped it and left the
    // iterator invalid.
    if (fds[0].revents) return readReplies(awaitingPid);
    return true;
}

std::optional<std::int32_t> PeerLink::takeReply(std::uint32_t sequence) {
    auto it = replies_.find(sequence);
    if (it == replies_.end()) return std::nullopt;
    std::int32_t result = it->second;
    // Removed when taken, so a second call for the same sequence finds nothing.
    replies_.erase(it);
    return result;
}

bool PeerLink::watchDescriptor(int fd, std::function<void()> onReadable) {
    if (epoll_ < 0 || fd < 0) return false;
    std::uint64_t tag = kFirstWatch + nextWatch_++;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    // Registered before it is stored, so a refusal, as for a descriptor already in the set, leaves
    // no entry behind.
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) return false;
    watches_[tag] = {fd, std::move(onReadable)};
    return true;
}

void PeerLink::unwatchDescriptor(int fd) {
    for (auto it = watches_.begin(); it != watches_.end(); ++it)
        if (it->second.first == fd) {
            // The epoll set is gone after close, and then there is nothing to remove from it.
            if (epoll_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
            watches_.erase(it);
            return;
        }
}

void PeerLink::wake() {
    // The eventfd adds up its writes, so several wakes before the next wait end in a single event.
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

void PeerLink::acknowledgeWake() {
    std::uint64_t count;
    // Both are read whichever one fired; being non-blocking, the other returns at once. Left
    // unread, they would stay readable and each later wait would return immediately.
    [[maybe_unused]] ssize_t a = ::read(wake_, &count, sizeof count);
    [[maybe_unused]] ssize_t b = ::read(timer_, &count, sizeof count);
}

// Fires once after delayMs and replaces the earlier setting; a negative delay leaves the time at
// zero, which disarms the timer.
void PeerLink::armTimer(std::int64_t delayMs) {
    itimerspec due{};
    if (delayMs >= 0) {
        // A delay of 0 becomes 1 ms, because zero would disarm. 1500 ms becomes 1 s and
        // 500,000,000 ns.
        std::int64_t ms = delayMs > 0 ? delayMs : 1;
        due.it_value.tv_sec = ms / 1000;
        due.it_value.tv_nsec = (ms % 1000) * 1000000;
    }
    ::timerfd_settime(timer_, 0, &due, nullptr);
}

}  // namespace veltrx::messaging
