// lab: simulated devices on loopback for trying and testing the suite. Each device of the
// network description answers SNMP version 1 on its own 127.x.y.z address; commands on
// standard input change faults, values and send traps while it runs (docs/lab.md).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lab/agent.h"
#include "lab/host_root.h"
#include "lab/network.h"
#include "platform/core/home.h"
#include "platform/core/program.h"
#include "platform/core/text.h"

using namespace veltrx;
using namespace veltrx::lab;
using Clock = std::chrono::steady_clock;

namespace {

// Printed for help requests and again on standard error after an unknown switch. It is plain text
// that nothing ties to the parsers, so a new switch in main or a new verb in Lab::command needs
// its line here too.
const char* const kHelp =
    "Usage: lab [--network FILE] [--port N] [--tftp-port N] [--host-tftp-port N]\n"
    "           [--tftp-root DIR] [--list]\n"
    "Simulated SNMP devices on loopback, one 127.x.y.z address each.\n"
    "  --network FILE  the network description (default: LAB.INI in the home)\n"
    "  --port N        the UDP port of every device (default 0: a free one)\n"
    "  --tftp-port N   the TFTP port of the devices that serve it (default 0: a free one)\n"
    "  --host-tftp-port N  the port of the hosts' TFTP servers that devices send files\n"
    "                  to and fetch them from (default 69; with --tftp-root 0: a free one)\n"
    "  --tftp-root DIR serve DIR as this host's TFTP server on 127.0.0.1\n"
    "  --list          print the devices and end\n"
    "Commands on standard input: fault DEVICE drop|delay|repeat|garble N, fault DEVICE none,\n"
    "set DEVICE OBJECT[.INSTANCE] VALUE, get DEVICE OBJECT[.INSTANCE],\n"
    "config DEVICE running|saved FILE (a router's configuration into FILE),\n"
    "trap DEVICE HOST:PORT GENERIC SPECIFIC,\n"
    "count DEVICE, restart DEVICE, list, quit.\n";

// A value as the network description writes it: labels for enumerations, text for
// strings, dotted identifiers and addresses, hex digits for other octets.
std::string valueText(const mib::MibObject& o, const snmp::Value& v) {
    switch (o.type) {
        case mib::ObjectType::Integer: {
            // A number that the object gives no label for is printed as its digits.
            const mib::Label* l = o.label(static_cast<std::int32_t>(v.number));
            return l ? l->name : std::to_string(v.number);
        }
        case mib::ObjectType::DisplayString:
            return printable(
                std::string_view(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()));
        case mib::ObjectType::ObjectIdentifier:
            return formatObjectId(v.oid);
        case mib::ObjectType::IpAddress: {
            std::string out;
            // The dot goes before each byte but the first: bytes 127, 0, 0, 5 give 127.0.0.5.
            for (std::uint8_t b : v.bytes) out += (out.empty() ? "" : ".") + std::to_string(b);
            return out;
        }
        case mib::ObjectType::Octets:
        case mib::ObjectType::MacAddress: {
            std::string out;
            // Two digits a byte and no separator, so the bytes 0x0a 0xff read 0aff.
            for (std::uint8_t b : v.bytes) out += strprintf("%02x", b);
            return out;
        }
        default:
            return std::to_string(v.number);
    }
}

// Set by the signal handler and read by Lab::run. sig_atomic_t is a type that a handler may store
// to, and volatile makes the loop read it afresh each round.
volatile sig_atomic_t stopping = 0;
// Only sets the flag, because very little may be called from inside a handler. The signal also
// makes a waiting poll return with EINTR, after which run tests the flag.
void onSignal(int) {
    stopping = 1;
}

// One encoded datagram waiting for its time to be sent. The faults are already applied to bytes,
// so a later fault command does not change it. fd is a copy of the number in fds_ and is not
// closed from here.
struct Pending {
    Clock::time_point due;
    int fd;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
};

// Owns the devices and their SNMP sockets and does all its work on one thread, inside run. fds_[i]
// is the socket of net_.devices[i], and serve, deliver and sendTrap depend on that pairing. bind
// must succeed before run, and before list if the port shown is to be the real one.
class Lab {
  public:
    // The network is moved in, but the catalogue is kept by reference and must outlive the Lab;
    // main declares it earlier for that reason.
    Lab(Network net, const mib::Catalogue& c) : net_(std::move(net)), catalogue_(c) {}

