// The Unix stream sockets between the processes of a home. Each process listens on
// <home>/messaging.d/<pid>.sock; a process that posts or sends to another connects once
// and keeps the connection. Replies to sent messages come back on the connection that
// carried the request. A write never blocks: what a peer's socket cannot take now waits in
// the link, in order, and goes out as the peer reads, from within the loop's waits. So a
// peer that stops reading neither stalls its senders nor runs their handlers out of turn.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrx::messaging {

enum class FrameKind : std::uint8_t { hello = 1, post = 2, send = 3, reply = 4 };

// One message between processes.
struct Frame {
    FrameKind kind;
    std::uint8_t reserved;
    std::uint16_t hwnd;
    std::uint16_t message;
    std::uint16_t wParam;
    std::int32_t lParam;  // the result in a reply
    std::uint32_t sequence;
    std::int32_t senderPid;
    std::uint32_t time;
};
static_assert(sizeof(Frame) == 24 && alignof(Frame) == 4);

struct IncomingSend {
    std::uint64_t connection;
    Frame frame;
};

class PeerLink {
  public:
    PeerLink() = default;
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;
    ~PeerLink();

    std::optional<std::string> open(const std::filesystem::path& folder, int pid);
    void close();
    // Readable when anything came in (or the loop was woken).
    int descriptor() const { return epoll_; }

    // Called for each posted frame as it is read, and for each peer whose connection ended.
    std::function<void(const Frame&)> onPost;
    std::function<void(int pid)> onPeerGone;
    // Sent requests that came in and wait to be served, oldest first.
    std::deque<IncomingSend> sends;

    // Hands frame to process pid (connecting when needed): written now, or queued behind
    // what the peer has not read yet. False when it cannot, or when the peer already has
    // kMaxPending frames unread.
    bool deliver(int pid, const Frame& frame);
    static constexpr std::size_t kMaxPending = 1u << 20;
    bool connected(int pid) const { return outgoing_.contains(pid); }
    // Answers a sent request on the connection that carried it.
    void reply(std::uint64_t connection, std::uint32_t sequence, std::int32_t result);
    // Waits up to timeoutMs (-1: no limit) for anything to read, then reads what came.
    // With awaitingPid, also reads the replies from that process; false when its
    // connection ended.
    bool wait(int timeoutMs, int awaitingPid = 0);
    // A reply that came in for sequence.
    std::optional<std::int32_t> takeReply(std::uint32_t sequence);
    // Makes the descriptor readable (for a toolkit's loop that watches it).
    void wake();
    // The timer descriptor (in the epoll set): fires at the given system-clock delay.
    void armTimer(std::int64_t delayMs);
    // Another descriptor that the loop waits on: onReadable runs whenever the loop finds
    // it readable (it must read what is there, or it is called again).
    bool watchDescriptor(int fd, std::function<void()> onReadable);
    void unwatchDescriptor(int fd);

  private:
    // The bytes that a connection's socket could not take yet.
    struct Backlog {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        bool empty() const { return sent == bytes.size(); }
        std::size_t size() const { return bytes.size() - sent; }
    };
    struct Incoming {
        int fd = -1;
        int peerPid = 0;
        std::vector<std::uint8_t> buffer;
        Backlog backlog;
    };
    struct Outgoing {
        int fd = -1;
        std::vector<std::uint8_t> buffer;
        Backlog backlog;
    };
    bool connectTo(int pid);
    void dropOutgoing(int pid);
    void dropIncoming(std::uint64_t id);
    // Writes what the socket takes now and queues the rest; false when the connection broke.
    bool queueWrite(int fd, Backlog& backlog, const Frame& frame, std::uint64_t tag);
    // Writes what is queued, as far as the socket takes it, and has the loop watch the
    // connection for room while anything is left (reading: an incoming connection, which
    // the loop watches anyway; watched: it was watched for room); false when it broke.
    bool flush(int fd, Backlog& backlog, std::uint64_t tag, bool reading, bool watched);
    void flushOutgoing(int pid);
    void flushIncoming(std::uint64_t id);
    void flushBeforeClose();
    void readIncoming(std::uint64_t id);
    bool readReplies(int pid);
    void acceptAll();
    void drainReady(int timeoutMs);
    void acknowledgeWake();
    std::string socketPath(int pid) const;

    std::filesystem::path folder_;
    int folderFd_ = -1;
    int pid_ = 0;
    int listen_ = -1;
    int epoll_ = -1;
    int wake_ = -1;
    int timer_ = -1;
    std::uint64_t nextIncoming_ = 1;
    std::map<std::uint64_t, Incoming> incoming_;
    std::map<int, Outgoing> outgoing_;
    std::map<std::uint32_t, std::int32_t> replies_;
    std::map<std::uint64_t, std::pair<int, std::function<void()>>> watches_;
    std::uint64_t nextWatch_ = 0;
};

}  // namespace veltrx::messaging
