#include "services/mib/fentor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/messaging/blocks.h"
#include "services/mib/catalogue.h"
#include "services/mib/value_text.h"
#include "translator/request_block.h"

using namespace veltrx;
using namespace veltrx::xltr;
using namespace veltrx::mib;

namespace {

// A locked varbind list, checked.
struct ListView {
    const stVARBINDLIST* header = nullptr;
    const stOBJECTDESC* descs = nullptr;
    explicit ListView(const void* locked, std::size_t size = SIZE_MAX) {
        auto* h = static_cast<const stVARBINDLIST*>(locked);
        if (!h || size < sizeof *h || h->magic != kVarBindListMagic) return;
        if (size != SIZE_MAX && size < sizeof *h + h->count * sizeof(stOBJECTDESC)) return;
        header = h;
        descs = reinterpret_cast<const stOBJECTDESC*>(h + 1);
    }
    explicit operator bool() const { return header != nullptr; }
    std::size_t count() const { return header->count; }
};

struct IndexField {
    std::uint16_t type;
    std::uint16_t offset;
    std::uint16_t size;
};
IndexField indexField(IndexKind k) {
    switch (k) {
        case IndexKind::Integer:
            return {XT_INTEGER, 0, 4};
        case IndexKind::Slot:
            return {XT_INTEGER, 4, 1};
        case IndexKind::Port:
            return {XT_INTEGER, 5, 1};
        case IndexKind::Mac:
            return {XT_MACADDRESS, 6, 6};
        case IndexKind::Address:
            return {XT_NETADDRESS, 12, sizeof(NETADDRESS)};
    }
    return {XT_INTEGER, 0, 4};
}

std::uint16_t operationOf(int kind) {
    switch (kind) {
        case RK_GET:
            return XOP_GET;
        case RK_SET:
            return XOP_SET;
        case RK_WALK:
            return XOP_WALK;
        case RK_RANGEWALK:
            return XOP_WALK_BOUNDED;
        default:
            return 0;
    }
}

std::size_t paramSizeOf(std::uint16_t op) {
    return sizeof(INSTANCEBLOCK) * (isBounded(op) ? 2 : 1) + kRowCountField;
}

void setStatus(int* status, int value) {
    if (status) *status = value;
}

// The template of a list for an operation: steps, then the identifier pool, whose
// offsets count from the template block's start.
std::vector<std::uint8_t> buildTemplate(const ListView& list, std::uint16_t op) {
    std::vector<stSVC_STEP> steps;
    auto step = [&](std::uint16_t kind, std::uint16_t code, std::uint16_t offset,
                    std::uint16_t size, std::uint16_t e1 = 0) {
        steps.push_back({kind, 0, code, offset, size, e1, 0});
    };
    auto paramSize = static_cast<std::uint16_t>(paramSizeOf(op));
    step(STEP_HEADER, op, paramSize, static_cast<std::uint16_t>(list.count()));
    if (isWalk(op))
        step(STEP_ROWCOUNT, 0, static_cast<std::uint16_t>(paramSize - kRowCountField), 2,
             list.header->rowSize);
    std::vector<std::size_t> objectStep;
    for (std::size_t k = 0; k < list.count(); ++k) {
        const stOBJECTDESC& d = list.descs[k];
        bool indexed = d.indexCount > 0;
        objectStep.push_back(steps.size());
        step(indexed ? STEP_INDEXED : STEP_SCALAR, d.valueType, d.valueOffset, d.fieldSize);
        if (!indexed) continue;
        for (std::size_t i = 0; i < d.indexCount; ++i) {
            IndexField f = indexField(static_cast<IndexKind>(d.indexKinds[i]));
            step(STEP_INDEX, f.type, static_cast<std::uint16_t>(kParamInstance + f.offset), f.size);
        }
        if (isBounded(op))
            for (std::size_t i = 0; i < d.indexCount; ++i) {
                IndexField f = indexField(static_cast<IndexKind>(d.indexKinds[i]));
                step(STEP_BOUND, f.type, static_cast<std::uint16_t>(kParamBound + f.offset),
                     f.size);
            }
    }
    step(STEP_END, 0, 0, 0);
    std::size_t stepBytes = steps.size() * sizeof(stSVC_STEP);
    std::vector<std::uint16_t> words;
    for (std::size_t k = 0; k < list.count(); ++k) {
        const stOBJECTDESC& d = list.descs[k];
        steps[objectStep[k]].oid = static_cast<std::uint16_t>(stepBytes + 2 * words.size());
        words.push_back(d.oidCount);
        for (std::size_t i = 0; i < d.oidCount; ++i) words.push_back(d.oid[i]);
    }
    std::vector<std::uint8_t> out(stepBytes + 2 * words.size());
    std::memcpy(out.data(), steps.data(), stepBytes);
    for (std::size_t i = 0; i < words.size(); ++i) {
        LeUint16 w(words[i]);
        std::memcpy(out.data() + stepBytes + 2 * i, &w, 2);
    }
    return out;
}

// A FENTOR block, locked and checked.
struct RequestView {
    BlockLock lock;
    stXLTR_REQUEST* header = nullptr;
    explicit RequestView(HGLOBAL h) : lock(h) {
        if (auto* r = lock.record<stXLTR_REQUEST>(); r && r->xr_format == kShortHeaderFormat)
            header = r;
    }
    explicit operator bool() const { return header != nullptr; }
    MutableByteView params() const {
        return lock.bytes().sub(kShortHeaderSize, header->xr_paramSize).value_or(MutableByteView());
    }
    MutableByteView values() const {
        return lock.bytes()
            .sub(kShortHeaderSize + header->xr_paramSize, header->xr_bufSize)
            .value_or(MutableByteView());
    }
};

int encodeInstance(HGLOBAL list, const INSTANCEBLOCK* instance, HGLOBAL* out) {
    if (!out) return -1;
    *out = kNoBlock;
    {
        BlockLock l(list);
        if (!l || !ListView(l.data(), l.size())) return FT_ERR_LIST;
    }
    OwnedBlock block = OwnedBlock::alloc(kShareableFlags, sizeof(INSTANCEBLOCK));
    {
        BlockLock to(block);
        auto* into = to.record<INSTANCEBLOCK>();
        if (!into) return FT_ERR_NOMEM;
        if (instance) *into = *instance;
    }
    *out = block.release();
    return 0;
}

bool copyInstance(HGLOBAL from, MutableByteView into) {
    if (from == kNoBlock) return true;
    BlockLock l(from);
    if (!l || l.size() < sizeof(INSTANCEBLOCK)) return false;
    return into.put(0, *l.view().sub(0, sizeof(INSTANCEBLOCK)));
}

// The bytes of an index component in an instance block, most significant first.
std::optional<MutableByteView> componentBytes(IndexKind k, MutableByteView instance) {
    IndexField f = indexField(k);
    if (k != IndexKind::Address) return instance.sub(f.offset, f.size);
    auto type = instance.view().u8(f.offset);
    if (!type) return std::nullopt;
    return instance.sub(f.offset + 1u, *type == 2 ? 10u : 4u);
}

// The instance that follows every instance with this one as its prefix: the last
// component goes up by one, carrying into the components before it (the first row of
// (a+1, 0) is asked for as a+1, so no row between is skipped). False when every
// component is at its largest: no row can follow.
bool nextInstance(std::span<const std::uint8_t> kinds, MutableByteView instance) {
    for (std::size_t k = kinds.size(); k-- > 0;) {
        auto kind = static_cast<IndexKind>(kinds[k]);
        if (kind == IndexKind::Integer) {
            auto v = instance.view().le32(0);
            if (!v) return false;
            instance.putLe32(0, *v + 1);
            if (*v != UINT32_MAX) return true;
            continue;
        }
        auto bytes = componentBytes(kind, instance);
        if (!bytes) return false;
        for (std::size_t i = bytes->size(); i-- > 0;) {
            std::uint8_t* b = bytes->data() + i;
            if (++*b != 0) return true;
        }
    }
    return false;
}

// As the translator ends a range walk: any one component past its bound.
bool pastBound(std::span<const std::uint8_t> kinds, ByteView start, ByteView bound) {
    for (std::uint8_t raw : kinds) {
        auto kind = static_cast<IndexKind>(raw);
        IndexField f = indexField(kind);
        if (kind == IndexKind::Integer || kind == IndexKind::Slot || kind == IndexKind::Port) {
            std::uint32_t a =
                f.size == 4 ? start.le32(f.offset).value_or(0) : start.u8(f.offset).value_or(0);
            std::uint32_t b =
                f.size == 4 ? bound.le32(f.offset).value_or(0) : bound.u8(f.offset).value_or(0);
            if (a > b) return true;
            continue;
        }
        std::size_t from = kind == IndexKind::Address ? f.offset + 1u : f.offset;
        std::size_t n = kind == IndexKind::Address && start.u8(f.offset) == 2 ? 10 : 4;
        if (kind == IndexKind::Mac) n = 6;
        auto a = start.sub(from, n);
        auto b = bound.sub(from, n);
        if (!a || !b) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (a->data()[i] > b->data()[i]) return true;
            if (a->data()[i] < b->data()[i]) break;
        }
    }
    return false;
}

}  // namespace