    // Every device's socket on one port; an error text on failure.
    std::string bind(std::uint16_t port) {
        // With port 0 the first device gets a free port from the system and the others must take
        // the same number on their own addresses. If one of them finds it in use, all sockets are
        // closed and a new number is tried, up to 20 times.
        for (int attempt = 0; attempt < 20; ++attempt) {
            closeAll();
            std::uint16_t p = port;
            bool ok = true;
            for (auto& d : net_.devices) {
                int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(p);
                // The address is stored first byte first, which is already network order, so it is
                // copied without htonl.
                std::memcpy(&a.sin_addr, d->address.data(), 4);
                if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                    // This socket is not in fds_ yet, so closeAll would miss it.
                    if (fd >= 0) ::close(fd);
                    ok = false;
                    break;
                }
                socklen_t n = sizeof a;
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
                // Reads back the number the system chose: asked for 0 and given, say, 40001, the
                // next device binds 40001. With a fixed port this changes nothing.
                p = ntohs(a.sin_port);
                fds_.push_back(fd);
            }
            if (ok) {
                port_ = p;
                return {};
            }
            // Repeating the same fixed number is not tried; only a free port can differ on the
            // next attempt.
            if (port != 0) break;
        }
        closeAll();
        return strprintf("cannot bind the devices' UDP sockets: %s", std::strerror(errno));
    }
    ~Lab() { closeAll(); }

    std::uint16_t port() const { return port_; }
    std::uint16_t tftpPort() const { return services_.tftp; }
    std::uint16_t hostTftpPort() const { return services_.hostTftp; }

    // The host's TFTP server over a folder, on 127.0.0.1; an error text on failure.
    std::string serveRoot(const std::filesystem::path& root, std::uint16_t port) {
        hostRoot_ = std::make_unique<HostRoot>(root);
        return hostRoot_->start(port);
    }
    std::uint16_t rootPort() const { return hostRoot_ ? hostRoot_->port() : 0; }

    // The devices' own services, all on one port each; an error text on failure.
    std::string startServices(std::uint16_t tftp, std::uint16_t hostTftp) {
        // Every attempt begins again from the requested numbers, so nothing a failed round left in
        // services_ carries over. The first device that reports an error ends the round, and the
        // text of the last round is what the caller gets.
        std::string why;
        for (int attempt = 0; attempt < 20; ++attempt) {
            services_ = ServicePorts{tftp, hostTftp};
            why.clear();
            for (auto& d : net_.devices) {
                if (d->state) why = d->state->start(*d, services_);
                if (!why.empty()) break;
            }
            // Another attempt makes sense only while the devices' TFTP port is free to change; a
            // fixed one fails at the first error.
            if (why.empty() || tftp != 0) break;
        }
        return why;
    }

    void list(std::ostream& out) {
        for (auto& d : net_.devices)
            out << "device " << d->name << " " << d->addressText() << ":" << port_ << " " << d->kind
                << " " << d->objects.size() << " objects\n";
    }

