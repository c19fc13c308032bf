// The router's configuration: the one it runs and the one it saved. writeNet.HOST = FILE
// sends the running one by TFTP to the host's server as FILE, and the set is answered once
// the file is there (genErr when it could not be sent); hostConfigSet.HOST = FILE loads the
// running one from the host's FILE, and the router is silent while it reloads; writeMem = 1
// saves the running one. HOST is the host's IPv4 address as the object's instance.
// Keys of the router's section: Config=FILE (the configuration at start; a small one of
// its own without), ReloadMs=3000 (the silence after hostConfigSet).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lab/device.h"
#include "lab/tftp.h"

namespace veltrx::lab::router {

class RouterConfig {
  public:
    using Clock = std::chrono::steady_clock;
    RouterConfig(const mib::Catalogue& c, std::array<std::uint8_t, 4> address,
                 std::vector<std::uint8_t> config, int reloadMs);
    // From the router's section; an error text in why when it is wrong.
    static std::unique_ptr<RouterConfig> fromSection(const Device& d, const IniFile& ini,
                                                     const std::string& section,
                                                     const mib::Catalogue& c, std::string& why);

    const std::vector<std::uint8_t>& running() const { return running_; }
    const std::vector<std::uint8_t>& saved() const { return saved_; }

    // The DeviceState's parts, for the router's state to pass on.
    std::optional<Entry> settable(const ObjectId& oid) const;
    // nullopt: not one of these objects.
    std::optional<snmp::ErrorStatus> check(const snmp::VarBind& vb) const;
    void applied(const std::vector<snmp::VarBind>& set);
    bool holdReply(const snmp::Message& response, const DeviceState::Send& send);
    std::optional<std::string> command(const std::string& verb,
                                       const std::vector<std::string>& words);
    void start(const ServicePorts& ports) { hostPort_ = ports.hostTftp; }
    tftp::Endpoint& endpoint() { return client_; }

  private:
    enum class Object { WriteNet, HostConfigSet, WriteMem };
    std::optional<Object> which(const ObjectId& oid) const;
    bool reloading() const { return Clock::now() < silentUntil_; }
    void finishWrite(bool ok);

    const mib::Catalogue& catalogue_;
    std::vector<std::uint8_t> running_, saved_;
    std::chrono::milliseconds reload_;
    std::uint16_t hostPort_ = 69;
    tftp::Endpoint client_;
    Clock::time_point silentUntil_{};
    // A writeNet whose answer waits for its transfer.
    bool writing_ = false, justStarted_ = false;
    std::optional<snmp::Message> held_;
    DeviceState::Send send_;
    std::optional<bool> written_;  // the transfer ended before its answer was held
};

}  // namespace veltrx::lab::router
