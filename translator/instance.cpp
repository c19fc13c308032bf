#include "translator/instance.h"

#include <algorithm>
#include <cstring>

#include "translator/value_codec.h"
#include "translator/value_types.h"

namespace veltrx::xltr {
namespace {

std::optional<MutableByteView> fieldOf(const InstanceContext& c, const stSVC_STEP& s,
                                       std::size_t length) {
    return c.params.sub(s.offset, length);
}

int append(Instance& out, std::uint32_t v) {
    if (out.size() >= kMaxInstance) return -XS_OID_TOO_LONG;
    out.push_back(v);
    return 0;
}

int appendBytes(Instance& out, ByteView bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (int r = append(out, bytes.data()[i]); r < 0) return r;
    return 0;
}

int buildComponent(const InstanceContext& c, const stSVC_STEP& s, Instance& out) {
    std::uint16_t type = s.code;
    if (!knowsIndexType(c.options, type)) return -XS_INDEX_TYPE;
    auto field = fieldOf(c, s, s.size);
    if (!field) return -XS_INDEX_FIELD_SMALL;
    ByteView f = field->view();
    switch (valueType(type).index) {
        case IndexForm::Number: {
            auto v = readUnsignedField(f);
            if (!v) return -XS_TYPE;
            return append(out, *v);
        }
        case IndexForm::Bytes:
            return appendBytes(out, f);
        case IndexForm::Text: {
            if (c.operation == XOP_WALK) {
                std::size_t n = s.extra2;
                if (!f.fits(0, 4 * n)) return -XS_INDEX_FIELD_SMALL;
                for (std::size_t i = 0; i < n; ++i)
                    if (int r = append(out, *f.le32(4 * i)); r < 0) return r;
                return 0;
            }
            // Decimal numbers separated by single characters, up to the NUL.
            const void* nul = std::memchr(f.data(), 0, f.size());
            std::size_t end =
                nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - f.data())
                    : f.size();
            std::size_t i = 0;
            while (i < end) {
                std::uint64_t v = 0;
                std::size_t digits = 0;
                while (i < end && f.data()[i] >= '0' && f.data()[i] <= '9') {
                    v = v * 10 + (f.data()[i++] - '0');
                    if (v > UINT32_MAX) return -XS_INDEX_TYPE;
                    ++digits;
                }
                if (digits == 0) return -XS_INDEX_TYPE;
                if (int r = append(out, static_cast<std::uint32_t>(v)); r < 0) return r;
                if (i < end) ++i;  // the separator
            }
            return 0;
        }
        case IndexForm::Address: {
            const auto* a = f.record<NETADDRESS>(0);
            if (!a) return -XS_INDEX_FIELD_SMALL;
            return appendBytes(out, ByteView(a->value, a->type == 2 ? 10 : 4));
        }
        case IndexForm::Mac: {
            auto mac = f.sub(0, 6);
            if (!mac) return -XS_INDEX_FIELD_SMALL;
            return appendBytes(out, *mac);
        }
        case IndexForm::Oid: {
            auto words = c.params.sub(s.offset, 2u * s.size);
            if (!words) return -XS_INDEX_FIELD_SMALL;
            for (std::size_t i = 0; i < s.size; ++i)
                if (int r = append(out, *words->view().le16(2 * i)); r < 0) return r;
            return 0;
        }
        case IndexForm::LengthBytes:
        case IndexForm::ImpliedBytes: {
            auto n = f.u8(0);
            if (!n || !f.fits(1, *n)) return -XS_INDEX_FIELD_SMALL;
            if (valueType(type).index == IndexForm::LengthBytes)
                if (int r = append(out, *n); r < 0) return r;
            return appendBytes(out, *f.sub(1, *n));
        }
        case IndexForm::None:
            break;
    }
    return -XS_INDEX_TYPE;
}

// How many sub-ids a component takes when reading back, or nullopt when it takes all
// that are left (a text index).
std::optional<std::size_t> componentWidth(const InstanceContext& c, const stSVC_STEP& s,
                                          std::span<const std::uint32_t> rest) {
    switch (valueType(s.code).index) {
        case IndexForm::Number:
            return 1;
        case IndexForm::Bytes:
        case IndexForm::ImpliedBytes:
        case IndexForm::Oid:
            return s.size;
        case IndexForm::Address: {
            auto type = c.params.view().u8(s.offset);
            return type && *type == 2 ? 10 : 4;
        }
        case IndexForm::Mac:
            return 6;
        case IndexForm::LengthBytes:
            return rest.empty() ? 1 : 1 + static_cast<std::size_t>(rest[0]);
        default:
            return std::nullopt;
    }
}

int readComponent(const InstanceContext& c, std::size_t stepIndex,
                  std::span<const std::uint32_t> ids, std::size_t textWidth,
                  std::uint8_t addressType) {
    const stSVC_STEP& s = *c.tmpl.step(stepIndex);
    std::uint16_t type = s.code;
    if (!knowsIndexType(c.options, type)) return -XS_INDEX_TYPE;
    auto bytesInto = [&](MutableByteView f, std::size_t at, std::size_t n, int tooBig) {
        for (std::size_t i = 0; i < n; ++i) {
            if (ids[i] > 255) return tooBig;
            f.putU8(at + i, static_cast<std::uint8_t>(ids[i]));
        }
        return 0;
    };
    switch (valueType(type).index) {
        case IndexForm::Number: {
            auto f = fieldOf(c, s, s.size);
            if (!f) return -XS_INDEX_FIELD_SMALL;
            switch (s.size) {
                case 1:
                    if (ids[0] > 255) return -XS_RANGE;
                    f->putU8(0, static_cast<std::uint8_t>(ids[0]));
                    return 0;
                case 2:
                    f->putLe16(0, static_cast<std::uint16_t>(ids[0]));
                    return 0;
                case 4:
                    f->putLe32(0, ids[0]);
                    return 0;
                default:
                    return -XS_FIELD_SIZE;
            }
        }
        case IndexForm::Bytes:
        case IndexForm::ImpliedBytes: {
            auto f = fieldOf(c, s, s.size);
            if (!f) return -XS_INDEX_FIELD_SMALL;
            return bytesInto(*f, 0, s.size, -XS_STRING_TAG);
        }
        case IndexForm::Text: {
            stSVC_STEP* w = c.tmpl.writableStep(stepIndex);
            if (!w) return -XS_INDEX_TYPE;  // the count must be kept in the template
            auto f = fieldOf(c, s, s.size);
            if (!f || !f->fits(0, 4 * textWidth)) return -XS_INDEX_FIELD_SMALL;
            for (std::size_t i = 0; i < textWidth; ++i) f->putLe32(4 * i, ids[i]);
            w->extra2 = static_cast<std::uint16_t>(textWidth);
            return 0;
        }
        case IndexForm::Address: {
            auto f = fieldOf(c, s, 1);
            if (!f) return -XS_INDEX_FIELD_SMALL;
            if (addressType) f->putU8(0, addressType);
            std::size_t n = *f->view().u8(0) == 2 ? 10 : 4;
            auto whole = fieldOf(c, s, 1 + n);
            if (!whole || s.size < 1 + n) return -XS_INDEX_FIELD_SMALL;
            return bytesInto(*whole, 1, n, -XS_ADDRESS_TAG);
        }
        case IndexForm::Mac: {
            if (s.size < 6) return -XS_INDEX_FIELD_SMALL;
            auto f = fieldOf(c, s, 6);
            if (!f) return -XS_INDEX_FIELD_SMALL;
            return bytesInto(*f, 0, 6, -XS_ADDRESS_TAG);
        }
        case IndexForm::Oid: {
            auto f = c.params.sub(s.offset, 2u * s.size);
            if (!f) return -XS_INDEX_FIELD_SMALL;
            for (std::size_t i = 0; i < s.size; ++i) {
                if (ids[i] > 0xFFFF) return -XS_OID_TOO_LONG;
                f->putLe16(2 * i, static_cast<std::uint16_t>(ids[i]));
            }
            return 0;
        }
        case IndexForm::LengthBytes: {
            auto f = fieldOf(c, s, s.size);
            std::size_t n = ids[0];
            if (!f || n + 1 > s.size) return -XS_INDEX_FIELD_SMALL;
            return bytesInto(*f, 0, n + 1, -XS_STRING_TAG);
        }
        case IndexForm::None:
            break;
    }
    return -XS_INDEX_TYPE;
}

int compareBytes(ByteView index, ByteView bound) {
    for (std::size_t i = 0; i < index.size() && i < bound.size(); ++i) {
        if (index.data()[i] > bound.data()[i]) return 1;
        if (index.data()[i] < bound.data()[i]) return 0;
    }
    return 0;
}

}  // namespace