    // Each round collects the sockets and the earliest deadline, waits in poll, sends replies that
    // are due, lets the devices' services and the host server work, and then handles commands and
    // SNMP requests. Returns 0 on quit or a signal and 1 when poll fails.
    int run() {
        // No UDP datagram over IPv4 is larger than this, so requests are not cut short.
        std::vector<std::uint8_t> buffer(65536);
        std::string input;
        bool inputOpen = true;
        while (!stopping) {
            std::vector<pollfd> polls;
            // The order matters: SNMP sockets first, so that a position in polls is also a device
            // index, then standard input, then the services' sockets. The list is rebuilt each
            // round because the services may open and close sockets.
            for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
            if (inputOpen) polls.push_back({0, POLLIN, 0});
            // Each device's own sockets, by the index of their device.
            std::vector<std::size_t> owners(polls.size(), net_.devices.size());
            // The earliest of the first waiting reply, the devices' own deadlines and the host
            // server's. If none is set, the timeout stays -1 and poll waits for input alone.
            std::optional<Clock::time_point> due;
            if (!pending_.empty()) due = pending_.front().due;
            for (std::size_t i = 0; i < net_.devices.size(); ++i) {
                DeviceState* st = net_.devices[i]->state.get();
                if (!st) continue;
                std::vector<int> fds;
                st->descriptors(fds);
                for (int fd : fds) {
                    polls.push_back({fd, POLLIN, 0});
                    owners.push_back(i);
                }
                if (auto at = st->due(); at && (!due || *at < *due)) due = at;
            }
            if (hostRoot_) {
                std::vector<int> fds;
                hostRoot_->endpoint().descriptors(fds);
                for (int fd : fds) {
                    polls.push_back({fd, POLLIN, 0});
                    owners.push_back(kHostRoot);
                }
                if (auto at = hostRoot_->endpoint().due(); at && (!due || *at < *due)) due = at;
            }
            int timeout = -1;
            if (due) {
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now())
                              .count();
                // The cast drops fractions, so 1 is added to avoid waking just before the deadline
                // and spinning: 2.7 ms left becomes 2, then 3. A deadline 5 ms past gives -4,
                // raised to 0, because a negative timeout would wait forever.
                timeout = static_cast<int>(std::max<long long>(ms + 1, 0));
            }
            int n = ::poll(polls.data(), polls.size(), timeout);
            // EINTR is no failure. n is then -1, both loops over polls are skipped, and the while
            // condition looks at stopping.
            if (n < 0 && errno != EINTR) return 1;
            flushDue();
            for (std::size_t i = 0; n > 0 && i < polls.size(); ++i) {
                // Passes over SNMP sockets and standard input, whose owner is the number of
                // devices. kHostRoot is above that number too and needs its own test.
                if (owners[i] >= net_.devices.size() && owners[i] != kHostRoot) continue;
                if (!(polls[i].revents & POLLIN)) continue;
                // Cleared so that the loop further down does not take this socket for an SNMP one
                // and call serve with an index past the devices.
                polls[i].revents = 0;
                if (owners[i] == kHostRoot)
                    hostRoot_->endpoint().ready(polls[i].fd);
                else
                    net_.devices[owners[i]]->state->ready(polls[i].fd);
            }
            // Runs every round, also when poll merely timed out, because that is how a service's
            // deadline gets acted on.
            for (auto& d : net_.devices)
                if (d->state) d->state->tick(Clock::now());
            if (hostRoot_) hostRoot_->endpoint().tick(Clock::now());
            for (std::size_t i = 0; n > 0 && i < polls.size(); ++i) {
                // A closed pipe on standard input may report POLLHUP without POLLIN. It must still
                // reach read, whose 0 takes the input out of polls; otherwise poll would return at
                // once every round.
                if (!(polls[i].revents & (POLLIN | POLLHUP))) continue;
                if (polls[i].fd == 0) {
                    char chunk[4096];
                    ssize_t got = ::read(0, chunk, sizeof chunk);
                    if (got <= 0) {
                        // The end of input does not end the lab: the devices go on answering until
                        // a signal comes.
                        inputOpen = false;
                        continue;
                    }
                    // One read may bring half a line or several. Whole lines are run in turn and
                    // the rest stays in input for the next read.
                    input.append(chunk, static_cast<std::size_t>(got));
                    for (auto nl = input.find('\n'); nl != std::string::npos;
                         nl = input.find('\n')) {
                        std::string line = input.substr(0, nl);
                        input.erase(0, nl + 1);
                        if (!command(line)) return 0;
                    }
                    continue;
                }
                sockaddr_in from{};
                socklen_t len = sizeof from;
                ssize_t got = ::recvfrom(polls[i].fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &len);
                // i counts positions in polls, which for these sockets equals the device index.
                if (got > 0) serve(i, from, ByteView(buffer.data(), static_cast<std::size_t>(got)));
            }
        }
        return 0;
    }

  private:
    void closeAll() {
        for (int fd : fds_) ::close(fd);
        fds_.clear();
    }

    // Takes one request from decoding to answer and on to deliver, where the faults are applied. A
    // request for which answer gives nothing is met with silence.
    void serve(std::size_t index, const sockaddr_in& from, ByteView bytes) {
        Device& d = *net_.devices[index];
        auto request = snmp::decode(bytes);
        if (!request) return;  // not a message the agent reads: no answer, as an agent does
        auto reply = answer(d, *request);
        if (!reply) return;
        // Captures the sender's address by value, because a device may call this long after serve
        // has returned.
        DeviceState::Send send = [this, index, from](const snmp::Message& m) {
            deliver(index, from, m);
        };
        // When holdReply returns true the device has taken over the reply and sends it through
        // send; delivering it here as well would answer twice.
        if (d.state && d.state->holdReply(d, *reply, send)) return;
        deliver(index, from, *reply);
    }

    // A response on its way, with the device's faults.
    void deliver(std::size_t index, const sockaddr_in& from, const snmp::Message& reply) {
        Device& d = *net_.devices[index];
        auto encoded = snmp::encode(reply);
        if (!encoded) return;
        Faults& f = d.faults;
        // A negative count drops every reply until the fault is changed, a positive one that many
        // replies. Dropping comes first, so a dropped reply uses up none of the repeat or garble
        // counts.
        if (f.drop != 0) {
            if (f.drop > 0) --f.drop;
            return;
        }
        int copies = 1;
        // The count is of replies, not copies: repeat 3 sends each of the next three replies
        // twice.
        if (f.repeat > 0) {
            --f.repeat;
            copies = 2;
        }
        if (f.garble > 0) {
            --f.garble;
            // Cut the message short and break its first length: no reader can take it.
            encoded->resize(encoded->size() / 2);
            if (encoded->size() > 1) (*encoded)[1] = 0xFF;
        }
        for (int c = 0; c < copies; ++c)
            pending_.push_back(
                {Clock::now() + std::chrono::milliseconds(f.delayMs), fds_[index], from, *encoded});
        // The front must be the earliest, as run and flushDue look only there. A reply made after
        // the delay was lowered can overtake older ones, while those due at the same moment keep
        // their order.
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const Pending& a, const Pending& b) { return a.due < b.due; });
        // Without a delay the reply leaves right here instead of waiting for the next round of
        // run.
        flushDue();
    }

    void flushDue() {
        auto now = Clock::now();
        while (!pending_.empty() && pending_.front().due <= now) {
            Pending& p = pending_.front();
            ::sendto(p.fd, p.bytes.data(), p.bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
            pending_.pop_front();
        }
    }

    // OBJECT[.INSTANCE] of a command: cuts the instance off object; nullopt when it is no
    // identifier.
    static std::optional<ObjectId> splitInstance(std::string& object) {
        // Cuts at the first dot: ifDescr.2 leaves ifDescr in object and returns {2}. Without a dot
        // the instance is empty, which is not an error.
        auto dot = object.find('.');
        if (dot == std::string::npos) return ObjectId{};
        auto parsed = parseObjectId(object.substr(dot + 1));
        object.resize(dot);
        return parsed;
    }

    // Flushed at once, so that a program driving the lab through a pipe sees each answer before it
    // sends the next command.
    void reply(const std::string& text) { std::cout << text << "\n" << std::flush; }

    // One command line; false on quit.
    bool command(const std::string& line) {
        std::istringstream in(line);
        std::string verb, who;
        in >> verb;
        // An empty line is passed over without an answer.
        if (verb.empty()) return true;
        if (verb == "quit") return false;
        if (verb == "list") {
            list(std::cout);
            reply("ok");
            return true;
        }
        in >> who;
        // Verbs from here on need a device, so its name is checked before the verb: an unknown
        // verb with an unknown device reports the device.
        Device* d = net_.find(who);
        if (!d) {
            reply("error no device " + who);
            return true;
        }
        if (verb == "fault") {
            std::string what;
            int n = 1;
            in >> what;
            // Without a readable count, drop means all replies (-1) and the other faults get 1,
            // which for delay is one millisecond.
            if (!(in >> n)) n = what == "drop" ? -1 : 1;
            Faults& f = d->faults;
            if (what == "none")
                f = Faults{};
            else if (what == "drop")
                f.drop = n;
            else if (what == "delay")
                f.delayMs = std::max(n, 0);
            else if (what == "repeat")
                f.repeat = n;
            else if (what == "garble")
                f.garble = n;
            else
                return reply("error unknown fault " + what), true;
            reply("ok");
        } else if (verb == "set") {
            std::string object, value;
            in >> object;
            // The value is the rest of the line, so it may contain spaces.
            std::getline(in >> std::ws, value);
            auto instance = splitInstance(object);
            if (!instance) return reply("error bad instance"), true;
            reply(d->putText(catalogue_, object, *instance, value) ? "ok" : "error bad value");
        } else if (verb == "get") {
            std::string object;
            in >> object;
            auto instance = splitInstance(object);
            if (!instance) return reply("error bad instance"), true;
            const mib::MibObject* o = catalogue_.find(object);
            if (!o) return reply("error no such object"), true;
            ObjectId oid = o->oid;
            // A scalar has the single instance 0, so whatever instance was typed for it is
            // ignored. For a table column the typed one is appended to the column's identifier.
            if (o->scalar())
                oid.push_back(0);
            else
                oid.insert(oid.end(), instance->begin(), instance->end());
            auto it = d->objects.find(oid);
            if (it == d->objects.end()) return reply("error no such instance"), true;
            reply(valueText(*o, it->second.value));
        } else if (verb == "restart") {
            // Up time and the counters that run with it start again from zero.
            d->started = std::chrono::steady_clock::now();
            reply("ok");
        } else if (verb == "count") {
            reply(strprintf("count %llu", static_cast<unsigned long long>(d->requests)));
        } else if (verb == "trap") {
            std::string dest;
            // Generic 6 is enterpriseSpecific in SNMP version 1, so a command that names only the
            // destination sends an enterprise trap with specific number 0.
            int generic = 6, specific = 0;
            in >> dest >> generic >> specific;
            reply(sendTrap(*d, dest, generic, specific) ? "ok" : "error bad destination");
        } else {
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            // Other verbs, such as config, go to the device's state with the remaining words. No
            // state, or no answer from it, makes the verb unknown.
            auto answer = d->state ? d->state->command(*d, verb, words) : std::nullopt;
            reply(answer ? *answer : "error unknown command " + verb);
        }
        return true;
    }

    // Sends one trap straight from the device's SNMP socket, so that it carries the device's
    // address and port as its source. It does not pass through deliver, so faults and delays leave
    // traps alone.
    bool sendTrap(Device& d, const std::string& dest, int generic, int specific) {
        auto colon = dest.rfind(':');
        if (colon == std::string::npos) return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // Takes only a numeric IPv4 address; host names such as localhost are refused.
        if (::inet_pton(AF_INET, dest.substr(0, colon).c_str(), &to.sin_addr) != 1) return false;
        if ((ntohl(to.sin_addr.s_addr) >> 24) != 127) return false;  // loopback only
        int port = std::atoi(dest.c_str() + colon + 1);
        if (port <= 0 || port > 65535) return false;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        snmp::Message m;
        m.community = d.readCommunity;
        m.pdu.type = snmp::PduType::Trap;
        m.pdu.enterprise = {1, 3, 6, 1, 4, 1, 32473, 2, 1};
        m.pdu.agentAddress = d.address;
        m.pdu.genericTrap = generic;
        m.pdu.specificTrap = specific;
        m.pdu.timeStamp = d.upTicks();
        auto bytes = snmp::encode(m);
        if (!bytes) return false;
        // The search has no end test: d must be one of net_.devices, as it is when it comes from
        // net_.find.
        std::size_t index = 0;
        while (net_.devices[index].get() != &d) ++index;
        return ::sendto(fds_[index], bytes->data(), bytes->size(), 0,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0;
    }

    Network net_;
    const mib::Catalogue& catalogue_;
    std::vector<int> fds_;
    std::uint16_t port_ = 0;
    ServicePorts services_;
    std::deque<Pending> pending_;
    std::unique_ptr<HostRoot> hostRoot_;
    // The largest size_t, which no device index reaches; it marks the host server's sockets in
    // run.
    static constexpr std::size_t kHostRoot = static_cast<std::size_t>(-1);
};

}  // namespace

