/*
 * Runs TFTP transfers without blocking: the caller polls the sockets that descriptors lists,
 * passes readable ones to ready and calls tick when the time given by due has come. A request on
 * the listening socket goes through serveRequest, while put and get start client transfers; both
 * kinds end up as a Transfer in transfers_. From there ready moves a transfer on one packet at a
 * time, in lock step: a block, its acknowledgement, the next block. Every packet sent through a
 * Transfer is kept and sent again on a time-out until the retries run out. finish reports the
 * outcome, and ready and tick then drop the finished transfers.
 */
#include "lab/tftp.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/text.h"

namespace veltrx::lab::tftp {
namespace {

// Writes 16 bits high byte first, as TFTP wants: 0x0102 becomes 01 02. Block numbers and error
// codes go through here as well as opcodes.
void putOpcode(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Does not check the length: the caller makes sure that at + 1 lies inside the packet.
std::uint16_t be16(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>(b.data()[at] << 8 | b.data()[at + 1]);
}

// A NUL-terminated text at *at; nullopt when it runs past the packet.
std::optional<std::string> text(ByteView b, std::size_t& at) {
    const std::uint8_t* begin = b.data() + at;
    const std::uint8_t* end = b.data() + b.size();
    const std::uint8_t* nul = std::find(begin, end, 0);
    if (nul == end) return std::nullopt;
    std::string s(begin, nul);
    // Steps over the NUL too, so the next call starts at the following text: a one-letter name
    // read at 2 leaves at on 4.
    at += s.size() + 1;
    return s;
}

// With port 0 the system picks a free port, which gives each transfer its own transfer id. The
// socket does not block, so a read with nothing waiting returns at once instead of holding up the
// lab's loop.
int udpSocket(std::array<std::uint8_t, 4> address, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // The four bytes are already in network order, so they are copied without a conversion; only
    // the port needs htons.
    std::memcpy(&a.sin_addr, address.data(), 4);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The port counts as much as the address, since in TFTP it is the peer's transfer id.
bool samePeer(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

std::optional<Packet> parse(ByteView b) {
    // Four bytes are the least for every kind, an opcode and two more, so the be16 reads at 2
    // below stay inside the packet.
    if (b.size() < 4) return std::nullopt;
    Packet p;
    auto op = be16(b, 0);
    std::size_t at = 2;
    switch (op) {
        case 1:
        case 2: {
            p.op = static_cast<Opcode>(op);
            auto file = text(b, at);
            if (!file || file->empty()) return std::nullopt;
            auto mode = at < b.size() ? text(b, at) : std::nullopt;
            if (!mode) return std::nullopt;
            p.file = *file;
            p.mode = *mode;
            return p;  // options after the mode are ignored: the reply is plain RFC 1350
        }
        case 3:
            p.op = Opcode::Data;
            p.block = be16(b, 2);
            // Exactly 512 bytes is a full block and passes; a larger one is refused whole, not
            // cut.
            if (b.size() - 4 > kBlockSize) return std::nullopt;
            p.data.assign(b.data() + 4, b.data() + b.size());
            return p;
        case 4:
            p.op = Opcode::Ack;
            p.block = be16(b, 2);
            return p;
        case 5: {
            p.op = Opcode::Error;
            p.error = static_cast<ErrorCode>(be16(b, 2));
            at = 4;
            // A missing or unterminated message gives an empty text, not a refused packet, so the
            // error still ends the transfer.
            p.message = at < b.size() ? text(b, at).value_or("") : "";
            return p;
        }
        default:
            return std::nullopt;
    }
}

std::vector<std::uint8_t> request(Opcode op, const std::string& file) {
    std::vector<std::uint8_t> out;
    putOpcode(out, static_cast<std::uint16_t>(op));
    out.insert(out.end(), file.begin(), file.end());
    out.push_back(0);
    for (char c : std::string_view("octet")) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
    return out;
}

std::vector<std::uint8_t> data(std::uint16_t block, ByteView bytes) {
    // The vector starts as zeros, so out[0], the high byte of the opcode, is already right.
    std::vector<std::uint8_t> out(4 + bytes.size());
    out[1] = 3;
    out[2] = static_cast<std::uint8_t>(block >> 8);
    out[3] = static_cast<std::uint8_t>(block & 0xFF);
    // An empty block is valid, a header of four bytes that ends a file; memcpy is skipped because
    // an empty view may have a null pointer.
    if (!bytes.empty()) std::memcpy(out.data() + 4, bytes.data(), bytes.size());
    return out;
}

std::vector<std::uint8_t> ack(std::uint16_t block) {
    std::vector<std::uint8_t> out;
    putOpcode(out, 4);
    putOpcode(out, block);
    return out;
}

std::vector<std::uint8_t> error(ErrorCode code, const std::string& message) {
    std::vector<std::uint8_t> out;
    putOpcode(out, 5);
    putOpcode(out, static_cast<std::uint16_t>(code));
    out.insert(out.end(), message.begin(), message.end());
    out.push_back(0);
    return out;
}

// The state of one transfer, server or client, which owns its socket and closes it when destroyed.
// The file is held whole in bytes. blocks counts in 32 bits while the packets carry its low 16, so
// block 65536 travels as 0 and comparisons with a packet cast the count first.
struct Endpoint::Transfer {
    int fd = -1;
    sockaddr_in peer{};
    bool peerKnown = true;  // a client learns the server's transfer id from its first answer
    bool sending = false;   // this side sends DATA
    bool client = false;
    std::string file;
    std::vector<std::uint8_t> bytes;  // to send, or received so far
    std::uint32_t blocks = 0;         // sending: DATA blocks sent; receiving: blocks taken
    bool finalSent = false;
    std::vector<std::uint8_t> last;  // what is sent again on a time-out
    int tries = 0;
    Clock::time_point deadline;
    Done done;
    bool finished = false;
    bool dallying = false;  // received whole: the last acknowledgement is sent again if asked

    ~Transfer() {
        if (fd >= 0) ::close(fd);
    }
    // For a new packet, which means progress: the count of tries starts again. A repeat goes
    // through resend, which leaves the count alone.
    void send(std::vector<std::uint8_t> packet) {
        last = std::move(packet);
        tries = 0;
        resend();
    }
    void resend() {
        ::sendto(fd, last.data(), last.size(), 0, reinterpret_cast<const sockaddr*>(&peer),
                 sizeof peer);
        // The deadline moves on whether or not sendto succeeded, so a failed send is treated like
        // a lost packet and tried again at the time-out.
        deadline = Clock::now() + kRetransmit;
    }
    void sendNextBlock() {
        // blocks is still the number sent before this one, so the first block starts at 0 and the
        // third at 1024.
        std::size_t offset = static_cast<std::size_t>(blocks) * kBlockSize;
        // A file of 1000 bytes goes as 512 and 488. One of 1024 goes as 512, 512 and 0: at offset
        // 1024 nothing is left, and the empty block tells the receiver that the file has ended.
        std::size_t n = std::min(kBlockSize, bytes.size() - std::min(offset, bytes.size()));
        ++blocks;
        finalSent = n < kBlockSize;
        send(data(static_cast<std::uint16_t>(blocks), ByteView(bytes.data() + offset, n)));
    }
};

Endpoint::Endpoint(std::array<std::uint8_t, 4> address) : address_(address) {}

Endpoint::~Endpoint() {
    stop();
}

// Replaces an earlier service, if there is one. The port is read back from the socket, because
// with port 0 only the system knows which one was bound.
std::string Endpoint::serve(std::uint16_t port, Store store) {
    stop();
    fd_ = udpSocket(address_, port);
    if (fd_ < 0) return strprintf("cannot bind TFTP: %s", std::strerror(errno));
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    store_ = std::move(store);
    return {};
}

// Closes just the listening socket. Transfers already running have sockets of their own and go on.
void Endpoint::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

// Prepares a transfer on a fresh port. peerKnown stays true, which suits a server, as the request
// already showed the client's port; put and get set it to false.
std::unique_ptr<Endpoint::Transfer> Endpoint::open(const sockaddr_in& peer) {
    auto t = std::make_unique<Transfer>();
    t->fd = udpSocket(address_, 0);
    if (t->fd < 0) return nullptr;
    t->peer = peer;
    return t;
}

// The write request goes out with blocks at 0, so the server's acknowledgement of block 0 matches
// in ready and releases the first block. done is not called when this returns false.
bool Endpoint::put(const sockaddr_in& server, const std::string& file,
                   std::vector<std::uint8_t> bytes, Done done) {
    if ((ntohl(server.sin_addr.s_addr) >> 24) != 127) return false;  // loopback only
    auto t = open(server);
    if (!t) return false;
    t->client = true;
    t->sending = true;
    t->peerKnown = false;
    t->file = file;
    t->bytes = std::move(bytes);
    t->done = std::move(done);
    t->send(request(Opcode::Wrq, file));
    transfers_.push_back(std::move(t));
    return true;
}

bool Endpoint::get(const sockaddr_in& server, const std::string& file, Done done) {
    if ((ntohl(server.sin_addr.s_addr) >> 24) != 127) return false;
    auto t = open(server);
    if (!t) return false;
    t->client = true;
    // The request goes to the server's listening port, but the data will come from another one.
    t->peerKnown = false;
    t->file = file;
    t->done = std::move(done);
    t->send(request(Opcode::Rrq, file));
    transfers_.push_back(std::move(t));
    return true;
}

// The list holds for the moment only: ready and tick can add or close sockets, so it has to be
// gathered again for each poll.
void Endpoint::descriptors(std::vector<int>& out) const {
    if (fd_ >= 0) out.push_back(fd_);
    for (const auto& t : transfers_) out.push_back(t->fd);
}

// The earliest deadline of the transfers, including those that only wait to repeat their last
// acknowledgement; nullopt when there are none and the poll needs no time limit.
std::optional<Clock::time_point> Endpoint::due() const {
    std::optional<Clock::time_point> first;
    for (const auto& t : transfers_)
        if (!first || t->deadline < *first) first = t->deadline;
    return first;
}

void Endpoint::serveRequest(const sockaddr_in& from, const Packet& p) {
    // Refusals leave from the listening socket, so they work even when no transfer socket could be
    // opened.
    auto refuse = [&](ErrorCode code, const std::string& why) {
        auto e = error(code, why);
        ::sendto(fd_, e.data(), e.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    };
    if (p.op != Opcode::Rrq && p.op != Opcode::Wrq) return;
    if (store_.open && !store_.open())
        return refuse(ErrorCode::AccessViolation, "TFTP is disabled");
    // Set before the store is asked, so a callback that is missing or fills in nothing still
    // leaves a usable code and text for the refusal.
    ErrorCode code = ErrorCode::NotFound;
    std::string why = "file not found";
    auto t = open(from);
    if (!t) return refuse(ErrorCode::Undefined, "no socket");
    t->file = p.file;
    if (p.op == Opcode::Rrq) {
        auto bytes = store_.read ? store_.read(p.file, code, why) : std::nullopt;
        if (!bytes) return refuse(code, why);
        t->sending = true;
        t->bytes = std::move(*bytes);
        // The first block itself answers a read request; there is no separate acknowledgement.
        t->sendNextBlock();
    } else {
        code = ErrorCode::AccessViolation;
        why = "cannot write";
        if (!store_.mayWrite || !store_.mayWrite(p.file, code, why)) return refuse(code, why);
        // Block 0 accepts the write, and the client then sends block 1.
        t->send(ack(0));
    }
    transfers_.push_back(std::move(t));
}

// Reports a transfer's end once: later calls return at the first line. A client hears of success
// and failure through done, while the server's store hears only of a file received whole.
void Endpoint::finish(Transfer& t, bool ok, const std::string& why) {
    if (t.finished || t.dallying) return;
    if (ok && !t.sending) {
        // The receiver cannot know whether its last acknowledgement arrived, so the transfer stays
        // for two seconds to repeat it. Its bytes are handed over now, not after that wait.
        t.dallying = true;
        t.deadline = Clock::now() + 2 * kRetransmit;
    } else {
        t.finished = true;
    }
    if (t.client) {
        if (t.done)
            t.done(ok, ok && !t.sending ? std::move(t.bytes) : std::vector<std::uint8_t>{}, why);
    } else if (ok && !t.sending && store_.written) {
        store_.written(t.file, std::move(t.bytes));
    }
}

void Endpoint::ready(int fd) {
    // Larger than a full DATA packet of 516 bytes, so an oversized block arrives with its excess
    // and parse refuses it; a buffer of 516 would cut it down to a block that looks right.
    std::uint8_t buffer[4 + kBlockSize + 512];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t got =
        ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (got < 0) return;
    auto p = parse(ByteView(buffer, static_cast<std::size_t>(got)));
    if (fd == fd_) {
        if (p) serveRequest(from, *p);
        return;
    }
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [fd](const auto& t) { return t->fd == fd; });
    if (it == transfers_.end() || !p) return;
    Transfer& t = **it;
    // Only the address is compared here, since the server answers from a new port. The first
    // parsed answer fixes that port, and from then on both must match.
    if (!t.peerKnown && from.sin_addr.s_addr == t.peer.sin_addr.s_addr) {
        t.peer = from;
        t.peerKnown = true;
    }
    // A stranger gets an error, and the transfer itself goes on undisturbed.
    if (!samePeer(from, t.peer)) {
        auto e = error(ErrorCode::UnknownTid, "unknown transfer id");
        ::sendto(fd, e.data(), e.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        return;
    }
    if (p->op == Opcode::Error) {
        finish(t, false, p->message.empty() ? "the peer ended the transfer" : p->message);
    } else if (t.sending && p->op == Opcode::Ack) {
        // An old acknowledgement is not answered: that would send every block twice.
        if (p->block != static_cast<std::uint16_t>(t.blocks)) return;
        if (t.finalSent)
            finish(t, true, {});
        else
            t.sendNextBlock();
    } else if (!t.sending && p->op == Opcode::Data) {
        auto expected = static_cast<std::uint16_t>(t.blocks + 1);
        if (t.dallying) {
            if (p->block == static_cast<std::uint16_t>(t.blocks)) t.resend();
        } else if (p->block == expected) {
            t.bytes.insert(t.bytes.end(), p->data.begin(), p->data.end());
            ++t.blocks;
            // Acknowledged before finish, so that last holds the final acknowledgement for repeats
            // while the transfer lingers.
            t.send(ack(p->block));
            if (p->data.size() < kBlockSize) finish(t, true, {});
        } else if (p->block == static_cast<std::uint16_t>(t.blocks)) {
            t.resend();  // our acknowledgement was lost
        }
    }
    // Removed only here, because t refers to an element of the vector and must stay valid through
    // the steps above.
    std::erase_if(transfers_, [](const auto& x) { return x->finished; });
}

void Endpoint::tick(Clock::time_point now) {
    for (auto& t : transfers_) {
        if (t->finished || t->deadline > now) continue;
        if (t->dallying)
            t->finished = true;
        else if (++t->tries > kRetries)
            finish(*t, false, "timed out");
        else
            t->resend();
    }
    std::erase_if(transfers_, [](const auto& x) { return x->finished; });
}

}  // namespace veltrx::lab::tftp