ObjectSteps objectSteps(const ServiceTemplate& t, std::size_t object) {
    ObjectSteps s;
    s.object = object;
    std::size_t i = object + 1;
    for (const stSVC_STEP* step; (step = t.step(i)); ++i) {
        if (step->kind == STEP_INDEX)
            s.indexes.push_back(i);
        else if (step->kind == STEP_BOUND)
            s.bounds.push_back(i);
        else if (step->kind == STEP_LENGTH)
            s.length = i;
        else
            break;
    }
    s.end = i;
    return s;
}

int iBuildInstance(const InstanceContext& c, const ObjectSteps& steps, Instance& out) {
    for (std::size_t i : steps.indexes) {
        const stSVC_STEP& s = *c.tmpl.step(i);
        // An inline template's index steps carry their instance in the pool; a walk takes
        // its instance from the index fields, which each reply moves on.
        if (c.inlineTemplate && !isWalk(c.operation)) {
            auto literal = c.tmpl.poolEntry(s.oid);
            if (!literal) return -XS_OID_MISMATCH;
            for (auto v : *literal)
                if (int r = append(out, v); r < 0) return r;
            continue;
        }
        if (int r = buildComponent(c, s, out); r < 0) return r;
    }
    return 0;
}

int readInstance(const InstanceContext& c, const ObjectSteps& steps,
                 std::span<const std::uint32_t> instance, std::uint8_t addressType) {
    if (instance.size() > kMaxInstance) return -XS_OID_TOO_LONG;
    std::size_t cursor = 0;
    for (std::size_t k = 0; k < steps.indexes.size(); ++k) {
        const stSVC_STEP& s = *c.tmpl.step(steps.indexes[k]);
        auto rest = instance.subspan(cursor);
        auto width = componentWidth(c, s, rest);
        std::size_t textWidth = 0;
        if (!width) {
            // A text index takes what the later components leave.
            std::size_t later = 0;
            for (std::size_t j = k + 1; j < steps.indexes.size(); ++j) {
                auto w = componentWidth(c, *c.tmpl.step(steps.indexes[j]), {});
                later += w ? *w : 0;
            }
            textWidth = rest.size() > later ? rest.size() - later : 0;
            width = textWidth;
        }
        if (*width > rest.size()) return -XS_INDEX_BEYOND;
        if (int r = readComponent(c, steps.indexes[k], rest.first(*width), textWidth, addressType);
            r < 0)
            return r;
        cursor += *width;
    }
    return 0;
}