HGLOBAL hBuildRequestPdu(int* status, HGLOBAL list, int, int kind, int) {
    setStatus(status, 0);
    std::uint16_t op = operationOf(kind);
    if (!op) {
        setStatus(status, FT_ERR_KIND);
        return kNoBlock;
    }
    std::vector<std::uint8_t> t;
    {
        BlockLock l(list);
        ListView view(l ? l.data() : nullptr, l ? l.size() : 0);
        if (!view || view.count() == 0) {
            setStatus(status, FT_ERR_LIST);
            return kNoBlock;
        }
        t = buildTemplate(view, op);
    }
    OwnedBlock block = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(t.size()));
    {
        BlockLock to(block);
        if (!to || !to.bytes().put(0, ByteView(t))) {
            setStatus(status, FT_ERR_NOMEM);
            return kNoBlock;
        }
    }
    return block.release();
}

HGLOBAL hSendRequestPdu(int* status, HGLOBAL list, HGLOBAL encoded, HGLOBAL instance, int,
                        HWND replyWindow, int, int, int, const NETADDRESS* target,
                        const char* community, int timeoutSeconds, std::uint16_t walkArea) {
    setStatus(status, 0);
    std::uint16_t op = 0, rowSize = 0;
    {
        BlockLock t(encoded);
        if (!t || t.size() < sizeof(stSVC_STEP)) {
            setStatus(status, FT_ERR_BLOCK);
            return kNoBlock;
        }
        op = t.record<stSVC_STEP>()->code;
        BlockLock l(list);
        ListView view(l ? l.data() : nullptr, l ? l.size() : 0);
        if (!view) {
            setStatus(status, FT_ERR_LIST);
            return kNoBlock;
        }
        rowSize = std::max<std::uint16_t>(view.header->rowSize, 1);
    }
    std::size_t area = rowSize;
    // The translator ends a walk's reply when the next row would not fit.
    if (isWalk(op))
        area = std::max<std::size_t>(walkArea ? walkArea : kDefaultWalkArea, rowSize + 1u);
    std::size_t params = paramSizeOf(op);
    std::size_t size = kShortHeaderSize + params + area;
    if (size > 0xFFF0) {
        setStatus(status, FT_ERR_NOMEM);
        return kNoBlock;
    }
    OwnedBlock block = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(size));
    {
        BlockLock lock(block);
        auto* r = lock.record<stXLTR_REQUEST>();
        if (!r) {
            setStatus(status, FT_ERR_NOMEM);
            return kNoBlock;
        }
        r->xr_format = kShortHeaderFormat;
        r->xr_hwndReply = raw(replyWindow);
        r->xr_service = op;
        r->xr_template = raw(encoded);
        r->xr_trapFlags = raw(list);
        r->xr_version = 1;
        r->xr_path = 1;
        r->xr_timeout = static_cast<std::uint16_t>(std::clamp(timeoutSeconds, 0, 65) * 1000);
        r->xr_fixedBuf = 1;
        r->xr_bufSize = static_cast<std::uint16_t>(area);
        if (target) r->xr_agent = *target;
        r->xr_paramSize = static_cast<std::uint16_t>(params);
        if (community) std::strncpy(r->xr_community, community, kCommunityField - 1);
        auto p = lock.bytes().sub(kShortHeaderSize, params);
        if (p && copyInstance(instance, *p)) return block.release();
    }
    setStatus(status, FT_ERR_INSTANCE);
    return kNoBlock;
}

