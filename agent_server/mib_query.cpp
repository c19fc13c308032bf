#include "agent_server/mib_query.h"

#include <cstring>

#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "services/mib/fentor.h"
#include "services/mib/value_text.h"
#include "translator/request_block.h"

namespace veltrx::agent {
namespace {

using namespace veltrx::xltr;

constexpr const char* kClass = "MibQuery";
constexpr UINT kReplyMessage = kWmUser + 120;
// A walk area that holds one row: every reply is a full area with one row and its
// instance, so a column's values never lose their rows.
constexpr std::uint16_t kOneRow = 1;

LRESULT queryProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<MibQuery*>(GetProp(h, kClass));
    if (!self || m != kReplyMessage) return DefWindowProc(h, m, w, l);
    auto lp = static_cast<std::uint32_t>(l);
    return self->onReply(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(lp & 0xFFFF),
                         toBlock(lp >> 16));
}

// The sub-identifiers of an instance block for an object's index kinds.
ObjectId instanceOf(const stOBJECTDESC& d, const INSTANCEBLOCK& b) {
    ObjectId out;
    for (std::size_t k = 0; k < d.indexCount; ++k) {
        switch (static_cast<mib::IndexKind>(d.indexKinds[k])) {
            case mib::IndexKind::Integer:
                out.push_back(b.integer);
                break;
            case mib::IndexKind::Slot:
                out.push_back(b.slot);
                break;
            case mib::IndexKind::Port:
                out.push_back(b.port);
                break;
            case mib::IndexKind::Mac:
                out.insert(out.end(), b.mac, b.mac + 6);
                break;
            case mib::IndexKind::Address:
                out.insert(out.end(), b.address.value,
                           b.address.value + (b.address.type == 2 ? 10 : 4));
                break;
        }
    }
    return out;
}

MibValue valueOf(const stOBJECTDESC& d, ByteView field) {
    MibValue v;
    v.type = static_cast<mib::ObjectType>(d.objectType);
    std::string text = mib::valueToText(d, field).value_or("");
    switch (v.type) {
        case mib::ObjectType::Integer:
            v.number = static_cast<std::int32_t>(field.le32(0).value_or(0));
            text = mib::labelOf(d, static_cast<std::int32_t>(*v.number)).value_or(text);
            break;
        case mib::ObjectType::Counter:
        case mib::ObjectType::Gauge:
        case mib::ObjectType::TimeTicks:
            v.number = field.le32(0).value_or(0);
            break;
        case mib::ObjectType::DisplayString:
        case mib::ObjectType::Octets:
            if (auto b = mib::countedBytes(field)) {
                v.bytes.assign(reinterpret_cast<const char*>(b->data()), b->size());
                // Length words, and for text a terminator, take part of the field.
                std::size_t reserved = v.type == mib::ObjectType::DisplayString ? 5 : 4;
                v.fillsField = field.size() < reserved || b->size() >= field.size() - reserved;
            }
            break;
        default:
            break;
    }
    v.text = std::move(text);
    return v;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : "\n") + n;
    return out;
}

}  // namespace

std::optional<std::vector<MibRow>> readRows(const mib::ReplyView& reply, bool walk) {
    if (!reply || !reply.list()) return std::nullopt;
    std::optional<std::size_t> count = walk ? reply.rowCount() : 1;
    if (!count) return std::nullopt;
    std::vector<MibRow> rows(*count);
    for (std::size_t row = 0; row < *count; ++row)
        for (int i = 0; i < reply.count(); ++i) {
            auto d = reply.desc(i);
            auto field = d ? reply.field(*d, row) : std::nullopt;
            if (!field) continue;
            std::string name(textOf(d->name));
            rows[row].values[name] = valueOf(*d, *field);
        }
    return rows;
}

MibQuery::MibQuery(CAgentSrv& agent, bool noProfile) : agent_(agent), noProfile_(noProfile) {
    RegisterClass({kClass, queryProc});  // refused harmlessly when it exists
    window_ = CreateWindow(kClass, "MIB query");
    if (window_ != kNoWindow) SetProp(window_, kClass, reinterpret_cast<std::uintptr_t>(this));
}