int main(int argc, char** argv) {
    if (auto rc = answerHelpOrVersion(argc, argv, "lab", kHelp)) return *rc;
    std::string networkFile;
    // -1 stands for a host port that was not given, since 0 is a valid request for a free one.
    long port = 0, tftpPort = 0, hostTftpPort = -1;
    std::string tftpRoot;
    bool listOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--network" && i + 1 < argc)
            networkFile = argv[++i];
        else if (a == "--port" && i + 1 < argc)
            port = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--tftp-port" && i + 1 < argc)
            tftpPort = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--host-tftp-port" && i + 1 < argc)
            hostTftpPort = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--tftp-root" && i + 1 < argc)
            tftpRoot = argv[++i];
        else if (a == "--list")
            listOnly = true;
        else {
            std::fprintf(stderr, "lab: unknown switch %s\n%s", a.c_str(), kHelp);
            return 2;
        }
    }
    // The default depends on --tftp-root, so it can be settled only after all switches are read.
    if (hostTftpPort < 0) hostTftpPort = tftpRoot.empty() ? 69 : 0;
    // Port 0 for the hosts is refused without --tftp-root, because only the server started here
    // can tell which free port it got.
    if (port < 0 || port > 65535 || tftpPort < 0 || tftpPort > 65535 || hostTftpPort > 65535 ||
        (hostTftpPort == 0 && tftpRoot.empty())) {
        std::fprintf(
            stderr,
            "lab: the ports must be 0 to 65535 (--host-tftp-port 0 only with --tftp-root)\n");
        return 2;
    }
    if (auto error = prepareHome()) {
        std::fprintf(stderr, "lab: %s\n", error->c_str());
        return 1;
    }
    std::string error;
    mib::Catalogue catalogue = mib::Catalogue::load(mib::cataloguePath(), &error);
    if (!error.empty()) {
        std::fprintf(stderr, "lab: %s\n", error.c_str());
        return 1;
    }
    std::filesystem::path file =
        networkFile.empty() ? homeFile("LAB.INI") : std::filesystem::path(networkFile);
    Network net = loadNetwork(file, catalogue, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "lab: %s\n", error.c_str());
        return 1;
    }
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    // Writing to a pipe whose reader has gone then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    Lab lab(std::move(net), catalogue);
    if (std::string why = lab.bind(static_cast<std::uint16_t>(port)); !why.empty()) {
        std::fprintf(stderr, "lab: %s\n", why.c_str());
        return 1;
    }
    lab.list(std::cout);
    // The listing shows the bound port, so --list also needs bind to succeed, but it ends before
    // any service starts.
    if (listOnly) return 0;
    if (!tftpRoot.empty()) {
        if (!std::filesystem::is_directory(tftpRoot)) {
            std::fprintf(stderr, "lab: %s is not a folder\n", tftpRoot.c_str());
            return 1;
        }
        if (std::string why = lab.serveRoot(tftpRoot, static_cast<std::uint16_t>(hostTftpPort));
            !why.empty()) {
            std::fprintf(stderr, "lab: %s\n", why.c_str());
            return 1;
        }
        // The real port replaces a requested 0 here, before startServices hands it to the devices.
        hostTftpPort = lab.rootPort();
        std::cout << "host-tftp " << hostTftpPort << "\n";
    }
    if (std::string why = lab.startServices(static_cast<std::uint16_t>(tftpPort),
                                            static_cast<std::uint16_t>(hostTftpPort));
        !why.empty()) {
        std::fprintf(stderr, "lab: %s\n", why.c_str());
        return 1;
    }
    if (lab.tftpPort()) std::cout << "tftp " << lab.tftpPort() << "\n";
    // Printed last and flushed: whoever waits for this line finds the sockets bound and the
    // services started.
    std::cout << "listening " << lab.port() << "\n" << std::flush;
    return lab.run();
}
