// A small typed way for services to ask an agent for values by name: "get these objects"
// at one instance, or "walk these columns" into rows keyed by their instance. Walks go on
// after every full result area, and a sparse table's rows never mix: each column is
// walked on its own, one row a reply, so that every value comes with its own instance.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agent_server/agent_srv.h"
#include "platform/core/objectid.h"
#include "platform/messaging/handles.h"
#include "services/mib/catalogue.h"
#include "services/mib/reply_view.h"

namespace veltrx::agent {

struct MibValue {
    mib::ObjectType type = mib::ObjectType::Integer;
    std::string text;                    // as shown: labels for enumerations, device text printable
    std::optional<std::int64_t> number;  // integers, counters, gauges and time ticks
    // Text and octets: the bytes as the device sent them, as far as the field holds them.
    std::string bytes;
    // The bytes fill their field, so the device's value may have been longer.
    bool fillsField = false;
};

struct MibRow {
    ObjectId instance;                       // the row's index as sub-identifiers
    std::map<std::string, MibValue> values;  // by object name; a column the row lacks is absent
};

struct MibResult {
    std::uint16_t status = 0;  // 0, or the first status word of a failed request
    std::vector<MibRow> rows;  // a get: one row; a walk: rows in instance order
};

// The values of a reply: for a walk, the rows that its row count says, else one row; the
// rows carry no instance. Nullopt when the reply or its list cannot be read.
std::optional<std::vector<MibRow>> readRows(const mib::ReplyView& reply, bool walk);

class MibQuery {
  public:
    using Done = std::function<void(const MibResult&)>;

    // Requests go through the agent (which must outlive the query object); noProfile
    // resolves names without the agent's profile.
    explicit MibQuery(CAgentSrv& agent, bool noProfile = false);
    ~MibQuery();
    MibQuery(const MibQuery&) = delete;
    MibQuery& operator=(const MibQuery&) = delete;

    // 0 when asked (done is called once, later), else the builder's result.
    int get(const std::vector<std::string>& names, const INSTANCEBLOCK* instance, Done done);
    int walk(const std::vector<std::string>& columns, Done done);

    std::size_t pending() const { return queries_.size(); }
    veltrx::LRESULT onReply(std::uint16_t status, std::uint16_t requestId, veltrx::HGLOBAL block);

  private:
    struct Query {
        bool isWalk = false;
        std::size_t open = 0;  // requests still running
        MibResult result;
        std::map<ObjectId, MibRow> rows;
        Done done;
    };
    int ask(const std::string& names, int count, int kind, const INSTANCEBLOCK* instance,
            int query);
    void finish(int query);

    CAgentSrv& agent_;
    bool noProfile_;
    veltrx::HWND window_ = veltrx::kNoWindow;
    int nextQuery_ = 1;
    std::map<int, Query> queries_;
    std::map<std::uint16_t, int> requests_;  // request id -> query
};

}  // namespace veltrx::agent
