#include "services/nodes/discovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "agent_server/mib_query.h"
#include "services/devices/device_store.h"
#include "services/mib/catalogue.h"
#include "services/nodes/hesperal.h"
#include "services/statistics/agent_descriptions.h"

namespace veltrx::nodes {
namespace {

using agent::MibResult;
using agent::MibRow;

constexpr int kLearned = 3;
constexpr std::size_t kMostRingStations = 260;  // a ring holds no more

// "00:11:22:33:44:55", as the value texts write addresses; zero when it is not one.
Mac macOf(const std::string& text) {
    Mac m{};
    unsigned b[6];
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4],
                    &b[5]) != 6)
        return m;
    for (int k = 0; k < 6; ++k) m[k] = static_cast<std::uint8_t>(b[k]);
    return m;
}

bool nullMac(const Mac& m) {
    return std::all_of(m.begin(), m.end(), [](std::uint8_t b) { return b == 0; });
}

std::int64_t numberOf(const MibRow& row, const char* name, std::int64_t fallback = 0) {
    auto it = row.values.find(name);
    return it != row.values.end() && it->second.number ? *it->second.number : fallback;
}

const std::string* textOf(const MibRow& row, const char* name) {
    auto it = row.values.find(name);
    return it == row.values.end() ? nullptr : &it->second.text;
}

}  // namespace

struct DeviceReader::Impl {
    std::unique_ptr<CAgentSrv> agent;
    std::unique_ptr<agent::MibQuery> query;
    DeviceReading reading;
    Done done;
    int open = 0;
    bool finished = false;

    void walk(const std::vector<std::string>& columns, std::function<void(const MibResult&)> use) {
        ++open;
        if (query->walk(columns, [this, use](const MibResult& r) {
                if (r.status == 0) use(r);
                finishOne();
            }) != 0)
            --open;
    }
    void finishOne() {
        if (--open == 0 && !finished) {
            finished = true;
            done(reading);  // may destroy this reader
        }
    }
};

DeviceReader::DeviceReader(HWND owner, const NETADDRESS& device, const std::string& community,
                           int timeoutSeconds, Done done)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.done = std::move(done);
    m.agent =
        std::make_unique<CAgentSrv>(owner, &device, community.c_str(), "",
                                    static_cast<std::int16_t>(timeoutSeconds), 0, 0, 0, 0, nullptr);
    m.query = std::make_unique<agent::MibQuery>(*m.agent, true);
    DeviceReading& d = m.reading;
    ++m.open;  // held while the questions are asked
    ++m.open;
    if (m.query->get({"sysName", "sysDescr", "sysObjectID"}, nullptr, [&m](const MibResult& r) {
            if (r.status == 0 && !r.rows.empty()) {
                m.reading.answered = true;
                const MibRow& row = r.rows[0];
                if (auto* t = textOf(row, "sysName")) m.reading.sysName = *t;
                if (auto* t = textOf(row, "sysDescr")) m.reading.sysDescr = *t;
                if (auto* t = textOf(row, "sysObjectID"))
                    if (auto id = parseObjectId(*t)) m.reading.sysObjectId = *id;
            }
            m.finishOne();
        }) != 0)
        --m.open;
    m.walk({"ifType", "ifSpeed", "ifPhysAddress"}, [&d](const MibResult& r) {
        for (const MibRow& row : r.rows) {
            if (row.instance.size() != 1) continue;
            const std::string* mac = textOf(row, "ifPhysAddress");
            d.interfaces.push_back({row.instance[0], static_cast<int>(numberOf(row, "ifType")),
                                    static_cast<std::uint32_t>(numberOf(row, "ifSpeed")),
                                    mac ? macOf(*mac) : Mac{}});
        }
    });
    m.walk({"ipNetToMediaPhysAddress", "ipNetToMediaNetAddress"}, [&d](const MibResult& r) {
        for (const MibRow& row : r.rows) {
            const std::string* mac = textOf(row, "ipNetToMediaPhysAddress");
            const std::string* ip = textOf(row, "ipNetToMediaNetAddress");
            NETADDRESS a{};
            if (mac && ip && parseAddress(*ip, a) && !nullMac(macOf(*mac))) d.arp[macOf(*mac)] = a;
        }
    });
    m.walk({"rptrAddrTrackLastSourceAddress", "rptrPortOperStatus"}, [&d](const MibResult& r) {
        for (const MibRow& row : r.rows) {
            const std::string* mac = textOf(row, "rptrAddrTrackLastSourceAddress");
            if (row.instance.size() != 2 || !mac || nullMac(macOf(*mac))) continue;
            d.repeater.push_back({row.instance[0], row.instance[1], macOf(*mac),
                                  numberOf(row, "rptrPortOperStatus", 1) == 1});
        }
    });
    m.walk({"dot1dTpFdbPort", "dot1dTpFdbStatus"}, [&d](const MibResult& r) {
        for (const MibRow& row : r.rows) {
            if (row.instance.size() != 6 || numberOf(row, "dot1dTpFdbStatus") != kLearned) continue;
            Mac mac{};
            for (int k = 0; k < 6; ++k) mac[k] = static_cast<std::uint8_t>(row.instance[k]);
            auto port = static_cast<std::uint32_t>(numberOf(row, "dot1dTpFdbPort"));
            d.forwarding.push_back({mac, port});
        }
    });
    m.walk({"dot1dBasePortIfIndex"}, [&d](const MibResult& r) {
        for (const MibRow& row : r.rows)
            if (row.instance.size() == 1)
                d.basePorts[row.instance[0]] =
                    static_cast<std::uint32_t>(numberOf(row, "dot1dBasePortIfIndex"));
    });
    m.walk({"ringStationLastNAUN", "ringStationStationStatus"}, [&d](const MibResult& r) {
        for (const MibRow& row : r.rows) {
            if (row.instance.size() != 7 || d.ring.size() >= kMostRingStations) continue;
            Mac mac{};
            for (int k = 0; k < 6; ++k) mac[k] = static_cast<std::uint8_t>(row.instance[k + 1]);
            const std::string* naun = textOf(row, "ringStationLastNAUN");
            d.ring.push_back({row.instance[0], mac, naun ? macOf(*naun) : Mac{},
                              numberOf(row, "ringStationStationStatus", 1) == 1});
        }
    });
    m.walk({"etherStatsPkts"}, [&d](const MibResult& r) { d.rmon = !r.rows.empty(); });
    m.finishOne();
}

DeviceReader::~DeviceReader() = default;

std::vector<std::pair<Mac, NETADDRESS>> knownDevices(const NETADDRESS& address,
                                                     const DeviceReading& device) {
    std::vector<std::pair<Mac, NETADDRESS>> out;
    DeviceStore store(DeviceStore::homeStorePath());
    if (!store.ok()) return out;
    std::set<Mac> seen;
    auto consider = [&](const Mac& mac) {
        auto arp = device.arp.find(mac);
        if (arp == device.arp.end() || bIsSameNetAddress(&arp->second, &address)) return;
        if (!seen.insert(mac).second) return;
        if (store.findByAddress(arp->second)) out.emplace_back(mac, arp->second);
    };
    for (const auto& s : device.repeater) consider(s.mac);
    for (const auto& l : device.forwarding) consider(l.mac);
    return out;
}

}  // namespace veltrx::nodes
