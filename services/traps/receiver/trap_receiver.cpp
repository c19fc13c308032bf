/*
 * Turns datagrams from one UDP socket into rows of the trap store. drain() reads them in chunks
 * and gives each to TrapIntake::take(), which decodes it, checks its community and classifies it;
 * the accepted ones are appended as one batch, and client windows are then posted a wake message.
 * The counts live in the intake, and the receiver corrects them for queue losses and failed
 * commits. Until open() has made the socket, drain() and countDrops() find nothing to do.
 */
#include "services/traps/receiver/trap_receiver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/messaging/windows.h"
#include "platform/snmp/message.h"
#include "services/devices/device_store.h"
#include "services/traps/receiver_names.h"

namespace veltrx::traps {
namespace {

// A burst that the receiver cannot take at once waits here: some 40,000 traps.
constexpr int kSocketBufferBytes = 32 << 20;
constexpr int kBatch = 4096;    // datagrams read and committed together at most
constexpr int kReadChunk = 64;  // datagrams a recvmmsg call
constexpr std::size_t kDatagramRoom = snmp::kMaxMessageSize + 1;  // one more shows truncation

}  // namespace

ReceiverSettings ReceiverSettings::fromHome() {
    IniFile ini = IniFile::load(homeFile("VELTRX.INI"));
    ReceiverSettings s;
    s.address = std::string(trim(ini.getString("Network", "TrapAddress", "0.0.0.0")));
    s.port = static_cast<int>(ini.getInt("Network", "TrapPort", 162));
    for (const std::string& c : splitTokens(ini.getString("Traps", "Communities", "public"), ", "))
        s.communities.insert(c);
    return s;
}

std::string describeCounts(const ReceiverCounts& c) {
    return strprintf(
        "accepted %llu, refused %llu, undecodable %llu, dropped %llu",
        static_cast<unsigned long long>(c.accepted), static_cast<unsigned long long>(c.refused),
        static_cast<unsigned long long>(c.undecodable), static_cast<unsigned long long>(c.dropped));
}

TrapIntake::TrapIntake(ReceiverSettings settings, TrapKindTable kinds)
    : settings_(std::move(settings)), kinds_(std::move(kinds)) {}

// Listed communities pass without a device lookup. Otherwise the device's own pair is fetched once
// per address and cached, including the answer that no device was found, so the result holds until
// forgetDevices() clears the cache.
bool TrapIntake::accepts(const NETADDRESS& source, const std::string& community) {
    if (settings_.communities.count(community)) return true;
    // The key is the raw bytes of the structure, so two addresses share an entry only when every
    // byte agrees.
    std::vector<std::uint8_t> key(reinterpret_cast<const std::uint8_t*>(&source),
                                  reinterpret_cast<const std::uint8_t*>(&source) + sizeof source);
    auto it = devices_.find(key);
    if (it == devices_.end()) {
        std::optional<std::pair<std::string, std::string>> known;
        DeviceStore store(DeviceStore::homeStorePath());
        if (store.ok())
            if (auto d = store.findByAddress(source))
                known = std::make_pair(d->readCommunity, d->writeCommunity);
        it = devices_.emplace(std::move(key), std::move(known)).first;
    }
    if (!it->second) return false;
    const auto& [read, write] = *it->second;
    // An empty stored community means none is set; without the empty() tests a datagram with an
    // empty community would match it.
    return (!read.empty() && community == read) || (!write.empty() && community == write);
}

// Each call raises exactly one of undecodable, refused and accepted. The caller supplies the time,
// so a whole batch can share one stamp.
std::optional<StoredTrap> TrapIntake::take(ByteView datagram, std::uint32_t from,
                                           std::int64_t now) {
    if (datagram.size() > snmp::kMaxMessageSize) {
        ++counts_.undecodable;
        return std::nullopt;
    }
    auto message = snmp::decode(datagram);
    if (!message || message->pdu.type != snmp::PduType::Trap) {
        ++counts_.undecodable;
        return std::nullopt;
    }
    const snmp::Pdu& pdu = message->pdu;
    // The agent names itself in the trap; a trap that does not falls back on its sender.
    std::uint32_t agent = static_cast<std::uint32_t>(pdu.agentAddress[0]) << 24 |
                          pdu.agentAddress[1] << 16 | pdu.agentAddress[2] << 8 |
                          pdu.agentAddress[3];
    std::uint32_t a = agent ? agent : from;
    StoredTrap t;
    t.source = ipAddress(a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    // The community is checked for the address stored as the source, so when the agent address
    // differs from the sender, the agent's device entry decides.
    if (!accepts(t.source, message->community)) {
        ++counts_.refused;
        return std::nullopt;
    }
    TrapClass c = kinds_.classify(pdu);
    t.time = now;
    t.trapId = c.trapId;
    t.severity = c.severity;
    t.helpContext = c.helpContext;
    t.typeText = std::move(c.typeText);
    t.description = std::move(c.description);
    t.unknownKind = !c.listed;
    ++counts_.accepted;
    return t;
}

// The settings are copied into settings_ before the same parameter is moved into intake_. This
// relies on settings_ being declared first in the class. The store is held by reference and must
// outlive the receiver.
TrapReceiver::TrapReceiver(ReceiverSettings settings, TrapKindTable kinds, TrapStore& store)
    : settings_(settings), intake_(std::move(settings), std::move(kinds)), store_(store) {
    store_.setUnknownKindIds(intake_.kinds().firstFreeId());
}

TrapReceiver::~TrapReceiver() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> TrapReceiver::open() {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(settings_.port));
    // The range test catches what the cast above would hide: 65698 would be cut to 16 bits and
    // become port 162.
    if (settings_.port <= 0 || settings_.port > 65535 ||
        ::inet_pton(AF_INET, settings_.address.c_str(), &sa.sin_addr) != 1)
        return strprintf(
            "VELTRX.INI [Network] TrapAddress=%s TrapPort=%d is no IPv4 address "
            "and port; correct them",
            settings_.address.c_str(), settings_.port);
    // Non-blocking, because drain() runs inside the message loop and must not stall it.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return strprintf("cannot make a UDP socket: %s", std::strerror(errno));
    int size = kSocketBufferBytes;
    // The forced size needs privilege; the ordinary one is capped by net.core.rmem_max.
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    // Asks the kernel to attach its running loss count to datagrams, which drain() reads from the
    // control data.
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // Saved at once, since the string work below may overwrite errno.
        int e = errno;
        std::string remedy =
            e == EACCES ? "ports below 1024 need privilege: set TrapPort in VELTRX.INI [Network] "
                          "to a port above 1023, or allow it with "
                          "sysctl net.ipv4.ip_unprivileged_port_start"
            : e == EADDRINUSE ? "another program (a trap daemon?) holds the port: stop it, or set "
                                "another TrapPort in VELTRX.INI [Network]"
                              : "check TrapAddress and TrapPort in VELTRX.INI [Network]";
        return strprintf("cannot listen for traps on %s:%d: %s; %s", settings_.address.c_str(),
                         settings_.port, std::strerror(e), remedy.c_str());
    }
    return std::nullopt;
}