int iSetRequestBounds(HGLOBAL block, HGLOBAL start, HGLOBAL end) {
    RequestView r(block);
    if (!r) return FT_ERR_BLOCK;
    if (!isBounded(r.header->xr_service)) return FT_ERR_KIND;
    auto p = r.params();
    auto s = p.sub(kParamInstance, sizeof(INSTANCEBLOCK));
    auto e = p.sub(kParamBound, sizeof(INSTANCEBLOCK));
    if (!s || !e || !copyInstance(start, *s) || !copyInstance(end, *e)) return FT_ERR_INSTANCE;
    return 0;
}

int iEncodeGetInstance(HGLOBAL list, int, const INSTANCEBLOCK* instance, HGLOBAL* out) {
    return encodeInstance(list, instance, out);
}
int iEncodeSetValue(HGLOBAL list, int, const INSTANCEBLOCK* instance, HGLOBAL* out) {
    return encodeInstance(list, instance, out);
}

int iSetValueFromText(HGLOBAL block, int index, const char* text, int length, int* out) {
    if (out) *out = 0;
    if (!text || length < 0) return FT_ERR_VALUE;
    RequestView r(block);
    if (!r) return FT_ERR_BLOCK;
    BlockLock l(toBlock(r.header->xr_trapFlags));
    stOBJECTDESC d{};
    if (!l || iGetObjectDesc(l.data(), index, &d) != 0) return FT_ERR_INDEX;
    auto field = r.values().sub(d.valueOffset, d.fieldSize);
    if (!field) return FT_ERR_BLOCK;
    int rc = valueFromText(d, std::string_view(text, static_cast<std::size_t>(length)), *field);
    if (rc == 0 && out) *out = d.fieldSize;
    return rc;
}