// Replies still in flight find no window and are freed by the agent server.
MibQuery::~MibQuery() {
    if (window_ != kNoWindow && IsWindow(window_)) {
        RemoveProp(window_, kClass);
        DestroyWindow(window_);
    }
}

int MibQuery::ask(const std::string& names, int count, int kind, const INSTANCEBLOCK* instance,
                  int query) {
    std::uint16_t id = 0;
    int rc = agent_.iSendRequestEx(nullptr, kReplyMessage, names.c_str(), count, nullptr, kind,
                                   instance, &id, 1, 1, noProfile_ ? 1 : 0, window_);
    if (rc == 0) {
        requests_[id] = query;
        ++queries_[query].open;
    }
    return rc;
}

int MibQuery::get(const std::vector<std::string>& names, const INSTANCEBLOCK* instance, Done done) {
    if (window_ == kNoWindow || names.empty()) return -1;
    int q = nextQuery_++;
    queries_[q].done = std::move(done);
    int rc = ask(joined(names), static_cast<int>(names.size()), RK_GET, instance, q);
    if (rc != 0) queries_.erase(q);
    return rc;
}

int MibQuery::walk(const std::vector<std::string>& columns, Done done) {
    if (window_ == kNoWindow || columns.empty()) return -1;
    int q = nextQuery_++;
    queries_[q].isWalk = true;
    queries_[q].done = std::move(done);
    agent_.vSetWalkArea(kOneRow);
    int rc = 0;
    for (const auto& column : columns)
        if ((rc = ask(column, 1, RK_WALK, nullptr, q)) != 0) break;
    agent_.vSetWalkArea(0);
    if (rc != 0 && queries_[q].open == 0) {
        queries_.erase(q);
        return rc;
    }
    if (rc != 0) queries_[q].result.status = static_cast<std::uint16_t>(rc > 0 ? rc : AS_ERR_BUILD);
    return 0;
}

LRESULT MibQuery::onReply(std::uint16_t status, std::uint16_t requestId, HGLOBAL block) {
    auto r = requests_.find(requestId);
    if (r == requests_.end()) {
        vFreeSnmpHandle(block);
        return 0;
    }
    int q = r->second;
    requests_.erase(r);
    Query& query = queries_[q];
    --query.open;
    bool more = false;
    {
        mib::ReplyView reply(block);
        auto fail = [&](std::uint16_t word) {
            if (!query.result.status) query.result.status = word;
        };
        std::optional<std::vector<MibRow>> rows;
        if (!reply || !reply.list()) {
            fail(status ? status : static_cast<std::uint16_t>(AS_ERR_XLTR));
        } else if (query.isWalk && isEndOfView(status)) {
            // A get-next past the agent's last object: the column has no more rows.
        } else if (status != 0 && !isAreaFull(status)) {
            fail(status);
        } else if (!(rows = readRows(reply, query.isWalk))) {
            fail(AS_ERR_XLTR);
        } else if (!query.isWalk) {
            for (auto& row : *rows) query.result.rows.push_back(std::move(row));
        } else {
            // One row a reply: the instance that the walk stands at is this row's.
            auto d = reply.desc(0).value_or(stOBJECTDESC{});
            auto at = reply.params().read<INSTANCEBLOCK>(kParamInstance).value_or(INSTANCEBLOCK{});
            for (auto& row : *rows) query.rows[instanceOf(d, at)].values.merge(row.values);
            more = isAreaFull(status);
        }
    }
    if (more) {
        std::uint16_t id = 0;
        if (agent_.iResendRequest(nullptr, kReplyMessage, block, &id, RK_WALK, window_) == 0) {
            requests_[id] = q;
            ++query.open;
        } else if (!query.result.status) {
            query.result.status = AS_ERR_XLTR;
        }
    } else {
        vFreeSnmpHandle(block);
    }
    if (query.open == 0) finish(q);
    return 0;
}

void MibQuery::finish(int q) {
    auto node = queries_.extract(q);
    Query& query = node.mapped();
    for (auto& [instance, row] : query.rows) {
        row.instance = instance;
        query.result.rows.push_back(std::move(row));
    }
    if (query.done) query.done(query.result);
}

}  // namespace veltrx::agent
