#include "services/mib/golvan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "translator/request_block.h"

using namespace veltrx;
using namespace veltrx::mib;

namespace {

struct OpenDatabases {
    std::map<std::int32_t, int> open;  // handle -> enter depth
    std::int32_t next = 1;
};
OpenDatabases& databases() {
    static OpenDatabases d;
    return d;
}

std::vector<std::string> splitNames(const char* names) {
    std::vector<std::string> out;
    if (!names) return out;
    std::string_view rest(names);
    while (!rest.empty()) {
        auto at = rest.find('\n');
        std::string_view name = trim(rest.substr(0, at));
        if (!name.empty()) out.emplace_back(name);
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    return out;
}

void copyText(char* field, std::size_t size, std::string_view text) {
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

int buildList(const Catalogue& c, std::uint32_t profile, const char* names, int count,
              HGLOBAL* list) {
    if (!list) return -1;
    *list = kNoBlock;
    auto wanted = splitNames(names);
    if (wanted.empty() || (count > 0 && static_cast<std::size_t>(count) != wanted.size()))
        return MIB_ERR_COUNT;
    std::vector<stOBJECTDESC> descs(wanted.size());
    std::uint16_t offset = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const MibObject* o = c.find(wanted[i], profile);
        if (!o) {
            debugOutput(
                strprintf("GOLVAN: no object %s in profile %u\n", wanted[i].c_str(), profile));
            return MIB_ERR_UNKNOWN;
        }
        if (!describeObject(*o, descs[i])) return MIB_ERR_TOOLONG;
        descs[i].valueOffset = offset;
        offset = static_cast<std::uint16_t>(offset + descs[i].fieldSize);
    }
    std::size_t size = sizeof(stVARBINDLIST) + descs.size() * sizeof(stOBJECTDESC);
    OwnedBlock block = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
    {
        BlockLock lock(block);
        auto* header = lock.record<stVARBINDLIST>();
        if (!header) return MIB_ERR_NOMEM;
        header->magic = kVarBindListMagic;
        header->profileId = profile;
        header->count = static_cast<std::uint16_t>(descs.size());
        header->rowSize = offset;
        std::memcpy(lock.data() + sizeof(stVARBINDLIST), descs.data(),
                    descs.size() * sizeof(stOBJECTDESC));
    }
    *list = block.release();
    return 0;
}

}  // namespace

namespace veltrx::mib {

const Catalogue* catalogueOf(std::int32_t handle) {
    if (handle != 0 && !databases().open.count(handle)) return nullptr;
    return &Catalogue::home();
}

std::uint16_t valueTypeOf(const MibObject& o) {
    using namespace veltrx::xltr;
    switch (o.type) {
        case ObjectType::Integer:
            return XT_INTEGER;
        case ObjectType::DisplayString:
            return XT_VARSTRING;
        case ObjectType::Octets:
        case ObjectType::MacAddress:
            return XT_VAROCTETS;
        case ObjectType::IpAddress:
            return XT_NETADDRESS;
        case ObjectType::ObjectIdentifier:
            return XT_OIDBUF;
        case ObjectType::Counter:
            return XT_COUNTER;
        case ObjectType::Gauge:
            return XT_GAUGE;
        case ObjectType::TimeTicks:
            return XT_TIMETICKS;
    }
    return XT_INTEGER;
}

std::uint16_t fieldSizeOf(const MibObject& o) {
    switch (o.type) {
        case ObjectType::DisplayString:
            return static_cast<std::uint16_t>(o.size + 5);  // maximum, length, text, NUL
        case ObjectType::Octets:
        case ObjectType::MacAddress:
            return static_cast<std::uint16_t>(o.size + 4);
        case ObjectType::IpAddress:
            return sizeof(NETADDRESS);
        case ObjectType::ObjectIdentifier:
            return static_cast<std::uint16_t>(4 + 2 * (o.size + 1));
        default:
            return 4;
    }
}

bool describeObject(const MibObject& o, stOBJECTDESC& d) {
    d = stOBJECTDESC{};
    if (o.oid.size() > kDescOids) return false;
    d.oidCount = static_cast<std::uint16_t>(o.oid.size());
    for (std::size_t i = 0; i < o.oid.size(); ++i) {
        if (o.oid[i] > 0xFFFF) return false;  // the translator's pool holds 16-bit sub-ids
        d.oid[i] = static_cast<std::uint16_t>(o.oid[i]);
    }
    copyText(d.oidText, sizeof d.oidText, formatObjectId(o.oid));
    std::string index;
    for (std::size_t i = 0; i < o.index.size() && i < sizeof d.indexKinds; ++i) {
        if (i) index += ',';
        index += indexKindName(o.index[i]);
        d.indexKinds[i] = static_cast<std::uint8_t>(o.index[i]);
    }
    copyText(d.indexText, sizeof d.indexText, o.scalar() ? "scalar" : index);
    copyText(d.name, sizeof d.name, o.name);
    d.indexCount = static_cast<std::uint8_t>(std::min<std::size_t>(o.index.size(), 8));
    d.valueType = static_cast<std::uint8_t>(valueTypeOf(o));
    d.objectType = static_cast<std::uint8_t>(o.type);
    d.writable = o.writable ? 1 : 0;
    d.maxLength = o.size;
    d.fieldSize = fieldSizeOf(o);
    std::string labels;
    for (const auto& l : o.labels) {
        if (!labels.empty()) labels += ',';
        labels += strprintf("%s(%d)", l.name.c_str(), l.value);
    }
    copyText(d.labels, sizeof d.labels, labels);
    return true;
}

}  // namespace veltrx::mib

std::int32_t lOpenMibDb() {
    auto& d = databases();
    std::int32_t h = d.next++;
    d.open[h] = 0;
    return h;
}

void vCloseMibDb(std::int32_t handle) {
    databases().open.erase(handle);
}

// One thread: entering only counts, so that a forgotten leave shows in a debugger.
void vEnterMibDb(std::int32_t handle, int) {
    auto it = databases().open.find(handle);
    if (it != databases().open.end()) ++it->second;
}
void vLeaveMibDb(std::int32_t handle) {
    auto it = databases().open.find(handle);
    if (it != databases().open.end() && it->second > 0) --it->second;
}

int iResolveObjectNames(std::int32_t handle, const PROFILEDESC* profile, const char* names, int,
                        int, HGLOBAL* list) {
    const Catalogue* c = catalogueOf(handle);
    if (!c) return MIB_ERR_NOTOPEN;
    return buildList(*c, profile ? static_cast<std::uint32_t>(profile->dwProfileId) : 0, names, 0,
                     list);
}

int iResolveObjectNamesEx(std::int32_t handle, std::uint32_t profileId, const char* names, int,
                          int count, HGLOBAL* list) {
    const Catalogue* c = catalogueOf(handle);
    if (!c) return MIB_ERR_NOTOPEN;
    return buildList(*c, profileId, names, count, list);
}

void vFreeVarBindList(HGLOBAL list) {
    OwnedBlock(list).reset();
}

std::int32_t lFindDeviceFamily(std::int32_t handle, const char* family) {
    const Catalogue* c = catalogueOf(handle);
    const DeviceFamily* f = c && family ? c->family(family) : nullptr;
    return f ? f->id : 0;
}

std::int32_t lFindAgentProfile(std::int32_t handle, const char* familyKey, const char* version) {
    const Catalogue* c = catalogueOf(handle);
    const DeviceFamily* f = c && familyKey ? c->family(familyKey) : nullptr;
    const AgentProfile* p = f && version ? c->profile(f->id, version) : nullptr;
    return p ? static_cast<std::int32_t>(p->id) : 0;
}

int iGetProfileDesc(std::int32_t handle, std::int32_t profileId, AGENTDESC* desc) {
    const Catalogue* c = catalogueOf(handle);
    if (!c || !desc) return -1;
    const AgentProfile* p = c->profile(static_cast<std::uint32_t>(profileId));
    if (!p) return -1;
    *desc = AGENTDESC{};
    desc->wCode = static_cast<std::uint16_t>(p->code);
    const DeviceFamily* f = c->family(p->family);
    copyText(desc->szFamily, sizeof desc->szFamily, f ? f->name : "");
    copyText(desc->szVersion, sizeof desc->szVersion, p->version);
    return 0;
}

int iQueryAgentProfile(std::int32_t handle, std::int32_t profileId, std::uint32_t value) {
    const Catalogue* c = catalogueOf(handle);
    const AgentProfile* p = c ? c->profile(static_cast<std::uint32_t>(profileId)) : nullptr;
    if (!p) return 1;
    return p->family == static_cast<std::int32_t>(value) ? 0 : 1;
}
