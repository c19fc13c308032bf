/*
 * Keeps a router's running and saved configuration and carries out the SNMP sets that move them. A
 * set passes check, then applied starts the work, and holdReply decides whether the answer goes
 * out. hostConfigSet fetches a file by TFTP into the running configuration and silences the router
 * for the reload time; writeMem copies running to saved. writeNet sends the running configuration
 * to a host, and its answer is held until finishWrite knows how the transfer went. holdReply must
 * therefore see the response after applied has handled the same set.
 */
#include "lab/kinds/router_config.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace veltrx::lab::router {
namespace {

using snmp::ErrorStatus;

constexpr int kDefaultReloadMs = 3000;
// The instance of writeNet and hostConfigSet is the host's IPv4 address, one number for each byte.
constexpr std::size_t kHostSubIds = 4;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A configuration of its own for a router that is given none.
std::vector<std::uint8_t> defaultConfig(const Device& d) {
    return bytesOf(
        strprintf("! configuration of the lab router %s\n"
                  "hostname %s\n"
                  "interface ethernet 0\n"
                  " ip address %s 255.0.0.0\n"
                  "!\n"
                  "snmp-server location lab\n"
                  "end\n",
                  d.name.c_str(), d.name.c_str(), d.addressText().c_str()));
}

}  // namespace

// running_ copies the configuration and saved_ then takes it over, so the class must declare
// running_ ahead of saved_; in the other order running_ would copy an emptied vector.
RouterConfig::RouterConfig(const mib::Catalogue& c, std::array<std::uint8_t, 4> address,
                           std::vector<std::uint8_t> config, int reloadMs)
    : catalogue_(c),
      running_(config),
      saved_(std::move(config)),
      reload_(reloadMs),
      client_(address) {}

// Returns null with the reason in why if the catalogue, the file or the reload time is wrong.
std::unique_ptr<RouterConfig> RouterConfig::fromSection(const Device& d, const IniFile& ini,
                                                        const std::string& section,
                                                        const mib::Catalogue& c, std::string& why) {
    for (const char* name : {"writeNet", "hostConfigSet", "writeMem"})
        if (!c.find(name)) return why = std::string("the catalogue lacks ") + name, nullptr;
    std::vector<std::uint8_t> config = defaultConfig(d);
    // An empty Config counts as none, and the router keeps the default text.
    if (auto file = ini.get(section, "Config"); file && !file->empty()) {
        auto bytes = readFileBytes(*file);
        if (!bytes) return why = "Config names a file that cannot be read: " + *file, nullptr;
        config = std::move(*bytes);
    }
    long ms = ini.getInt(section, "ReloadMs", kDefaultReloadMs);
    if (ms < 0 || ms > 600000) return why = "ReloadMs must be 0 to 600000", nullptr;
    return std::make_unique<RouterConfig>(c, d.address, std::move(config), static_cast<int>(ms));
}

// Tells which of the three objects a name is an instance of. The other methods rely on it for the
// shape of the name, so they can read the address from its end without checking the length.
std::optional<RouterConfig::Object> RouterConfig::which(const ObjectId& oid) const {
    constexpr std::pair<const char*, Object> kObjects[] = {{"writeNet", Object::WriteNet},
                                                           {"hostConfigSet", Object::HostConfigSet},
                                                           {"writeMem", Object::WriteMem}};
    for (const auto& [name, object] : kObjects) {
        const mib::MibObject* o = catalogue_.find(name);
        if (!o || oid.size() <= o->oid.size() ||
            !std::equal(o->oid.begin(), o->oid.end(), oid.begin()))
            continue;
        std::size_t instance = oid.size() - o->oid.size();
        bool host = object != Object::WriteMem;
        // writeNet.127.0.0.1 fits, with four numbers after the object; writeMem fits only with the
        // single instance 0.
        if (host ? instance != kHostSubIds : instance != 1 || oid.back() != 0) return std::nullopt;
        // applied narrows each number to a byte, so 300 would turn into 44 and name another host.
        if (host && std::any_of(oid.end() - kHostSubIds, oid.end(),
                                [](std::uint32_t b) { return b > 255; }))
            return std::nullopt;
        return object;
    }
    return std::nullopt;
}

// Offers an entry of the right type for names that fit: a number for writeMem, a text for the two
// that take a file name.
std::optional<Entry> RouterConfig::settable(const ObjectId& oid) const {
    auto object = which(oid);
    if (!object) return std::nullopt;
    return Entry{*object == Object::WriteMem ? snmp::Value::integer(0) : snmp::Value::text(""),
                 true, nullptr};
}

