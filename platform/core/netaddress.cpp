#include "platform/core/netaddress.h"

#include <cstdio>
#include <cstring>

namespace veltrx {
namespace {

bool parseIp(std::string_view t, NETADDRESS& out) {
    std::uint8_t bytes[4];
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= t.size() || t[pos] != '.') return false;
            ++pos;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9' && digits < 3) {
            value = value * 10 + static_cast<unsigned>(t[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        bytes[part] = static_cast<std::uint8_t>(value);
    }
    if (pos != t.size()) return false;
    out = {};
    out.type = static_cast<std::uint8_t>(AddressType::Ip);
    std::memcpy(out.value, bytes, 4);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseIpx(std::string_view t, NETADDRESS& out) {
    if (t.size() != 8 + 1 + 12 || t[8] != ':') return false;
    NETADDRESS a{};
    a.type = static_cast<std::uint8_t>(AddressType::Ipx);
    std::size_t out_i = 0;
    for (std::size_t i = 0; i < t.size(); i += 2) {
        if (i == 8) i = 9;
        int hi = hexDigit(t[i]), lo = hexDigit(t[i + 1]);
        if (hi < 0 || lo < 0) return false;
        a.value[out_i++] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    out = a;
    return true;
}

}  // namespace

bool parseAddress(std::string_view text, NETADDRESS& out) {
    return parseIp(text, out) || parseIpx(text, out);
}

std::string formatAddress(const NETADDRESS& a) {
    char text[kNetAddressTextSize];
    vFormatNetAddress(&a, text);
    return text;
}

NETADDRESS ipAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    NETADDRESS r{};
    r.type = static_cast<std::uint8_t>(AddressType::Ip);
    r.value[0] = a;
    r.value[1] = b;
    r.value[2] = c;
    r.value[3] = d;
    return r;
}

std::uint32_t ipv4HostOrder(const NETADDRESS& a) {
    return std::uint32_t{a.value[0]} << 24 | std::uint32_t{a.value[1]} << 16 |
           std::uint32_t{a.value[2]} << 8 | a.value[3];
}

}  // namespace veltrx

using veltrx::AddressType;

int bParseNetAddress(NETADDRESS* record, const char* text) {
    if (!record || !text) return 0;
    return veltrx::parseAddress(text, *record) ? 1 : 0;
}

void vSetNetAddressType(NETADDRESS* record, std::uint8_t type) { record->type = type; }

std::uint8_t byGetNetAddressType(const NETADDRESS* record) { return record->type; }

void vFormatNetAddress(const NETADDRESS* r, char* text) {
    const std::uint8_t* v = r->value;
    switch (static_cast<AddressType>(r->type)) {
        case AddressType::Ip:
            std::snprintf(text, veltrx::kNetAddressTextSize, "%u.%u.%u.%u", v[0], v[1], v[2],
                          v[3]);
            return;
        case AddressType::Ipx:
            std::snprintf(text, veltrx::kNetAddressTextSize,
                          "%02X%02X%02X%02X:%02X%02X%02X%02X%02X%02X", v[0], v[1], v[2], v[3],
                          v[4], v[5], v[6], v[7], v[8], v[9]);
            return;
        default:
            text[0] = '\0';
    }
}

void vCopyNetAddress(NETADDRESS* destination, const NETADDRESS* source) {
    std::memmove(destination, source, sizeof(NETADDRESS));
}

void vAssignNetAddress(NETADDRESS* destination, const NETADDRESS* source) {
    vCopyNetAddress(destination, source);
}

int iCompareNetAddress(const NETADDRESS* a, const NETADDRESS* b) {
    return std::memcmp(a, b, sizeof(NETADDRESS));
}

int bIsNetAddressNull(const NETADDRESS* r) {
    static const NETADDRESS empty{};
    return std::memcmp(r, &empty, sizeof empty) == 0 ? 1 : 0;
}

int bIsNetAddressValid(const NETADDRESS* r) {
    return r->type == static_cast<std::uint8_t>(AddressType::Ip) ||
                   r->type == static_cast<std::uint8_t>(AddressType::Ipx)
               ? 1
               : 0;
}

int bIsSameNetAddress(const NETADDRESS* a, const NETADDRESS* b) {
    return iCompareNetAddress(a, b) == 0 ? 1 : 0;
}

void vClearNetAddress(NETADDRESS* r) { std::memset(r, 0, sizeof(NETADDRESS)); }

void vPresetNetAddress(NETADDRESS* r, int /*reserved*/, int kind) {
    vClearNetAddress(r);
    r->type = static_cast<std::uint8_t>(kind == 2 ? AddressType::Ipx : AddressType::Ip);
}