int iPrepareResend(HGLOBAL block) {
    RequestView r(block);
    if (!r) return FT_ERR_BLOCK;
    r.header->xr_status = 0;
    r.header->xr_errIndex = 0;
    std::uint16_t op = r.header->xr_service;
    if (!isWalk(op)) return 0;
    auto p = r.params();
    if (p.size() < paramSizeOf(op)) return FT_ERR_BLOCK;
    p.zero(p.size() - kRowCountField, kRowCountField);
    if (!isBounded(op)) return 0;  // a walk goes on after the instance it ended with
    // A range walk begins with its start instance itself (the translator asks for the
    // one before it); the start now holds the last row, so it moves to the row after it.
    BlockLock l(toBlock(r.header->xr_trapFlags));
    stOBJECTDESC d{};
    if (!l || iGetObjectDesc(l.data(), 0, &d) != 0 || d.indexCount == 0) return FT_ERR_LIST;
    auto start = p.sub(kParamInstance, sizeof(INSTANCEBLOCK));
    auto bound = p.sub(kParamBound, sizeof(INSTANCEBLOCK));
    if (!start || !bound) return FT_ERR_BLOCK;
    auto kinds = std::span(d.indexKinds, d.indexCount);
    if (!nextInstance(kinds, *start)) return FT_WALK_DONE;
    return pastBound(kinds, start->view(), bound->view()) ? FT_WALK_DONE : 0;
}

void vFreeSnmpHandle(HGLOBAL block) {
    if (block == kNoBlock) return;
    OwnedBlock request(block);
    OwnedBlock list, tmpl;  // the request's variable list and template go with it
    {
        RequestView r(block);
        if (r) {
            if (HGLOBAL h = toBlock(r.header->xr_trapFlags); IsBlock(h)) list.reset(h);
            if (HGLOBAL h = toBlock(r.header->xr_template); IsBlock(h)) tmpl.reset(h);
        }
    }
}

int iGetVarBindCount(const void* lockedList) {
    ListView v(lockedList);
    return v ? static_cast<int>(v.count()) : 0;
}
int iGetRowSize(const void* lockedList) {
    ListView v(lockedList);
    return v ? static_cast<int>(v.header->rowSize) : 0;
}
int iGetObjectDesc(const void* lockedList, int index, stOBJECTDESC* desc) {
    ListView v(lockedList);
    if (!v || !desc || index < 0 || static_cast<std::size_t>(index) >= v.count())
        return FT_ERR_INDEX;
    std::memcpy(desc, &v.descs[index], sizeof *desc);
    return 0;
}

int iDecodeNextValue(const std::uint8_t** cursor, const std::uint8_t** value, int, int type,
                     int fieldSize, int* length, int first) {
    if (!cursor || !*cursor || !value || fieldSize <= 0) return FT_ERR_VALUE;
    if (first && *value) *cursor = *value;
    const std::uint8_t* f = *cursor;
    ByteView field(f, static_cast<std::size_t>(fieldSize));
    int n = fieldSize;
    if (type == XT_VARSTRING || type == XT_VAROCTETS || type == XT_OIDBUF) {
        auto counted = countedBytes(field);
        if (!counted) return FT_ERR_VALUE;
        n = static_cast<int>(counted->size());
    }
    *value = f;
    if (length) *length = n;
    *cursor = f + fieldSize;
    return 0;
}

char* lpFormatValue(const stOBJECTDESC* desc, int, int, const void* value, int) {
    if (!desc || !value) return nullptr;
    auto text = valueToText(*desc, ByteView(value, desc->fieldSize));
    if (!text) return nullptr;
    char* out = static_cast<char*>(std::malloc(text->size() + 1));
    if (out) std::memcpy(out, text->c_str(), text->size() + 1);
    return out;
}

void vFormatEnumValue(const stOBJECTDESC* desc, int type, int, const void* value, char* out,
                      std::size_t outSize, const char* text) {
    if (!out || outSize == 0) return;
    std::string result = text ? text : "";
    if (desc && value && (type == XT_INTEGER || type == XT_INTEGER_ALT)) {
        auto v = ByteView(value, 4).le32(0);
        if (v)
            if (auto label = labelOf(*desc, static_cast<std::int32_t>(*v))) result = *label;
    }
    // The text is whole or not at all: a label that does not fit leaves the number.
    if (result.size() >= outSize) result = text ? text : "";
    if (result.size() >= outSize) result.clear();
    std::memcpy(out, result.c_str(), result.size() + 1);
}

void vFreeValueText(char* text) {
    std::free(text);
}