// An empty result says that the variable belongs to someone else; NoError says that it is ours and
// acceptable.
std::optional<ErrorStatus> RouterConfig::check(const snmp::VarBind& vb) const {
    auto object = which(vb.name);
    if (!object) return std::nullopt;
    // While it reloads the router takes nothing; one transfer at a time.
    if (reloading() || writing_) return ErrorStatus::GenErr;
    if (*object == Object::WriteMem)
        return vb.value.number == 1 ? ErrorStatus::NoError : ErrorStatus::BadValue;
    if (vb.value.bytes.empty()) return ErrorStatus::BadValue;
    if (vb.name[vb.name.size() - kHostSubIds] != 127) return ErrorStatus::GenErr;  // loopback only
    return ErrorStatus::NoError;
}

void RouterConfig::applied(const std::vector<snmp::VarBind>& set) {
    for (const auto& vb : set) {
        auto object = which(vb.name);
        if (!object) continue;
        if (*object == Object::WriteMem) {
            // A copy, so a configuration loaded later leaves the saved one alone until the next
            // writeMem.
            saved_ = running_;
            continue;
        }
        sockaddr_in host{};
        host.sin_family = AF_INET;
        host.sin_port = htons(hostPort_);
        std::uint8_t address[4];
        // The name holds the address in network order, so the bytes are copied as they stand,
        // without a swap.
        for (std::size_t i = 0; i < kHostSubIds; ++i)
            address[i] = static_cast<std::uint8_t>(vb.name[vb.name.size() - kHostSubIds + i]);
        std::memcpy(&host.sin_addr, address, sizeof address);
        std::string file(vb.value.bytes.begin(), vb.value.bytes.end());
        if (*object == Object::HostConfigSet) {
            // The silence is counted from the set, not from the end of the transfer. If the
            // transfer fails, the running configuration stays as it was.
            silentUntil_ = Clock::now() + reload_;
            client_.get(host, file,
                        [this](bool ok, std::vector<std::uint8_t> bytes, const std::string&) {
                            if (ok) running_ = std::move(bytes);
                        });
            continue;
        }
        // Set before put, whose callback or failure leads to finishWrite. justStarted_ marks the
        // next response as the one to hold, and writing_ makes check refuse further sets.
        writing_ = justStarted_ = true;
        written_.reset();
        if (!client_.put(host, file, running_,
                         [this](bool ok, std::vector<std::uint8_t>, const std::string&) {
                             finishWrite(ok);
                         }))
            finishWrite(false);
    }
}

// True means that the caller must not send the response: it is either dropped or kept here to be
// sent later.
bool RouterConfig::holdReply(const snmp::Message& response, const DeviceState::Send& send) {
    if (reloading()) return true;  // nobody hears a router that reloads
    if (!justStarted_) return false;
    justStarted_ = false;
    held_ = response;
    send_ = send;
    // The transfer ended before there was a response to hold, for instance because put failed at
    // once; it is answered now.
    if (written_) finishWrite(*written_);
    return true;
}

// The result and the response can come in either order. Whichever is first is stored, in written_
// or held_, and the second completes the answer.
void RouterConfig::finishWrite(bool ok) {
    if (!held_) {
        written_ = ok;  // the answer is held next
        return;
    }
    snmp::Message m = std::move(*held_);
    held_.reset();
    writing_ = false;
    written_.reset();
    if (!ok) {
        m.pdu.errorStatus = static_cast<std::int32_t>(ErrorStatus::GenErr);
        m.pdu.errorIndex = 1;
        // Error indexes count from 1: if writeNet is the second variable of the set, the index is
        // 2. With several, the last one is named.
        for (std::size_t i = 0; i < m.pdu.varbinds.size(); ++i)
            if (which(m.pdu.varbinds[i].name) == Object::WriteNet)
                m.pdu.errorIndex = static_cast<std::int32_t>(i + 1);
    }
    // All state is cleared and send_ moved out before the call, so nothing of this transfer is
    // left if sending leads back into this object.
    DeviceState::Send send = std::move(send_);
    send_ = nullptr;
    if (send) send(m);
}

// An empty result leaves other verbs to the caller; the answers to this one begin with "ok" or
// "error".
std::optional<std::string> RouterConfig::command(const std::string& verb,
                                                 const std::vector<std::string>& words) {
    if (verb != "config") return std::nullopt;
    if (words.size() != 2 || (words[0] != "running" && words[0] != "saved"))
        return "error usage: config DEVICE running|saved FILE";
    const auto& bytes = words[0] == "running" ? running_ : saved_;
    // Mode 0600 lets only the file's owner read or write it.
    if (auto error = writeFileAtomically(words[1], bytes, 0600)) return "error " + *error;
    return strprintf("ok %zu", bytes.size());
}

}  // namespace veltrx::lab::router
