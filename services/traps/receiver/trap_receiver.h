// The receiving side of the trap store: one UDP socket on TrapAddress:TrapPort, traps
// accepted by community, classified, committed to traps.db in batches, and the clients
// woken after each commit.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "services/traps/trap_kinds.h"
#include "services/traps/trap_store.h"

namespace veltrx::traps {

struct ReceiverSettings {
    std::string address = "0.0.0.0";
    int port = 162;
    std::set<std::string> communities;  // accepted from any device
    static ReceiverSettings fromHome();
};

// What the receiver counts for the log.
struct ReceiverCounts {
    std::uint64_t accepted = 0;
    std::uint64_t refused = 0;      // community not the device's, nor a listed one
    std::uint64_t undecodable = 0;  // not an SNMP version 1 trap, or oversized
    std::uint64_t dropped = 0;      // lost in the socket's queue, or failed to store
    bool operator==(const ReceiverCounts&) const = default;
};

// The decision for one datagram, apart from the socket.
class TrapIntake {
  public:
    TrapIntake(ReceiverSettings settings, TrapKindTable kinds);
    // Decodes and checks one datagram from `from` (host-order IPv4); a trap to store or
    // nothing, with the counts kept.
    std::optional<StoredTrap> take(ByteView datagram, std::uint32_t from, std::int64_t now);
    // The device database changed: communities are read afresh.
    void forgetDevices() { devices_.clear(); }
    ReceiverCounts& counts() { return counts_; }
    const TrapKindTable& kinds() const { return kinds_; }

  private:
    bool accepts(const NETADDRESS& source, const std::string& community);
    ReceiverSettings settings_;
    TrapKindTable kinds_;
    // Per address: the device's read and write communities, or none when unknown.
    std::map<std::vector<std::uint8_t>, std::optional<std::pair<std::string, std::string>>>
        devices_;
    ReceiverCounts counts_;
};

// The socket's loss counter as last seen. Each datagram carries the counter as it stood when
// the datagram was queued, so the ones still waiting carry less than a fresh reading: only a
// step forward is a loss (the counter itself wraps at 2^32).
class KernelDrops {
  public:
    // The losses since the last reading that was further on; none for an older reading.
    std::uint32_t advance(std::uint32_t reading) {
        std::uint32_t step = reading - seen_;
        if (step == 0 || step > 0x7FFFFFFFu) return 0;
        seen_ = reading;
        return step;
    }

  private:
    std::uint32_t seen_ = 0;
};

class TrapReceiver {
  public:
    TrapReceiver(ReceiverSettings settings, TrapKindTable kinds, TrapStore& store);
    ~TrapReceiver();
    TrapReceiver(const TrapReceiver&) = delete;
    TrapReceiver& operator=(const TrapReceiver&) = delete;

    // Binds the socket; an error text with the reason and the remedy on failure.
    std::optional<std::string> open();
    int descriptor() const { return fd_; }
    // Reads what the socket holds (up to one batch), stores it and wakes the clients.
    void drain();
    // Counts what the socket's queue lost so far; the datagrams that arrive tell it too, but
    // the losses at the end of a burst only this.
    void countDrops();
    TrapIntake& intake() { return intake_; }

  private:
    ReceiverSettings settings_;
    TrapIntake intake_;
    TrapStore& store_;
    int fd_ = -1;
    KernelDrops kernelDrops_;
    std::vector<std::uint8_t> buffers_;
};

// One line for the log: "accepted N, refused N, undecodable N, dropped N".
std::string describeCounts(const ReceiverCounts& counts);

}  // namespace veltrx::traps
