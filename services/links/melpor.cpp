/*
 * Resolves an object identifier to text through the home catalogue and keeps a small table of open
 * handles. Opening adds a handle, locking marks it, and closing drops it along with any lock it
 * holds. The text call consults the catalogue only for an open handle, while oidText needs none.
 * Table, counter and lock flag are shared by the whole process.
 */
#include "services/links/melpor.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/objectid.h"
#include "services/mib/catalogue.h"

namespace {

struct Link {
    bool locked = false;
};

std::map<std::int32_t, Link>& links() {
    static std::map<std::int32_t, Link> open;
    return open;
}
std::int32_t nextHandle = 1;
bool lockHeld = false;

}  // namespace

std::int32_t lOpenLinkDb() {
    std::int32_t h = nextHandle++;
    if (nextHandle <= 0) nextHandle = 1;
    links()[h] = Link{};
    return h;
}

int bLockLinkDb(std::int32_t handle) {
    auto it = links().find(handle);
    // The flag covers all handles, so a second lock fails even for the handle that already holds
    // it, until that handle is closed.
    if (it == links().end() || lockHeld) return 0;
    it->second.locked = lockHeld = true;
    return 1;
}

void vCommitLinkDb(std::int32_t) {}  // nothing is written: names come from the catalogue

void vCloseLinkDb(std::int32_t handle) {
    auto it = links().find(handle);
    if (it == links().end()) return;
    if (it->second.locked) lockHeld = false;
    links().erase(it);
}

void vOidValueToText(std::int32_t handle, std::span<const std::uint32_t> oid, char* out,
                     std::size_t outSize) {
    if (!out || outSize == 0) return;
    std::string text =
        links().count(handle) ? veltrx::links::oidText(oid) : veltrx::formatObjectId(oid);
    std::size_t n = std::min(text.size(), outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

namespace veltrx::links {

std::string oidText(std::span<const std::uint32_t> oid) {
    const mib::Catalogue& c = mib::Catalogue::home();
    const mib::MibObject* best = nullptr;
    // The longest matching identifier wins, and the first one on a tie.
    for (const mib::MibObject& o : c.objects())
        if (startsWith(oid, o.oid) && (!best || o.oid.size() > best->oid.size())) best = &o;
    if (best) {
        std::string text = best->name;
        auto instance = oid.subspan(best->oid.size());
        if (!instance.empty()) text += "." + formatObjectId(instance);
        return text;
    }
    // A profile must match in full here, not as a prefix; one with an empty identifier is skipped,
    // since it would equal an empty oid.
    for (const mib::AgentProfile& p : c.profiles())
        if (!p.sysObjectId.empty() && p.sysObjectId.size() == oid.size() &&
            startsWith(oid, p.sysObjectId)) {
            const mib::DeviceFamily* f = c.family(p.family);
            return (f ? f->name + " " : std::string()) + p.version;
        }
    return formatObjectId(oid);
}

}  // namespace veltrx::links