int pastBound(const InstanceContext& c, const ObjectSteps& steps) {
    std::size_t pairs = std::min(steps.indexes.size(), steps.bounds.size());
    for (std::size_t k = 0; k < pairs; ++k) {
        const stSVC_STEP& is = *c.tmpl.step(steps.indexes[k]);
        const stSVC_STEP& bs = *c.tmpl.step(steps.bounds[k]);
        auto index = fieldOf(c, is, is.size);
        auto bound = fieldOf(c, bs, bs.size);
        if (!index || !bound) return -XS_INDEX_FIELD_SMALL;
        switch (is.code) {
            case XT_INTEGER:
            case XT_INTEGER_ALT:
            case XT_COUNTER:
            case XT_TIMETICKS: {
                auto iv = readUnsignedField(index->view());
                auto bv = readUnsignedField(bound->view());
                if (!iv || !bv) return -XS_FIELD_SIZE;
                if (*iv > *bv) return 1;
                break;
            }
            case XT_OCTETS:
            case XT_MACADDRESS:
                if (compareBytes(index->view(), bound->view())) return 1;
                break;
            case XT_VAROCTETS:
            case XT_IMPLIEDOCTETS: {
                std::size_t n = 1u + index->view().u8(0).value_or(0);
                auto iv = index->view().sub(0, n);
                auto bv = bound->view().sub(0, std::min<std::size_t>(n, bound->size()));
                if (!iv || !bv) return -XS_INDEX_FIELD_SMALL;
                if (compareBytes(*iv, *bv)) return 1;
                break;
            }
            case XT_NETADDRESS:
            case XT_ADDRBYTES: {
                auto* ia = index->record<NETADDRESS>(0);
                auto* ba = bound->record<NETADDRESS>(0);
                if (!ia || !ba) return -XS_INDEX_FIELD_SMALL;
                if (ia->type != 1 && ia->type != 2) ia->type = 1;
                if (ba->type != 1 && ba->type != 2) ba->type = 1;
                if (iCompareNetAddress(ia, ba) > 0) return 1;
                break;
            }
            default:
                return -XS_TAG;
        }
    }
    return 0;
}

}  // namespace veltrx::xltr
