// The live values of a group on one device: each object read at the request's instance
// (interface, slot, port, station address, as its index wants), every few seconds,
// through the agent server; counters also as their rate a second.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"
#include "services/mib/records.h"
#include "services/popups/group_catalogue.h"

namespace veltrx::popups {

struct LiveValue {
    std::string text;              // as the device gave it; "--" when it has none
    std::optional<double> number;  // counters, gauges, integers
    std::optional<double> rate;    // counters: a second, since the last reading
    bool counter = false;
};

struct Reading {
    bool answered = false;
    std::vector<LiveValue> values;  // by the group's objects
};

class GroupPoller {
  public:
    using Update = std::function<void(const Reading&)>;
    GroupPoller(Group group, const NETADDRESS& agent, const std::string& community, int timeout,
                const INSTANCEBLOCK& instance, int intervalMs, Update update);
    ~GroupPoller();
    GroupPoller(const GroupPoller&) = delete;
    GroupPoller& operator=(const GroupPoller&) = delete;
    const Group& group() const;
    void pollNow();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltrx::popups