// The size check guards against a kernel that returns fewer words than asked, where the drop
// counter would still be the zero set here.
void TrapReceiver::countDrops() {
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof info;
    if (fd_ < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_MEMINFO, info, &size) != 0 ||
        size < (SK_MEMINFO_DROPS + 1) * sizeof(std::uint32_t))
        return;
    // drain() feeds the same kernelDrops_, so a loss is counted once whichever way it is seen:
    // after a datagram says 5, a reading of 8 adds 3, and a queued datagram that says 6 adds
    // nothing.
    intake_.counts().dropped += kernelDrops_.advance(info[SK_MEMINFO_DROPS]);
}

void TrapReceiver::drain() {
    std::vector<StoredTrap> batch;
    std::vector<std::uint8_t>& buffers = buffers_;
    buffers.resize(kReadChunk * kDatagramRoom);
    mmsghdr headers[kReadChunk];
    iovec vectors[kReadChunk];
    sockaddr_in senders[kReadChunk];
    alignas(cmsghdr) char controls[kReadChunk][CMSG_SPACE(sizeof(std::uint32_t))];
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // The limit counts accepted traps only and is tested between chunks: with 4,090 in the batch
    // another full chunk is read, which can bring it to 4,154. What is left in the socket waits
    // for the next call.
    while (static_cast<int>(batch.size()) < kBatch) {
        // recvmmsg overwrites the name and control lengths, flags and message lengths, so the
        // headers are rebuilt for each chunk.
        std::memset(headers, 0, sizeof headers);
        for (int i = 0; i < kReadChunk; ++i) {
            vectors[i] = {buffers.data() + i * kDatagramRoom, kDatagramRoom};
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
            headers[i].msg_hdr.msg_name = &senders[i];
            headers[i].msg_hdr.msg_namelen = sizeof senders[i];
            headers[i].msg_hdr.msg_control = controls[i];
            headers[i].msg_hdr.msg_controllen = sizeof controls[i];
        }
        int n = ::recvmmsg(fd_, headers, kReadChunk, MSG_DONTWAIT, nullptr);
        // An empty queue and an error both end the reading; traps already in the batch are still
        // stored.
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            msghdr& h = headers[i].msg_hdr;
            for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                    std::uint32_t total;
                    // Copied bytewise because the control data need not be aligned for a 32-bit
                    // read.
                    std::memcpy(&total, CMSG_DATA(c), sizeof total);
                    intake_.counts().dropped += kernelDrops_.advance(total);
                }
            // A truncated datagram is passed on one byte above the message limit, so take() counts
            // it as undecodable instead of decoding a cut message.
            std::size_t length = (h.msg_flags & MSG_TRUNC) ? kDatagramRoom : headers[i].msg_len;
            ByteView datagram(
                std::span<const std::uint8_t>(buffers.data() + i * kDatagramRoom, length));
            if (auto t = intake_.take(datagram, ntohl(senders[i].sin_addr.s_addr), now))
                batch.push_back(std::move(*t));
        }
        // A short chunk means the queue ran empty, which saves a further call.
        if (n < kReadChunk) break;
    }
    if (batch.empty()) return;
    if (!store_.append(batch)) {
        // take() has already counted these as accepted, so a failed commit moves them: a batch of
        // 10 lowers accepted by 10 and raises dropped by 10.
        intake_.counts().dropped += batch.size();
        intake_.counts().accepted -= batch.size();
        debugOutput(store_.error() + "\n");
        return;
    }
    // Posted only after the commit, so a client that wakes finds the new rows in the store.
    static const UINT wake = RegisterWindowMessage(kNewTrapsMessage);
    for (HWND client : FindWindows(kClientClass)) PostMessage(client, wake, 0, 0);
}

}  // namespace veltrx::traps
