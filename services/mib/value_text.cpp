#include "services/mib/value_text.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "platform/core/netaddress.h"
#include "platform/core/objectid.h"
#include "platform/core/text.h"
#include "services/mib/catalogue.h"
#include "services/mib/fentor.h"

namespace veltrx::mib {
namespace {

template <typename T>
std::optional<T> number(std::string_view text) {
    text = trim(text);
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::vector<std::pair<std::string, std::int32_t>> labels(const stOBJECTDESC& d) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    std::string_view rest = textOf(d.labels);
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string_view one = rest.substr(0, comma);
        auto open = one.find('(');
        if (open != std::string_view::npos && one.size() > open + 1) {
            auto v = number<std::int32_t>(one.substr(open + 1, one.size() - open - 2));
            if (v) out.emplace_back(std::string(one.substr(0, open)), *v);
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

// "00:11:22:33:44:55", "00-11-..." or twelve hex digits.
std::optional<std::vector<std::uint8_t>> macFromText(std::string_view t) {
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : t) {
        if (c == ':' || c == '-' || c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits += c;
    }
    if (digits.size() % 2) return std::nullopt;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned v = 0;
        std::from_chars(digits.data() + i, digits.data() + i + 2, v, 16);
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

int putCounted(MutableByteView field, ByteView bytes, bool nul, std::size_t maximum) {
    std::size_t reserved = nul ? 5 : 4;
    if (bytes.size() > maximum || field.size() < reserved + bytes.size()) return FT_ERR_TOOLONG;
    field.putLe16(0, static_cast<std::uint16_t>(field.size() - 4));
    field.putLe16(2, static_cast<std::uint16_t>(bytes.size()));
    field.put(4, bytes);
    if (nul) field.putU8(4 + bytes.size(), 0);
    return 0;
}

}  // namespace

std::optional<std::string> labelOf(const stOBJECTDESC& d, std::int32_t value) {
    for (auto& [name, v] : labels(d))
        if (v == value) return name;
    return std::nullopt;
}
std::optional<std::int32_t> labelValue(const stOBJECTDESC& d, std::string_view name) {
    for (auto& [n, v] : labels(d))
        if (equalsNoCase(n, name)) return v;
    return std::nullopt;
}

namespace {

int convert(const stOBJECTDESC& d, std::string_view text, MutableByteView field) {
    switch (static_cast<ObjectType>(d.objectType)) {
        case ObjectType::Integer: {
            auto v = number<std::int32_t>(text);
            if (!v) v = labelValue(d, trim(text));
            if (!v) return FT_ERR_VALUE;
            return field.putLe32(0, static_cast<std::uint32_t>(*v)) ? 0 : FT_ERR_TOOLONG;
        }
        case ObjectType::Counter:
        case ObjectType::Gauge:
        case ObjectType::TimeTicks: {
            auto v = number<std::uint32_t>(text);
            if (!v) return FT_ERR_VALUE;
            return field.putLe32(0, *v) ? 0 : FT_ERR_TOOLONG;
        }
        case ObjectType::DisplayString:
            return putCounted(field, ByteView(text.data(), text.size()), true, d.maxLength);
        case ObjectType::Octets:
            return putCounted(field, ByteView(text.data(), text.size()), false, d.maxLength);
        case ObjectType::MacAddress: {
            auto mac = macFromText(text);
            if (!mac) return FT_ERR_VALUE;
            return putCounted(field, ByteView(mac->data(), mac->size()), false, d.maxLength);
        }
        case ObjectType::IpAddress: {
            NETADDRESS a{};
            if (!parseAddress(trim(text), a) || a.type != 1) return FT_ERR_VALUE;
            return field.put(0, ByteView(&a, sizeof a)) ? 0 : FT_ERR_TOOLONG;
        }
        case ObjectType::ObjectIdentifier: {
            auto id = parseObjectId(trim(text));
            if (!id) return FT_ERR_VALUE;
            if (id->size() > d.maxLength || field.size() < 4 + 2 * id->size())
                return FT_ERR_TOOLONG;
            field.putLe16(0, static_cast<std::uint16_t>(field.size() - 4));
            field.putLe16(2, static_cast<std::uint16_t>(id->size()));
            for (std::size_t i = 0; i < id->size(); ++i) {
                if ((*id)[i] > 0xFFFF) return FT_ERR_VALUE;
                field.putLe16(4 + 2 * i, static_cast<std::uint16_t>((*id)[i]));
            }
            return 0;
        }
    }
    return FT_ERR_VALUE;
}

}  // namespace

// A value that is refused leaves the field as it was.
int valueFromText(const stOBJECTDESC& d, std::string_view text, MutableByteView field) {
    std::vector<std::uint8_t> scratch(field.size(), 0);
    int rc = convert(d, text, MutableByteView(scratch.data(), scratch.size()));
    if (rc == 0) field.put(0, ByteView(scratch.data(), scratch.size()));
    return rc;
}

std::optional<ByteView> countedBytes(ByteView field) {
    auto n = field.le16(2);
    if (!n) return std::nullopt;
    return field.sub(4, *n);
}

std::optional<ObjectId> countedOid(ByteView field) {
    auto n = field.le16(2);
    if (!n || !field.fits(4, 2u * *n)) return std::nullopt;
    ObjectId id;
    for (std::size_t i = 0; i < *n; ++i) id.push_back(*field.le16(4 + 2 * i));
    return id;
}

std::optional<std::string> valueToText(const stOBJECTDESC& d, ByteView f) {
    switch (static_cast<ObjectType>(d.objectType)) {
        case ObjectType::Integer: {
            auto v = f.le32(0);
            if (!v) return std::nullopt;
            return strprintf("%d", static_cast<std::int32_t>(*v));
        }
        case ObjectType::Counter:
        case ObjectType::Gauge:
        case ObjectType::TimeTicks: {
            auto v = f.le32(0);
            if (!v) return std::nullopt;
            return strprintf("%u", *v);
        }
        case ObjectType::DisplayString: {
            auto b = countedBytes(f);
            if (!b) return std::nullopt;
            return printable(std::string_view(reinterpret_cast<const char*>(b->data()), b->size()));
        }
        case ObjectType::Octets:
        case ObjectType::MacAddress: {
            auto b = countedBytes(f);
            if (!b) return std::nullopt;
            std::string out;
            for (std::size_t i = 0; i < b->size(); ++i)
                out += strprintf(i ? ":%02x" : "%02x", b->data()[i]);
            return out;
        }
        case ObjectType::IpAddress: {
            auto* a = f.record<NETADDRESS>(0);
            if (!a) return std::nullopt;
            return formatAddress(*a);
        }
        case ObjectType::ObjectIdentifier: {
            auto id = countedOid(f);
            if (!id) return std::nullopt;
            return formatObjectId(*id);
        }
    }
    return std::nullopt;
}

}  // namespace veltrx::mib
